import { existsSync, mkdirSync, readFileSync } from "node:fs";
import { extname, join, resolve } from "node:path";
import type { Browser, BrowserContext, ConsoleMessage, Page } from "playwright-core";
import { launchChromium, type SoftwareWebGl } from "../support/chromium";
import { installFakeBridge, type FakeBridgeCall, type FakeFixtures } from "../support/fakeBridge";
import { defaultFixtures } from "../support/fixtures";
import { takePage } from "./pagePool";

export const APP_ORIGIN = "http://localhost:4173";
export const WEB_APP_ORIGIN = process.env.QX_WEB_APP_ORIGIN ?? "https://app.quindarex.io";
// The price service the page asks itself; the build and this policy take the same origin.
export const PRICE_API_ORIGIN = process.env.QX_PRICE_API_ORIGIN ?? "https://api.coingecko.com";
export const TOKEN_IMAGE_ORIGIN = process.env.QX_TOKEN_IMAGE_ORIGIN ?? "https://images.quindarex.io";
// The name service's resolver proxy that the page asks itself, as the build and this policy take it.
export const SNS_RESOLVER_ORIGIN =
  process.env.QX_SNS_RESOLVER_ORIGIN ?? "https://sns-sdk-proxy.bonfida.workers.dev";
const DIST = resolve(process.cwd(), "dist");
export const ARTIFACTS = process.env.QX_ARTIFACTS_DIR ?? resolve(process.cwd(), "../build/artifacts");

// The application's policy for its pages (the desktop shell adds hashes and nonces on top).
const POLICY = [
  "default-src 'self'",
  "script-src 'self' 'wasm-unsafe-eval'",
  "style-src 'self' 'unsafe-inline'",
  "img-src 'self' https: data: blob:",
  "font-src 'self' https: data:",
  `connect-src 'self' ${WEB_APP_ORIGIN} ${PRICE_API_ORIGIN} ${SNS_RESOLVER_ORIGIN}`,
  "worker-src 'self' blob:",
  "media-src 'self'",
].join("; ");

const TYPES: Record<string, string> = {
  ".html": "text/html",
  ".js": "text/javascript",
  ".css": "text/css",
  ".png": "image/png",
  ".svg": "image/svg+xml",
  ".ico": "image/vnd.microsoft.icon",
};

// The built files do not change while the tests run: each is read once, not for every page that loads it.
const builtFiles = new Map<string, Buffer | undefined>();
function builtFile(file: string): Buffer | undefined {
  if (!builtFiles.has(file)) builtFiles.set(file, existsSync(file) ? readFileSync(file) : undefined);
  return builtFiles.get(file);
}

export function launchBrowser(options: { softwareWebGl?: SoftwareWebGl } = {}): Promise<Browser> {
  if (!existsSync(join(DIST, "index.html"))) throw new Error(`The built interface is missing in ${DIST}`);
  return launchChromium(options);
}

export interface AppPage {
  context: BrowserContext;
  page: Page;
  // Ends the test's use of the page: the next test gets it back as a fresh one.
  close(): Promise<void>;
  outside: string[];
  webApp: string[];
  // The price requests the page sent, as full addresses.
  prices: string[];
  // The paths the page asked of the name resolver.
  resolved: string[];
  releaseResolver(path: string): void;
  errors: string[];
  calls(): Promise<FakeBridgeCall[]>;
  argsOf(name: string): Promise<unknown[]>;
  emit(event: string, payloadJson?: string): Promise<void>;
  screenshot(name: string): Promise<string>;
  // Waits until every animation that ends has ended, so what a bounding box reads is where the thing is drawn.
  settle(): Promise<void>;
  // The colours on screen at these points, as [r, g, b] from a screenshot of the whole window.
  pixels(points: [number, number][]): Promise<[number, number, number][]>;
}

