import {
  useCallback,
  useEffect,
  useLayoutEffect,
  useMemo,
  useState,
  type FocusEvent,
  type RefObject,
} from "react";

// A closed row's height before it is measured; measured rows keep their own.
export const ROW_ESTIMATE_PX = 40;
// Rows drawn beyond each edge of the visible part, so that scrolling and tabbing find them already there.
const MARGIN_PX = 600;
// Rows kept drawn on each side of the focused one: keys may move the focus faster than the area scrolls.
const FOCUS_ROWS = 20;

export type RowRef = (element: HTMLElement | null) => (() => void) | undefined;

export interface RowWindow<T> {
  first: number;
  last: number;
  before: number;
  after: number;
  // The ref of the item's drawn row, so its height is known from then on; the same function for the same item.
  measure: (item: T) => RowRef;
  // For the list's focus events: the rows around the focused one are drawn at once.
  onFocus: (event: FocusEvent<HTMLElement>) => void;
}

// Which rows of a long list to draw: those in the scrolling area's visible part and a margin around it, with
// spacers standing for the others at their measured (or estimated) heights.
export function useRowWindow<T extends object>(
  items: readonly T[],
  scroller: RefObject<HTMLElement | null>,
  list: RefObject<HTMLElement | null>,
): RowWindow<T> {
  const [heights, setHeights] = useState(() => new Map<T, number>());
  const [view, setView] = useState({ top: 0, height: 0 });
  const [focused, setFocused] = useState<T | undefined>(undefined);
  // Which drawn element shows which item; one observer reads every drawn row's height as it changes.
  const [observed] = useState(() => new Map<Element, T>());
  const [observer] = useState(() =>
    typeof ResizeObserver === "undefined"
      ? null
      : new ResizeObserver((changes) => {
          const read: [T, number][] = [];
          for (const change of changes) {
            const item = observed.get(change.target);
            const height = (change.target as HTMLElement).offsetHeight;
            if (item !== undefined && height > 0) read.push([item, height]);
          }
          setHeights((old) => {
            const fresh = read.filter(([item, height]) => old.get(item) !== height);
            if (fresh.length === 0) return old;
            const next = new Map(old);
            for (const [item, height] of fresh) next.set(item, height);
            return next;
          });
        }),
  );
  useEffect(() => () => observer?.disconnect(), [observer]);

  const offsets = useMemo(() => {
    const sums = new Float64Array(items.length + 1);
    for (let i = 0; i < items.length; i++)
      sums[i + 1] = sums[i]! + (heights.get(items[i]!) ?? ROW_ESTIMATE_PX);
    return sums;
  }, [items, heights]);

  useLayoutEffect(() => {
    const area = scroller.current;
    if (!area) return;
    const read = () => {
      const start = list.current
        ? list.current.getBoundingClientRect().top - area.getBoundingClientRect().top
        : 0;
      // Before the area has a size of its own (or where nothing lays it out), the window's height stands in.
      const next = { top: -start, height: area.clientHeight || window.innerHeight };
      setView((old) => (old.top === next.top && old.height === next.height ? old : next));
    };
    read();
    area.addEventListener("scroll", read, { passive: true });
    const resized = typeof ResizeObserver === "undefined" ? null : new ResizeObserver(read);
    resized?.observe(area);
    return () => {
      area.removeEventListener("scroll", read);
      resized?.disconnect();
    };
  }, [scroller, list, items]);

  // A row keeps its ref across draws, so that the rows that did not change are not drawn again.
  const [refs] = useState(() => new WeakMap<T, RowRef>());
  const measure = useCallback(
    (item: T) => {
      let ref = refs.get(item);
      if (!ref) {
        ref = (element) => {
          if (!element || !observer) return;
          observed.set(element, item);
          observer.observe(element);
          return () => {
            observer.unobserve(element);
            observed.delete(element);
          };
        };
        refs.set(item, ref);
      }
      return ref;
    },
    [refs, observer, observed],
  );

  const onFocus = useCallback(
    (event: FocusEvent<HTMLElement>) => {
      for (
        let node = event.target as Element | null;
        node && node !== event.currentTarget;
        node = node.parentElement
      ) {
        const item = observed.get(node);
        if (item === undefined) continue;
        setFocused(item);
        return;
      }
    },
    [observed],
  );

  const count = items.length;
  const top = Math.max(0, view.top - MARGIN_PX);
  const bottom = view.top + view.height + MARGIN_PX;
  // The first row that ends below the top of the drawn part, then every row that starts above its bottom.
  let low = 0;
  let high = count;
  while (low < high) {
    const middle = (low + high) >> 1;
    if (offsets[middle + 1]! <= top) low = middle + 1;
    else high = middle;
  }
  let first = low;
  let last = first;
  while (last < count && offsets[last]! < bottom) last++;
  const pinned = focused === undefined ? -1 : items.indexOf(focused);
  // Only a focus at the drawn rows' edge widens them: one scrolled far away stays where the scrolling left it.
  if (pinned >= first - FOCUS_ROWS && pinned < last + FOCUS_ROWS && pinned >= 0) {
    first = Math.min(first, Math.max(0, pinned - FOCUS_ROWS));
    last = Math.max(last, Math.min(count, pinned + FOCUS_ROWS + 1));
  }
  return {
    first,
    last,
    before: offsets[first]!,
    after: offsets[count]! - offsets[last]!,
    measure,
    onFocus,
  };
}
