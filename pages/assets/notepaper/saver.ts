// Saving one note's changes. The writing is saved a moment after the last
// keystroke, and at least every two seconds while the typing goes on. Each save
// goes out at once, without waiting for the one before it to come back, so a
// slow round trip does not stretch what a crash can lose beyond the time since
// the last save was sent; the program runs the calls about one note in the
// order they were sent, so an older save never lands after a newer one.
//
// A save that fails is sent again, less and less often, until it is stored or
// the note is gone; whatever the user types meanwhile goes with it, so the
// newest writing wins.
import type { Note, NotePatch } from "../records";

export const SAVE_DELAY_MS = 350;
/** The longest that writing waits while the typing never pauses. */
export const SAVE_MAX_WAIT_MS = 2000;
/** The first wait before a failed save is sent again; it doubles up to the longest. */
export const RETRY_FIRST_MS = 500;
export const RETRY_LONGEST_MS = 8000;

export interface SaverOptions {
  /** Sends one `update_note` patch of the note. */
  send: (patch: NotePatch) => Promise<Note>;
  /** Every note a save returned, in the order the saves were sent. */
  onSaved: (note: Note) => void;
  /** A save or patch that failed. */
  onError?: (error: unknown) => void;
  /** Whether a failure says the note no longer exists (nothing left to save to). */
  isGone?: (error: unknown) => boolean;
  delayMs?: number;
  maxWaitMs?: number;
  retryFirstMs?: number;
  retryLongestMs?: number;
}

interface Writing {
  content: string;
  plain: string;
}

export class NoteSaver {
  private pending: Writing | null = null;
  private timer: ReturnType<typeof setTimeout> | null = null;
  /** Runs out once writing has waited the longest it may; not restarted by typing. */
  private deadline: ReturnType<typeof setTimeout> | null = null;
  private retry: ReturnType<typeof setTimeout> | null = null;
  private retryWait: number;
  /** The content the store holds once every save sent so far has landed. */
  private lastSaved: string;
  /** The content the store was last known to hold. */
  private confirmed: string;
  /** Saves of the writing sent so far, and the newest of them that was stored. */
  private sentSaves = 0;
  private storedSave = 0;
  private inFlight = 0;
  /** Settles once every call sent so far has settled. */
  private tail: Promise<void> = Promise.resolve();
  private closed = false;
  private gone = false;

  constructor(
    private readonly options: SaverOptions,
    stored = "",
  ) {
    this.lastSaved = stored;
    this.confirmed = stored;
    this.retryWait = options.retryFirstMs ?? RETRY_FIRST_MS;
  }

  /** Whether writing waits to be sent (a failed save waiting to be sent again included). */
  get hasPending(): boolean {
    return this.pending !== null;
  }

  /** Whether writing waits or any call about this note is still on its way. */
  get busy(): boolean {
    return this.pending !== null || this.inFlight > 0;
  }

  /** The editor now shows what the store holds (after loading or an outside change). */
  reset(content: string): void {
    this.lastSaved = content;
    this.confirmed = content;
  }

  /** The writing changed in the editor. */
  edited(content: string, plain: string): void {
    if (this.closed || this.gone) return;
    this.stopTimer();
    if (content === this.lastSaved) {
      // Back to what is (or is about to be) stored: nothing to send.
      this.pending = null;
      this.stopDeadline();
      this.stopRetry();
      return;
    }
    this.pending = { content, plain };
    this.timer = setTimeout(() => void this.flush(), this.options.delayMs ?? SAVE_DELAY_MS);
    this.deadline ??= setTimeout(() => void this.flush(), this.options.maxWaitMs ?? SAVE_MAX_WAIT_MS);
  }

  /**
   * Sends the pending writing now. Resolves once every call sent so far has
   * returned, failed or not.
   */
  flush(): Promise<void> {
    this.stopTimer();
    this.stopDeadline();
    this.stopRetry();
    const writing = this.pending;
    if (!writing || this.gone) return this.tail;
    this.pending = null;
    this.lastSaved = writing.content;
    const save = ++this.sentSaves;
    void this.send({ content: writing.content, plain: writing.plain }).then(
      () => this.stored(writing, save),
      (error) => this.failed(writing, error),
    );
    return this.tail;
  }

  /** Sends a patch of other fields right behind the pending writing. */
  patch(patch: NotePatch): Promise<Note> {
    void this.flush();
    return this.send(patch);
  }

  /** Runs a command that changes the note once the writing before it has been saved. */
  after<T>(act: () => Promise<T>): Promise<T> {
    return this.flush().then(act);
  }

  /** Sends what is pending; later edits are ignored, a failed save is still sent again. */
  close(): Promise<void> {
    const done = this.flush();
    this.closed = true;
    return done;
  }

  private stored(writing: Writing, save: number): void {
    this.retryWait = this.options.retryFirstMs ?? RETRY_FIRST_MS;
    if (save < this.storedSave) return;
    this.storedSave = save;
    this.confirmed = writing.content;
  }

  private failed(writing: Writing, error: unknown): void {
    this.options.onError?.(error);
    if (this.options.isGone?.(error)) {
      this.gone = true;
      this.pending = null;
      this.stopTimer();
      this.stopDeadline();
      this.stopRetry();
      return;
    }
    // A newer save carries the whole document and replaces this one.
    if (this.lastSaved !== writing.content) return;
    this.lastSaved = this.confirmed;
    this.pending ??= writing;
    this.scheduleRetry();
  }

  private scheduleRetry(): void {
    if (this.retry !== null) return;
    const wait = this.retryWait;
    this.retryWait = Math.min(wait * 2, this.options.retryLongestMs ?? RETRY_LONGEST_MS);
    this.retry = setTimeout(() => {
      this.retry = null;
      void this.flush();
    }, wait);
  }

  private send(patch: NotePatch): Promise<Note> {
    // A send that throws counts as a failed call, not as a throw out of here.
    const sent = (async () => this.options.send(patch))();
    this.inFlight++;
    const settled = sent.then(
      (note) => {
        this.inFlight--;
        this.options.onSaved(note);
        return note;
      },
      (error) => {
        this.inFlight--;
        throw error;
      },
    );
    this.tail = Promise.allSettled([this.tail, settled]).then(() => undefined);
    return settled;
  }

  private stopTimer(): void {
    if (this.timer !== null) clearTimeout(this.timer);
    this.timer = null;
  }

  private stopDeadline(): void {
    if (this.deadline !== null) clearTimeout(this.deadline);
    this.deadline = null;
  }

  private stopRetry(): void {
    if (this.retry !== null) clearTimeout(this.retry);
    this.retry = null;
  }
}
