// Sends one request at a time; while one is on its way only the newest of the
// requests made meanwhile waits, and it goes out when the running one returns.
// Used for a note's scale, where only the last size asked for matters.

export class OneAtATime<T, R> {
  private running = false;
  private waiting: { value: T } | null = null;

  constructor(
    private readonly send: (value: T) => Promise<R>,
    private readonly onResult: (result: R) => void,
    private readonly onError: (error: unknown) => void = () => {},
  ) {}

  /** A request is on its way or waiting. */
  get busy(): boolean {
    return this.running || this.waiting !== null;
  }

  request(value: T): void {
    if (this.running) {
      this.waiting = { value };
      return;
    }
    this.run(value);
  }

  private run(value: T): void {
    this.running = true;
    let sent: Promise<R>;
    try {
      sent = this.send(value);
    } catch (error) {
      sent = Promise.reject(error);
    }
    sent
      .then((result) => this.onResult(result))
      .catch((error) => this.onError(error))
      .finally(() => {
        this.running = false;
        const next = this.waiting;
        this.waiting = null;
        if (next) this.run(next.value);
      });
  }
}