export interface OpenOptions {
  fixtures?: FakeFixtures;
  colorScheme?: "light" | "dark";
  locale?: string;
  storage?: Record<string, string>;
  exchange?: { status: number; body: unknown };
  // How the price service answers; without it, every currency it is asked for costs 150.
  price?: { status: number; body: unknown };
  // Token pictures by mint, as SVG text; without one the image host is refused like any other outside call.
  tokenImages?: Record<string, string>;
  // The name resolver's answers by request path ("/resolve/<label>"); a path without one answers 404.
  // One marked held waits until the test calls releaseResolver with its path.
  resolver?: Record<string, { status: number; body: unknown; held?: boolean }>;
  clock?: boolean;
  path?: string;
  beforeLoad?: string;
  reducedMotion?: "reduce" | "no-preference";
}

export async function openApp(browser: Browser, options: OpenOptions = {}): Promise<AppPage> {
  // The clock installs itself on the whole context, for good: a test with it gets a context of its own.
  const taken = await takePage(browser, {
    locale: options.locale ?? "en-US",
    ownContext: options.clock ?? false,
    origin: APP_ORIGIN,
  });
  const { context, page } = taken;
  await page.emulateMedia({
    colorScheme: options.colorScheme ?? "light",
    reducedMotion: options.reducedMotion ?? "no-preference",
  });
  const outside: string[] = [];
  const webApp: string[] = [];
  const prices: string[] = [];
  const errors: string[] = [];
  const resolved: string[] = [];
  const heldResolves = new Map<string, () => void>();
  await page.route("**/*", async (route) => {
    const url = new URL(route.request().url());
    if (url.origin === APP_ORIGIN) {
      const path = url.pathname === "/" ? "/index.html" : decodeURIComponent(url.pathname);
      const file = join(DIST, path);
      const body = file.startsWith(DIST) ? builtFile(file) : undefined;
      if (!body) return route.fulfill({ status: 404, body: "asset not found" });
      return route.fulfill({
        status: 200,
        headers: {
          "Content-Type": TYPES[extname(file)] ?? "application/octet-stream",
          "Content-Security-Policy": POLICY,
        },
        body,
      });
    }
    if (url.origin === WEB_APP_ORIGIN && options.exchange) {
      if (route.request().method() === "POST") webApp.push(`${url.pathname} ${route.request().postData()}`);
      return route.fulfill({
        status: options.exchange.status,
        headers: { "Content-Type": "application/json", "Access-Control-Allow-Origin": "*" },
        body: JSON.stringify(options.exchange.body),
      });
    }
    if (url.origin === PRICE_API_ORIGIN) {
      prices.push(url.href);
      const codes = (url.searchParams.get("vs_currencies") ?? "").split(",");
      const { status, body } = options.price ?? {
        status: 200,
        body: { solana: Object.fromEntries(codes.map((code) => [code, 150])) },
      };
      return route.fulfill({
        status,
        headers: { "Content-Type": "application/json", "Access-Control-Allow-Origin": "*" },
        body: JSON.stringify(body),
      });
    }
    if (url.origin === SNS_RESOLVER_ORIGIN && options.resolver) {
      resolved.push(url.pathname);
      const { status, body, held } = options.resolver[url.pathname] ?? {
        status: 404,
        body: { error: "not found" },
      };
      if (held) await new Promise<void>((release) => heldResolves.set(url.pathname, release));
      return route.fulfill({
        status,
        headers: { "Content-Type": "application/json", "Access-Control-Allow-Origin": "*" },
        body: JSON.stringify(body),
      });
    }
    const mint = url.pathname.replace(/^\/coin-image\//, "");
    if (url.origin === TOKEN_IMAGE_ORIGIN && options.tokenImages?.[mint]) {
      return route.fulfill({
        status: 200,
        headers: { "Content-Type": "image/svg+xml" },
        body: options.tokenImages[mint],
      });
    }
    outside.push(url.href);
    return route.abort();
  });
  const fixtures = { ...defaultFixtures(), ...options.fixtures };
  const storage = JSON.stringify(options.storage ?? {});
  const initScript = await page.addInitScript({
    content: `(() => {
      if (!sessionStorage.getItem("qx-seeded")) {
        sessionStorage.setItem("qx-seeded", "1");
        const seed = ${storage};
        for (const key of Object.keys(seed)) localStorage.setItem(key, seed[key]);
      }
      var __name = (f) => f;
      (${installFakeBridge.toString()})(window, ${JSON.stringify(fixtures)});
      ${options.beforeLoad ?? ""}
    })();`,
  });
  const onPageError = (e: Error) => errors.push(String(e));
  const onConsole = (m: ConsoleMessage) => {
    if (m.type() === "error") errors.push(m.text());
  };
  page.on("pageerror", onPageError);
  page.on("console", onConsole);
  if (options.clock) await page.clock.install({ time: new Date("2026-01-01T00:00:00Z") });
  await page.goto(APP_ORIGIN + (options.path ?? "/"));
  const calls = () =>
    page.evaluate(
      () => (window as unknown as { __fakeBridge: { calls: FakeBridgeCall[] } }).__fakeBridge.calls,
    );
  return {
    context,
    page,
    async close() {
      page.off("pageerror", onPageError);
      page.off("console", onConsole);
      if (!page.isClosed()) await initScript.dispose();
      await taken.release();
    },
    outside,
    webApp,
    prices,
    resolved,
    releaseResolver(path) {
      const release = heldResolves.get(path);
      if (!release) throw new Error(`No resolver request for ${path} waits`);
      heldResolves.delete(path);
      release();
    },
    errors,
    calls,
    async argsOf(name) {
      return (await calls()).filter((c) => c.name === name).map((c) => JSON.parse(c.args));
    },
    emit: (event, payloadJson) =>
      page.evaluate(
        ([e, p]) =>
          (window as unknown as { __fakeBridge: { emit(e: string, p?: string): void } }).__fakeBridge.emit(
            e!,
            p,
          ),
        [event, payloadJson] as const,
      ),
    async screenshot(name) {
      mkdirSync(ARTIFACTS, { recursive: true });
      const path = join(ARTIFACTS, `${name}.png`);
      await page.screenshot({ path, animations: "disabled" });
      return path;
    },
    async settle() {
      await page.evaluate(() =>
        Promise.all(
          document
            .getAnimations()
            .filter((a) => a.effect?.getComputedTiming().iterations !== Infinity)
            .map((a) => a.finished.catch(() => undefined)),
        ),
      );
    },
    async pixels(points) {
      const png = (await page.screenshot({ animations: "disabled" })).toString("base64");
      // The page's own engine decodes the picture; the policy admits images from data addresses.
      return page.evaluate(
        async ([data, at]) => {
          const image = new Image();
          image.src = `data:image/png;base64,${data}`;
          await image.decode();
          const canvas = document.createElement("canvas");
          canvas.width = image.width;
          canvas.height = image.height;
          const context = canvas.getContext("2d")!;
          context.drawImage(image, 0, 0);
          return at.map(([x, y]) => {
            const [r, g, b] = context.getImageData(x, y, 1, 1).data;
            return [r!, g!, b!] as [number, number, number];
          });
        },
        [png, points] as const,
      );
    },
  };
}

// Blocks of text on screen whose direction is not that of their own first strong character: an English text
// in the Arabic layout has to run left to right, or its final period lands at its start. Each as
// [text, computed direction, direction of its content].
export function misdirectedBlocks(page: Page): Promise<[string, string, string][]> {
  return page.evaluate(() => {
    const rightToLeft = /[\p{Script=Arabic}\p{Script=Hebrew}]/u;
    const letter = /\p{L}/u;
    const found: [string, string, string][] = [];
    for (const element of Array.from(document.body.querySelectorAll<HTMLElement>("*"))) {
      const style = getComputedStyle(element);
      if (style.display === "inline" || style.display === "none" || style.display === "contents") continue;
      const ownText = Array.from(element.childNodes).some(
        (node) => node.nodeType === Node.TEXT_NODE && node.textContent!.trim() !== "",
      );
      if (!ownText) continue;
      const text = element.textContent!.trim();
      const first = Array.from(text).find((c) => letter.test(c));
      if (!first) continue;
      const expected = rightToLeft.test(first) ? "rtl" : "ltr";
      if (style.direction !== expected) found.push([text.slice(0, 60), style.direction, expected]);
    }
    return found;
  });
}

export async function screenOf(page: Page): Promise<string | null> {
  return page.locator("[data-screen]").first().getAttribute("data-screen");
}
