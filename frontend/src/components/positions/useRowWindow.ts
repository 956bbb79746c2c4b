import { useEffect, useState } from "react";

// Lists longer than this draw only the rows in view and a few around them; shorter ones draw every row.
export const WINDOW_FROM = 60;
// Rows drawn beyond each edge of the view, so that a scroll shows drawn rows before the next redraw.
const OVERSCAN = 10;
// A row's height before one has been measured: 12 px padding on both sides of the 36 px avatar.
const ROW_PX = 60;

export interface RowWindow {
  // The rows to draw, [start, end) of the sorted list, and the room the others take above and below them.
  start: number;
  end: number;
  before: number;
  after: number;
}

function rangeOf(count: number, fromPx: number, toPx: number, rowPx: number) {
  const start = Math.min(count, Math.max(0, Math.floor(fromPx / rowPx) - OVERSCAN));
  const end = Math.min(count, Math.max(start, Math.ceil(toPx / rowPx) + OVERSCAN));
  return { start, end };
}

// The part of the list's content, in pixels from its first row, that shows on screen: the list's own box, the
// boxes of every ancestor that clips it and the window, whichever of them scrolls.
function visibleSpan(list: HTMLElement): { fromPx: number; toPx: number } {
  const own = list.getBoundingClientRect();
  const contentTop = own.top - list.scrollTop;
  let top = Math.max(0, own.top);
  let bottom = Math.min(window.innerHeight, own.bottom);
  for (let box = list.parentElement; box; box = box.parentElement) {
    if (getComputedStyle(box).overflowY === "visible") continue;
    const clip = box.getBoundingClientRect();
    top = Math.max(top, clip.top);
    bottom = Math.min(bottom, clip.bottom);
  }
  return { fromPx: top - contentTop, toPx: Math.max(top, bottom) - contentTop };
}

// The window of rows of a list with rows of one height. It follows the scrolling of the list and of the panes
// around it and their sizes, at most once a frame, and redraws only when the first or last row to draw changes.
interface Span {
  fromPx: number;
  toPx: number;
  rowPx: number;
}

function spanOf(list: HTMLElement, rowPx: number): Span {
  const row = list.querySelector<HTMLElement>('[role="listitem"]');
  const measured = row && row.offsetHeight > 0 ? row.offsetHeight : rowPx;
  const { fromPx, toPx } = visibleSpan(list);
  // A list without a box (not laid out) draws the first screen's worth of rows.
  return toPx > fromPx
    ? { fromPx, toPx, rowPx: measured }
    : { fromPx: 0, toPx: window.innerHeight, rowPx: measured };
}

// The window of rows of a list with rows of one height, and the callback that takes the list's element. It follows the
// scrolling of the list and of the panes around it and their sizes, at most once a frame, and redraws only
// when the first or last row to draw changes.
export function useRowWindow(count: number): [(list: HTMLElement | null) => void, RowWindow] {
  const windowed = count > WINDOW_FROM;
  const [list, setList] = useState<HTMLElement | null>(null);
  const [span, setSpan] = useState<Span>(() => ({
    fromPx: 0,
    toPx: typeof window === "undefined" ? 800 : window.innerHeight,
    rowPx: ROW_PX,
  }));

  useEffect(() => {
    if (!windowed || !list) return;
    const update = () =>
      setSpan((current) => {
        const next = spanOf(list, current.rowPx);
        const before = rangeOf(count, current.fromPx, current.toPx, current.rowPx);
        const after = rangeOf(count, next.fromPx, next.toPx, next.rowPx);
        const same = before.start === after.start && before.end === after.end && current.rowPx === next.rowPx;
        return same ? current : next;
      });
    let frame: number | undefined;
    const later = () => {
      if (frame === undefined)
        frame = requestAnimationFrame(() => {
          frame = undefined;
          update();
        });
    };
    // Scrolling does not bubble; listening while it is captured hears the list and every pane around it.
    document.addEventListener("scroll", later, { capture: true, passive: true });
    window.addEventListener("resize", later);
    // The watch reports the list's size once at once, after layout and before the frame is painted.
    const watch = typeof ResizeObserver === "function" ? new ResizeObserver(update) : undefined;
    watch?.observe(list);
    return () => {
      document.removeEventListener("scroll", later, { capture: true });
      window.removeEventListener("resize", later);
      watch?.disconnect();
      if (frame !== undefined) cancelAnimationFrame(frame);
    };
  }, [list, count, windowed]);

  if (!windowed) return [setList, { start: 0, end: count, before: 0, after: 0 }];
  const { start, end } = rangeOf(count, span.fromPx, span.toPx, span.rowPx);
  return [setList, { start, end, before: start * span.rowPx, after: (count - end) * span.rowPx }];
}
