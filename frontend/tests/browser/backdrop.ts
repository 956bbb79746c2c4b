import type { Page } from "playwright-core";

// What a dialog's dimmed backdrop covers, and what a press on the sidebar's Settings item meets while the
// dialog is open: a backdrop over the whole window takes that press, and the sidebar never sees it.
export async function backdropOverSidebar(page: Page, backdrop: string) {
  const item = (await page.locator('[data-sidebar] [data-view="settings"]').boundingBox())!;
  const point = { x: item.x + item.width / 2, y: item.y + item.height / 2 };
  const seen = await page.evaluate(
    ({ selector, x, y }) => {
      const box = document.querySelector(selector)!.getBoundingClientRect();
      return {
        covers: [box.left, box.top, box.right, box.bottom],
        window: [0, 0, innerWidth, innerHeight],
        onSidebar: document.elementFromPoint(x, y)?.closest(selector) ? "backdrop" : "sidebar",
      };
    },
    { selector: backdrop, ...point },
  );
  return { ...seen, point };
}
