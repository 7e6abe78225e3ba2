// Saving one note's changes. The writing is saved a moment after the last
// keystroke, and at least every two seconds while the typing goes on, so a
// crash loses no more than that. Every `update_note` of the note goes through
// one queue, so the calls reach the program one at a time and in order and an
// older save can never land after a newer one. A save that fails leaves its text marked
// unsaved, so the next flush sends it again.
import type { Note, NotePatch } from "../records";

export const SAVE_DELAY_MS = 350;
/** The longest that writing waits while the typing never pauses. */
export const SAVE_MAX_WAIT_MS = 2000;

export interface SaverOptions {
  /** Sends one `update_note` patch of the note. */
  send: (patch: NotePatch) => Promise<Note>;
  /** Every note a save returned, in order. */
  onSaved: (note: Note) => void;
  /** A save or patch that failed. */
  onError?: (error: unknown) => void;
  delayMs?: number;
  maxWaitMs?: number;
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
  /** The content the store holds once every queued save has landed. */
  private lastSaved: string;
  /** The content the store was last known to hold. */
  private confirmed: string;
  private queued = 0;
  private tail: Promise<void> = Promise.resolve();
  private closed = false;

  constructor(
    private readonly options: SaverOptions,
    stored = "",
  ) {
    this.lastSaved = stored;
    this.confirmed = stored;
  }

  /** Whether writing waits to be sent. */
  get hasPending(): boolean {
    return this.pending !== null;
  }

  /** Whether writing waits or any save of this note is still on its way. */
  get busy(): boolean {
    return this.pending !== null || this.queued > 0;
  }

  /** The editor now shows what the store holds (after loading or an outside change). */
  reset(content: string): void {
    this.lastSaved = content;
    this.confirmed = content;
  }

  /** The writing changed in the editor. */
  edited(content: string, plain: string): void {
    if (this.closed) return;
    this.stopTimer();
    if (content === this.lastSaved) {
      // Back to what is (or is about to be) stored: nothing to send.
      this.pending = null;
      this.stopDeadline();
      return;
    }
    this.pending = { content, plain };
    this.timer = setTimeout(() => void this.flush(), this.options.delayMs ?? SAVE_DELAY_MS);
    this.deadline ??= setTimeout(() => void this.flush(), this.options.maxWaitMs ?? SAVE_MAX_WAIT_MS);
  }

  /**
   * Sends the pending writing now. Resolves once every save queued so far
   * has returned, failed or not.
   */
  flush(): Promise<void> {
    this.stopTimer();
    this.stopDeadline();
    const writing = this.pending;
    if (!writing) return this.tail;
    this.pending = null;
    this.lastSaved = writing.content;
    return this.enqueue({ content: writing.content, plain: writing.plain }).then(
      () => {
        this.confirmed = writing.content;
      },
      (error) => {
        this.unsaved(writing);
        this.options.onError?.(error);
      },
    );
  }

  /** Sends a patch of other fields after the pending writing. */
  patch(patch: NotePatch): Promise<Note> {
    void this.flush();
    return this.enqueue(patch);
  }

  /** Runs a command that changes the note once the writing before it has been saved. */
  after<T>(act: () => Promise<T>): Promise<T> {
    return this.flush().then(act);
  }

  /** Sends what is pending; nothing is scheduled afterwards. */
  close(): Promise<void> {
    const done = this.flush();
    this.closed = true;
    return done;
  }

  private unsaved(writing: Writing): void {
    // A newer save carries the whole document and replaces this one.
    if (this.lastSaved !== writing.content) return;
    this.lastSaved = this.confirmed;
    if (!this.pending) this.pending = writing;
  }

  private enqueue(patch: NotePatch): Promise<Note> {
    const send = () => {
      try {
        return Promise.resolve(this.options.send(patch));
      } catch (error) {
        return Promise.reject(error);
      }
    };
    // With nothing on its way the call goes out at once (this matters when
    // the page is closing); otherwise it waits for the one before it.
    const sent = this.queued === 0 ? send() : this.tail.then(send);
    this.queued++;
    const settled = sent.then(
      (note) => {
        this.queued--;
        this.options.onSaved(note);
        return note;
      },
      (error) => {
        this.queued--;
        throw error;
      },
    );
    this.tail = settled.then(
      () => undefined,
      () => undefined,
    );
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
}
