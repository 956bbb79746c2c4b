import type { Page } from "playwright-core";

// How the open menu shows beside the button that opened it: the rows that a press at their centre does not
// reach (cut off by the page or drawn under something else), whether the whole menu lies inside the window,
// on which side of its button it opened, how far its edges stand from the button's, and whether it was
// drawn taller than the room on that side.
export async function openMenuSeen(page: Page, button: string) {
  return page.evaluate((selector) => {
    const list = document.querySelector('[role="listbox"]')!;
    const box = list.getBoundingClientRect();
    const anchor = document.querySelector(selector)!.getBoundingClientRect();
    const rows = [...list.querySelectorAll('[role="option"], p, input')];
    const unreached = rows
      .filter((row) => {
        const r = row.getBoundingClientRect();
        const hit = document.elementFromPoint(r.left + r.width / 2, r.top + r.height / 2);
        return !hit || !(row === hit || row.contains(hit));
      })
      .map((row) => row.textContent || row.getAttribute("placeholder") || row.tagName);
    return {
      rows: rows.length,
      unreached,
      inWindow: box.top >= 0 && box.left >= 0 && box.bottom <= innerHeight && box.right <= innerWidth,
      side: box.top >= anchor.bottom ? "below" : box.bottom <= anchor.top ? "above" : "over",
      edges: [Math.round(box.left - anchor.left), Math.round(box.right - anchor.right)],
      roomBelow: innerHeight - anchor.bottom,
      height: box.height,
    };
  }, button);
}
