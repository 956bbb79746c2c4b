import type { Browser, BrowserContext, Page } from "playwright-core";

export const VIEWPORT = { width: 1100, height: 700 };

// A new context and page cost a renderer process and a fresh parse of the app's scripts, more than most tests
// take themselves: the tests that share a browser and a locale share one context and its page, which each test
// hands back emptied, as a fresh page would be.
export interface PooledPage {
  context: BrowserContext;
  page: Page;
  // Empties what the test left and keeps the page for the next one; a page that cannot be emptied is closed.
  release(): Promise<void>;
}

interface Shelf {
  context: BrowserContext;
  idle: Page[];
}

const shelves = new WeakMap<Browser, Map<string, Shelf>>();

export async function takePage(
  browser: Browser,
  options: { locale: string; ownContext: boolean; origin: string },
): Promise<PooledPage> {
  if (options.ownContext) {
    const context = await browser.newContext({ locale: options.locale, viewport: VIEWPORT });
    return { context, page: await context.newPage(), release: () => context.close() };
  }
  const shelf = await shelfFor(browser, options.locale);
  let page = shelf.idle.pop();
  while (page?.isClosed()) page = shelf.idle.pop();
  if (!page) page = await shelf.context.newPage();
  else await page.setViewportSize(VIEWPORT);
  const taken = page;
  return {
    context: shelf.context,
    page: taken,
    async release() {
      if (taken.isClosed()) return;
      try {
        await empty(shelf.context, taken, options.origin);
        shelf.idle.push(taken);
      } catch {
        await taken.close().catch(() => undefined);
      }
    },
  };
}

async function shelfFor(browser: Browser, locale: string): Promise<Shelf> {
  let byLocale = shelves.get(browser);
  if (!byLocale) shelves.set(browser, (byLocale = new Map()));
  const kept = byLocale.get(locale);
  if (kept) return kept;
  const context = await browser.newContext({ locale, viewport: VIEWPORT });
  const shelf = { context, idle: [] };
  byLocale.set(locale, shelf);
  // A test that closes the context itself only costs the next test a new one.
  context.on("close", () => {
    if (byLocale.get(locale) === shelf) byLocale.delete(locale);
  });
  return shelf;
}

// Leaves the app through a blank document of its origin, empties that origin's storage there and ends on
// about:blank; the caller has taken its init scripts and listeners off before.
async function empty(context: BrowserContext, page: Page, origin: string) {
  await page.unrouteAll({ behavior: "ignoreErrors" });
  await page.route(`${origin}/`, (route) =>
    route.fulfill({ status: 200, contentType: "text/html", body: "<!doctype html><title>blank</title>" }),
  );
  await page.goto(`${origin}/`);
  await page.evaluate(async () => {
    localStorage.clear();
    sessionStorage.clear();
    const databases = await indexedDB.databases();
    await Promise.all(
      databases.map(
        ({ name }) =>
          new Promise<void>((done, fail) => {
            const request = indexedDB.deleteDatabase(name!);
            request.onsuccess = () => done();
            request.onerror = () => fail(request.error);
          }),
      ),
    );
  });
  await page.unrouteAll();
  await page.goto("about:blank");
  await context.clearCookies();
  await context.clearPermissions();
}
