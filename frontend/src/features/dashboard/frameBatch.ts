// Items gathered until the next frame, or until the fallback delay where no frame comes (a hidden window draws
// none); then the callback runs once for all of them. A frame that comes sooner than `minGapMs` after the last
// hand-over is let pass, so that the items are drawn at most so often. `take` hands over what is gathered at
// once and cancels the wait, so that a reader never sees the state without items that came before its read.
export class FrameBatch<T> {
  private items: T[] = [];
  private frame: number | undefined;
  private timer: ReturnType<typeof setTimeout> | undefined;
  private lastTaken = -Infinity;
  // The time of the frame whose callback is running: a hand-over from a frame counts from the frame's time, the
  // clock the next frames are compared on, not from however late in that frame its callback ran.
  private frameTime: number | undefined;

  constructor(
    private readonly fallbackMs: number,
    private readonly due: () => void,
    private readonly minGapMs = 0,
  ) {}

  push(item: T): void {
    this.items.push(item);
    if (this.timer !== undefined) return;
    if (typeof requestAnimationFrame === "function") this.frame = requestAnimationFrame(this.onFrame);
    this.timer = setTimeout(this.due, this.fallbackMs);
  }

  // What was gathered, or null when nothing waits.
  take(): T[] | null {
    if (this.timer === undefined) return null;
    clearTimeout(this.timer);
    if (this.frame !== undefined) cancelAnimationFrame(this.frame);
    this.timer = undefined;
    this.frame = undefined;
    this.lastTaken = this.frameTime ?? performance.now();
    const items = this.items;
    this.items = [];
    return items;
  }

  private readonly onFrame = (time: number): void => {
    if (time - this.lastTaken < this.minGapMs) {
      this.frame = requestAnimationFrame(this.onFrame);
      return;
    }
    this.frameTime = time;
    try {
      this.due();
    } finally {
      this.frameTime = undefined;
    }
  };
}
