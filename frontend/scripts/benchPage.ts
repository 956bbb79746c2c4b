// What the page scripts share: the built page served under the app's origin in Chromium, the fake bridge with
// an onboarded user's storage, and the unlock that leads to the dashboard.
import { readFileSync } from "node:fs";
import { extname, resolve, sep } from "node:path";
import type { Page } from "playwright-core";
import { PRICE_API_ORIGIN } from "../tests/browser/harness";
import { installFakeBridge } from "../tests/support/fakeBridge";
import { ONBOARDED_STORAGE } from "../tests/support/fixtures";

export const ORIGIN = "http://localhost:4173";

const TYPES: Record<string, string> = {
  ".html": "text/html",
  ".js": "text/javascript",
  ".css": "text/css",
  ".svg": "image/svg+xml",
  ".png": "image/png",
};

// Serves a built folder under the app's origin, and the price service's answer; everything else is refused, as on a
// closed network.
export async function serve(page: Page, dir: string): Promise<void> {
  const root = resolve(dir);
  const files = new Map<string, Buffer | null>();
  await page.route("**/*", (route) => {
    const url = new URL(route.request().url());
    // The SOL price the sidebar's figure needs: without it the figure's placeholder would pulse through the whole
    // window, which a page on a network does only for its first moment.
    if (url.origin === PRICE_API_ORIGIN) {
      const codes = (url.searchParams.get("vs_currencies") ?? "").split(",");
      return route.fulfill({
        status: 200,
        headers: { "Content-Type": "application/json", "Access-Control-Allow-Origin": "*" },
        body: JSON.stringify({ solana: Object.fromEntries(codes.map((code) => [code, 150])) }),
      });
    }
    if (url.origin !== ORIGIN) return route.abort();
    const file = resolve(
      root,
      "." + (url.pathname === "/" ? "/index.html" : decodeURIComponent(url.pathname)),
    );
    if (!files.has(file)) {
      let body: Buffer | null = null;
      try {
        if (file.startsWith(root + sep)) body = readFileSync(file);
      } catch {
        body = null;
      }
      files.set(file, body);
    }
    const body = files.get(file);
    if (!body) return route.fulfill({ status: 404, body: "not found" });
    return route.fulfill({
      status: 200,
      headers: { "Content-Type": TYPES[extname(file)] ?? "application/octet-stream" },
      body,
    });
  });
}

// Seeds the onboarded user's storage and installs the fake bridge with these answers before the page loads.
export async function prepare(page: Page, fixtures: Record<string, string>): Promise<void> {
  await page.addInitScript({
    content: `(() => {
      const seed = ${JSON.stringify(ONBOARDED_STORAGE)};
      for (const key of Object.keys(seed)) localStorage.setItem(key, seed[key]);
      var __name = (f) => f;
      (${installFakeBridge.toString()})(window, ${JSON.stringify(fixtures)});
    })();`,
  });
}

export async function unlock(page: Page): Promise<void> {
  const field = page.locator('input[type="password"]');
  await field.fill("correct horse");
  await field.press("Enter");
  await page.waitForSelector('[data-screen="dashboard"][data-connected="true"]');
}
