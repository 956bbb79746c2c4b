import { useLayoutEffect, useState, type CSSProperties, type RefObject } from "react";

// Space kept between a menu and its button, and between a menu and the window's edge.
const GAP = 4;
const EDGE = 8;

export interface Box {
  top: number;
  bottom: number;
  left: number;
  width: number;
}

// Where a menu of the given natural height goes beside its button in a window of the given height: under the
// button when it fits there, else on the side with more room, never taller than that room.
export function menuPlacement(
  anchor: Box,
  natural: number,
  limit: number,
  windowHeight: number,
): CSSProperties {
  const below = windowHeight - anchor.bottom - GAP - EDGE;
  const above = anchor.top - GAP - EDGE;
  const wanted = Math.min(natural, limit);
  const up = wanted > below && above > below;
  const room = Math.max(0, up ? above : below);
  return {
    position: "fixed",
    left: anchor.left,
    width: anchor.width,
    maxHeight: Math.min(limit, room),
    ...(up ? { bottom: windowHeight - anchor.top + GAP } : { top: anchor.bottom + GAP }),
  };
}

// Keeps an open menu drawn in the window's own layer beside its button: it follows the button when the page
// scrolls or the window changes size, and flips above it when the content would not fit below.
export function useAnchoredMenu(
  open: boolean,
  anchor: RefObject<HTMLElement | null>,
  menu: RefObject<HTMLElement | null>,
  limit: number,
): CSSProperties | null {
  const [style, setStyle] = useState<CSSProperties | null>(null);
  useLayoutEffect(() => {
    if (!open) return;
    const place = () => {
      const button = anchor.current;
      const list = menu.current;
      if (!button) return;
      const rect = button.getBoundingClientRect();
      const natural = list ? list.scrollHeight + list.offsetHeight - list.clientHeight : limit;
      const next = menuPlacement(rect, natural, limit, window.innerHeight);
      setStyle((old) => (old && JSON.stringify(old) === JSON.stringify(next) ? old : next));
    };
    place();
    const content = menu.current?.firstElementChild;
    const watch = new ResizeObserver(place);
    if (content) watch.observe(content);
    if (anchor.current) watch.observe(anchor.current);
    window.addEventListener("resize", place);
    window.addEventListener("scroll", place, true);
    return () => {
      watch.disconnect();
      window.removeEventListener("resize", place);
      window.removeEventListener("scroll", place, true);
    };
  }, [open, anchor, menu, limit]);
  // A menu opened again is placed afresh before it is drawn; until then it is measured unseen.
  return open ? style : null;
}
