// How the built interface holds up under a live stream, in Debian's Chromium with a fake bridge on the real
// command contract, against the smallest React list that does the same work (its own tiny entry, built by the
// same Vite). By hand or from `make bench`, on two cores:
//
//     taskset -c 6,7 npx vite-node scripts/page-bench.ts [--seconds 10] [--rounds 3] [--only dashboard|activity]
//         [--positions 20|2000] [--rate N] [--profile] [--frontend <another checkout's frontend folder>]
//
// For each dashboard road (positions x updates a second) it reads, over a window of live updates: main-thread
// busy time per second, the 95th percentile of the time between frames, long tasks, the heap after a
// collection, DOM nodes, and the time from the positions answer to the first rows on screen. The two pages
// take turns over several rounds, each going first in every other one, and the busy ratio is the median of
// the rounds' own ratios: on a shared machine one window of either page alone can be a fifth off. The activity
// road opens the activity view over stored logs of growing length and picks the "Sells" filter. Each figure
// is printed with its ratio to its goal; a missed goal is reported, not failed.
import { mkdirSync, mkdtempSync, rmSync, symlinkSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { dirname, join } from "node:path";
import { fileURLToPath } from "node:url";
import type { Browser, CDPSession, Page } from "playwright-core";
import { build } from "vite";
import { launchChromium } from "../tests/support/chromium";
import { defaultFixtures, ok } from "../tests/support/fixtures";
import { WALLET, dashboardFixtures } from "../tests/support/positions";
import { ORIGIN, prepare, serve, unlock } from "./benchPage";

const FRONTEND = dirname(dirname(fileURLToPath(import.meta.url)));
const VIEWPORT = { width: 1280, height: 800 };
// History points each position carries in the positions answer, as a backend that has run a while sends it.
const HISTORY_POINTS = 120;

// A log that takes longer than this to open and filter is the last one tried: longer ones only take longer.
const ACTIVITY_GIVE_UP_MS = 20_000;
const GOALS = { busyRatio: 1.5, frameP95Ms: 50, firstRowsMs: 2_000, activityOpenMs: 1_000, flatRatio: 1.5 };

const argValue = (name: string): string | undefined => {
  const at = process.argv.indexOf(name);
  return at >= 0 ? process.argv[at + 1] : undefined;
};
const WINDOW_SECONDS = Number(argValue("--seconds") ?? 10);
const ROUNDS = Math.max(1, Number(argValue("--rounds") ?? 3));
const ONLY = argValue("--only");
const PROFILE = process.argv.includes("--profile");
const TRACE = process.argv.includes("--trace");
const POSITIONS = argValue("--positions");
const RATE = argValue("--rate");
// Another checkout's frontend folder (sharing this one's packages), to weigh a change against the tree before it.
const APP_ROOT = argValue("--frontend") ?? FRONTEND;

// ---- the two pages -------------------------------------------------------------------------------------------

const MINIMAL_HTML = `<!doctype html>
<html lang="en">
  <head><meta charset="utf-8" /><title>Minimal list</title>
    <script type="module" src="/src/main.tsx"></script></head>
  <body><div id="root"></div></body>
</html>
`;

// The smallest list that does what the dashboard does with the stream: reads the positions once, keeps them in
// a map, and on every profit update copies the map with the one changed record and draws every row again.
const MINIMAL_MAIN = `import { useEffect, useState } from "react";
import { createRoot } from "react-dom/client";

interface Row { position_id: number; token_symbol?: string; current_profit_units: number }
interface Bridge {
  call(request: string): Promise<string>;
  listen(event: string, callback: (message: { payload: unknown }) => void): () => void;
}
const bridge = (window as unknown as { quindarex: Bridge }).quindarex;

function List() {
  const [rows, setRows] = useState<Map<number, Row> | null>(null);
  useEffect(() => {
    void bridge.call(JSON.stringify({ cmd: "get_positions", args: {} })).then((text) => {
      const list = (JSON.parse(text) as { ok: Row[] }).ok;
      setRows(new Map(list.map((row) => [row.position_id, row])));
    });
    return bridge.listen("pnl-update", ({ payload }) => {
      const update = payload as { position_id: number; profit_units: number };
      setRows((previous) => {
        const row = previous?.get(update.position_id);
        if (!previous || !row) return previous;
        const next = new Map(previous);
        next.set(update.position_id, { ...row, current_profit_units: update.profit_units });
        return next;
      });
    });
  }, []);
  if (!rows) return null;
  return (
    <ul>
      {Array.from(rows.values(), (row) => (
        <li key={row.position_id} data-row="">
          {row.token_symbol} {(row.current_profit_units / 1e9).toFixed(4)}
        </li>
      ))}
    </ul>
  );
}

createRoot(document.getElementById("root")!).render(<List />);
`;

async function buildPages(work: string): Promise<{ app: string; minimal: string }> {
  // vite-node runs the script in a development server, whose mode would otherwise leak into both builds and
  // bundle React's development copy.
  process.env.NODE_ENV = "production";
  const app = join(work, "app");
  await build({
    root: APP_ROOT,
    mode: "production",
    logLevel: "warn",
    build: { outDir: app, emptyOutDir: true },
  });
  const root = join(work, "minimal-src");
  mkdirSync(join(root, "src"), { recursive: true });
  symlinkSync(join(FRONTEND, "node_modules"), join(root, "node_modules"), "dir");
  writeFileSync(join(root, "index.html"), MINIMAL_HTML);
  writeFileSync(join(root, "src", "main.tsx"), MINIMAL_MAIN);
  const minimal = join(work, "minimal");
  await build({
    root,
    configFile: false,
    mode: "production",
    logLevel: "warn",
    esbuild: { jsx: "automatic" },
    build: { outDir: minimal, emptyOutDir: true, modulePreload: { polyfill: false } },
  });
  return { app, minimal };
}

function appFixtures(extra: Record<string, string> = {}): Record<string, string> {
  return {
    ...defaultFixtures(),
    ...dashboardFixtures(),
    get_positions: "hold",
    load_activity_log: ok([]),
    fetch_history: ok({ trades: [] }),
    ...extra,
  };
}

// ---- what runs inside the page -------------------------------------------------------------------------------

interface PageSide {
  // Answers the held positions call with n positions; resolves with the milliseconds until a row is drawn.
  answerPositions(n: number, points: number, rowSelector: string): Promise<number>;
  startUpdates(n: number, perSecond: number): void;
  stopUpdates(): number;
  startWatch(): void;
  stopWatch(): { frames: number[]; longTasks: number };
}

// Installed by evaluate: no imports, no closures over the script's scope.
function installPageSide(): void {
  const w = window as unknown as {
    __fakeBridge: {
      emit(event: string, payload?: string): void;
      heldCount(name: string): number;
      release(name: string, reply: string): void;
    };
    __bench: PageSide;
  };
  const wallet = "7xKXtg2CW87d97TXJSDpbD5jBkheTqA83TZRuJosgAsU";
  const now = Date.now();
  const profits: number[] = [];
  let driver: ReturnType<typeof setInterval> | undefined;
  let sent = 0;
  let frames: number[] = [];
  let longTasks = 0;
  let watching = false;
  let observer: PerformanceObserver | undefined;
  const nextFrame = () => new Promise<void>((done) => requestAnimationFrame(() => setTimeout(done, 0)));
  const record = (id: number, points: number) => {
    const history = [];
    for (let i = 0; i < points; i++) {
      const profit = Math.round(Math.sin(id + i / 7) * 5e7);
      history.push({
        time_ms: now - (points - i) * 1_000,
        profit_units: profit,
        proceeds_units: 1e9 + profit,
      });
    }
    profits[id] = history.length ? history[history.length - 1]!.profit_units : 0;
    return {
      position_id: id,
      token_account: `Acct${id}`,
      wallet_pubkey: wallet,
      mint: `Mint${id}xKXtg2CW87d97TXJSDpbD5jBkheTqA83TZ`,
      tokens: 1_000_000,
      entry_quote_units: 1_000_000_000 + id * 1_000,
      current_profit_units: profits[id],
      current_proceeds_units: 1e9 + profits[id]!,
      last_update_ms: now,
      pnl_history: history,
      watched: id % 7 === 0,
      quote_asset: "SOL",
      token_name: `Token ${id}`,
      token_symbol: `TK${id}`,
      market_type: id % 2 ? "pumpfun" : "pumpswap",
      opened_at_ms: now - id * 60_000,
    };
  };
  w.__bench = {
    async answerPositions(n, points, rowSelector) {
      while (w.__fakeBridge.heldCount("get_positions") === 0) await nextFrame();
      const text = JSON.stringify({ ok: Array.from({ length: n }, (_, i) => record(i + 1, points)) });
      const start = performance.now();
      w.__fakeBridge.release("get_positions", text);
      while (!document.querySelector(rowSelector)) await nextFrame();
      return performance.now() - start;
    },
    // Updates round the positions in turn; when the page falls behind, the ones due meanwhile arrive together,
    // as a stream's queued messages do.
    startUpdates(n, perSecond) {
      const start = performance.now();
      sent = 0;
      driver = setInterval(
        () => {
          const due = Math.floor(((performance.now() - start) * perSecond) / 1000);
          for (; sent < due; sent++) {
            const id = (sent % n) + 1;
            const profit = (profits[id] ?? 0) + Math.round((Math.random() - 0.5) * 1e6);
            profits[id] = profit;
            w.__fakeBridge.emit(
              "pnl-update",
              `{"position_id":${id},"profit_units":${profit},"proceeds_units":${1e9 + profit},` +
                `"server_time_ms":${Date.now()},"token_price_quote":${1000 + (sent % 97)},"market_cap_quote":${5e9 + sent}}`,
            );
          }
        },
        Math.max(4, Math.floor(1000 / perSecond)),
      );
    },
    stopUpdates() {
      clearInterval(driver);
      return sent;
    },
    startWatch() {
      frames = [];
      longTasks = 0;
      watching = true;
      observer?.disconnect();
      observer = new PerformanceObserver((list) => {
        if (watching) longTasks += list.getEntries().length;
      });
      observer.observe({ type: "longtask" });
      let last = performance.now();
      const tick = (t: number) => {
        if (!watching) return;
        frames.push(t - last);
        last = t;
        requestAnimationFrame(tick);
      };
      requestAnimationFrame(tick);
    },
    stopWatch() {
      // Entries not yet delivered to the callback, which a busy page keeps back, count as well.
      longTasks += observer?.takeRecords().length ?? 0;
      watching = false;
      return { frames, longTasks };
    },
  };
}

// Runs one of the page side's methods in the page.
function call<K extends keyof PageSide>(
  page: Page,
  method: K,
  ...args: Parameters<PageSide[K]>
): Promise<Awaited<ReturnType<PageSide[K]>>> {
  return page.evaluate(
    ([name, given]) => {
      const side = (window as unknown as { __bench: Record<string, (...a: unknown[]) => unknown> }).__bench;
      return side[name]!(...given);
    },
    [method, args as unknown[]] as const,
  ) as Promise<Awaited<ReturnType<PageSide[K]>>>;
}

// The functions that took the most time of their own in a CPU profile, with their share of it.
interface ProfileNode {
  id: number;
  callFrame: { functionName: string; url: string; lineNumber: number };
  hitCount?: number;
}
function printProfile(title: string, profile: { nodes: ProfileNode[] }): void {
  const byName = new Map<string, number>();
  let total = 0;
  for (const node of profile.nodes) {
    const hits = node.hitCount ?? 0;
    total += hits;
    const { functionName, url, lineNumber } = node.callFrame;
    const name = `${functionName || "(anonymous)"} ${url.split("/").pop() ?? ""}:${lineNumber + 1}`;
    byName.set(name, (byName.get(name) ?? 0) + hits);
  }
  console.log(`  profile of ${title}, by own time:`);
  for (const [name, hits] of [...byName].sort((a, b) => b[1] - a[1]).slice(0, 15))
    console.log(`    ${((100 * hits) / Math.max(total, 1)).toFixed(1).padStart(5)} %  ${name}`);
}

// Where the main thread's time went in a timeline trace: each kind of work by its own time, that is without
// the work nested inside it (a script's forced layout counts as layout).
interface TraceEvent {
  name: string;
  ph: string;
  ts: number;
  dur?: number;
  pid: number;
  tid: number;
  args?: { name?: string };
}
async function startTrace(cdp: CDPSession): Promise<() => Promise<void>> {
  const events: TraceEvent[] = [];
  const onData = (data: { value: object[] }) => {
    events.push(...(data.value as TraceEvent[]));
  };
  cdp.on("Tracing.dataCollected", onData);
  await cdp.send("Tracing.start", {
    categories: "devtools.timeline,disabled-by-default-devtools.timeline,v8.execute",
    transferMode: "ReportEvents",
  });
  return async () => {
    const done = new Promise<void>((resolve) => cdp.once("Tracing.tracingComplete", () => resolve()));
    await cdp.send("Tracing.end");
    await done;
    cdp.off("Tracing.dataCollected", onData);
    const main = events.find((e) => e.name === "thread_name" && e.args?.name === "CrRendererMain");
    const complete = events
      .filter((e) => main && e.pid === main.pid && e.tid === main.tid && e.ph === "X" && e.dur)
      .sort((a, b) => a.ts - b.ts || b.dur! - a.dur!);
    const own = new Map<string, number>();
    const stack: { end: number; name: string }[] = [];
    for (const e of complete) {
      while (stack.length && stack[stack.length - 1]!.end <= e.ts) stack.pop();
      const parent = stack[stack.length - 1];
      if (parent) own.set(parent.name, (own.get(parent.name) ?? 0) - e.dur!);
      own.set(e.name, (own.get(e.name) ?? 0) + e.dur!);
      stack.push({ end: e.ts + e.dur!, name: e.name });
    }
    const total = [...own.values()].reduce((a, b) => a + b, 0);
    console.log("  main thread by kind of work:");
    for (const [name, us] of [...own].sort((a, b) => b[1] - a[1]).slice(0, 12))
      console.log(
        `    ${((100 * us) / total).toFixed(1).padStart(5)} %  ${(us / 1000).toFixed(0).padStart(7)} ms  ${name}`,
      );
  };
}

// ---- measuring -----------------------------------------------------------------------------------------------

async function metric(cdp: CDPSession, name: string): Promise<number> {
  const { metrics } = (await cdp.send("Performance.getMetrics")) as {
    metrics: { name: string; value: number }[];
  };
  return metrics.find((m) => m.name === name)?.value ?? 0;
}

const percentile = (values: number[], p: number): number => {
  if (values.length === 0) return 0;
  const sorted = [...values].sort((a, b) => a - b);
  return sorted[Math.min(sorted.length - 1, Math.floor((p / 100) * sorted.length))]!;
};

interface RoadFigures {
  busyMsPerSecond: number;
  frameP95Ms: number;
  longTasks: number;
  heapMiB: number;
  domNodes: number;
  firstRowsMs: number;
  updates: number;
}

async function liveRoad(
  browser: Browser,
  dir: string,
  kind: "app" | "minimal",
  positions: number,
  perSecond: number,
  select: boolean,
): Promise<RoadFigures> {
  const context = await browser.newContext({ viewport: VIEWPORT, locale: "en-US" });
  const page = await context.newPage();
  try {
    await serve(page, dir);
    await prepare(page, kind === "app" ? appFixtures() : { get_positions: "hold" });
    await page.goto(ORIGIN + "/");
    if (kind === "app") await unlock(page);
    await page.evaluate(installPageSide);
    const rowSelector = kind === "app" ? "[data-position-id]" : "[data-row]";
    const cdp = await context.newCDPSession(page);
    const profiling = PROFILE && kind === "app";
    if (profiling) {
      await cdp.send("Profiler.enable");
      await cdp.send("Profiler.start");
    }
    const tracing = TRACE && kind === "app";
    let stopTrace = tracing ? await startTrace(cdp) : undefined;
    const firstRowsMs = await call(page, "answerPositions", positions, HISTORY_POINTS, rowSelector);
    if (stopTrace) {
      console.log("  first rows:");
      await stopTrace();
    }
    if (profiling) {
      printProfile("the first rows", (await cdp.send("Profiler.stop")).profile as { nodes: ProfileNode[] });
    }
    // The minimal list's first row is clicked as well, so that the pointer rests over both pages alike: a page
    // under the pointer tests what lies under it after every layout.
    if (select) await page.locator(rowSelector).first().click();
    await cdp.send("Performance.enable");
    await call(page, "startUpdates", positions, perSecond);
    await page.waitForTimeout(2_000);
    await call(page, "startWatch");
    if (profiling) await cdp.send("Profiler.start");
    if (tracing) stopTrace = await startTrace(cdp);
    const busyBefore = await metric(cdp, "TaskDuration");
    const started = Date.now();
    await page.waitForTimeout(WINDOW_SECONDS * 1000);
    const busyAfter = await metric(cdp, "TaskDuration");
    const elapsed = (Date.now() - started) / 1000;
    const watched = await call(page, "stopWatch");
    if (stopTrace) {
      console.log("  live updates:");
      await stopTrace();
    }
    if (profiling) {
      printProfile("the live updates", (await cdp.send("Profiler.stop")).profile as { nodes: ProfileNode[] });
    }
    const updates = await call(page, "stopUpdates");
    await page.waitForTimeout(300);
    await cdp.send("HeapProfiler.collectGarbage");
    const heap = await metric(cdp, "JSHeapUsedSize");
    const domNodes = await page.evaluate(() => document.getElementsByTagName("*").length);
    return {
      busyMsPerSecond: ((busyAfter - busyBefore) * 1000) / elapsed,
      frameP95Ms: percentile(watched.frames, 95),
      longTasks: watched.longTasks,
      heapMiB: heap / (1024 * 1024),
      domNodes,
      firstRowsMs,
      updates,
    };
  } finally {
    await context.close();
  }
}

function activityLog(entries: number): unknown[] {
  const start = Date.parse("2026-01-01T00:00:00Z");
  return Array.from({ length: entries }, (_, i) => {
    const id = Math.floor(i / 2) + 1;
    const sell = i % 2 === 1;
    return {
      id: i,
      timestamp: start + i * 30_000,
      type: sell ? "sell" : "buy",
      positionId: id,
      mint: `Mint${id}xKXtg2CW87d97TXJSDpbD5jBkheTqA83TZ`,
      tokenSymbol: `TK${id}`,
      entryQuoteUnits: 1_000_000_000,
      ...(sell ? { profitUnits: (id % 5) * 10_000_000 - 20_000_000, reason: "take_profit" } : {}),
      marketType: "pumpswap",
      walletPubkey: WALLET,
      quoteAsset: "SOL",
      tokens: 1_000_000,
    };
  });
}

async function activityRoad(browser: Browser, dir: string, entries: number) {
  const context = await browser.newContext({ viewport: VIEWPORT, locale: "en-US" });
  const page = await context.newPage();
  try {
    await serve(page, dir);
    await prepare(page, appFixtures({ get_positions: ok([]), load_activity_log: ok(activityLog(entries)) }));
    await page.goto(ORIGIN + "/");
    await unlock(page);
    const timeTo = (click: string, ready: string) =>
      page.evaluate(
        async ([c, r]) => {
          const nextFrame = () =>
            new Promise<void>((done) => requestAnimationFrame(() => setTimeout(done, 0)));
          const start = performance.now();
          (document.querySelector(c!) as HTMLElement).click();
          while (!document.querySelector(r!)) await nextFrame();
          await nextFrame();
          return performance.now() - start;
        },
        [click, ready],
      );
    const openMs = await timeTo('[data-view="activity"]', "[data-activity-type]");
    const sellsMs = await timeTo('[data-filter="sell"]', '[data-filter="sell"][aria-pressed="true"]');
    const domNodes = await page.evaluate(() => document.getElementsByTagName("*").length);
    return { openMs, sellsMs, domNodes };
  } finally {
    await context.close();
  }
}

// ---- report --------------------------------------------------------------------------------------------------

const verdict = (ratio: number) => (ratio <= 1 ? "ok" : "OVER");
const fmt = (value: number, digits = 0) => value.toFixed(digits);

const median = (values: number[]): number => percentile(values, 50);

// The rounds' windows of one page as one: the median busy time and first rows, the worst frame time, the long
// tasks and updates of all windows, the heap and DOM of the last.
function combined(windows: RoadFigures[]): RoadFigures {
  const last = windows[windows.length - 1]!;
  return {
    busyMsPerSecond: median(windows.map((w) => w.busyMsPerSecond)),
    frameP95Ms: Math.max(...windows.map((w) => w.frameP95Ms)),
    longTasks: windows.reduce((sum, w) => sum + w.longTasks, 0),
    heapMiB: last.heapMiB,
    domNodes: last.domNodes,
    firstRowsMs: median(windows.map((w) => w.firstRowsMs)),
    updates: windows.reduce((sum, w) => sum + w.updates, 0),
  };
}

function report(title: string, appWindows: RoadFigures[], minimalWindows: RoadFigures[]): void {
  const app = combined(appWindows);
  const minimal = combined(minimalWindows);
  const ratios = appWindows.map((w, i) => w.busyMsPerSecond / minimalWindows[i]!.busyMsPerSecond);
  const busyRatio = median(ratios);
  const lines = [
    `== ${title}`,
    `  updates sent        app ${app.updates}, minimal ${minimal.updates}`,
    `  main thread busy    app ${fmt(app.busyMsPerSecond)} ms/s, minimal ${fmt(minimal.busyMsPerSecond)} ms/s: ` +
      `${fmt(busyRatio, 2)}x the minimal list (goal ${GOALS.busyRatio}x), ` +
      `${fmt(busyRatio / GOALS.busyRatio, 2)} of the goal ${verdict(busyRatio / GOALS.busyRatio)}; ` +
      `rounds ${ratios.map((r) => fmt(r, 2)).join(" ")}`,
    `  frame time p95      app ${fmt(app.frameP95Ms, 1)} ms, minimal ${fmt(minimal.frameP95Ms, 1)} ms (worst window): ` +
      `${fmt(app.frameP95Ms / GOALS.frameP95Ms, 2)} of the goal ${GOALS.frameP95Ms} ms ${verdict(app.frameP95Ms / GOALS.frameP95Ms)}`,
    `  long tasks          app ${app.longTasks}, minimal ${minimal.longTasks} in ${appWindows.length} x ${WINDOW_SECONDS} s`,
    `  heap after GC       app ${fmt(app.heapMiB, 1)} MiB, minimal ${fmt(minimal.heapMiB, 1)} MiB: ` +
      `${fmt(app.heapMiB / minimal.heapMiB, 2)}x`,
    `  DOM elements        app ${app.domNodes}, minimal ${minimal.domNodes}: ${fmt(app.domNodes / minimal.domNodes, 2)}x`,
    `  first rows          app ${fmt(app.firstRowsMs)} ms, minimal ${fmt(minimal.firstRowsMs)} ms after the answer: ` +
      `${fmt(app.firstRowsMs / GOALS.firstRowsMs, 2)} of the goal ${GOALS.firstRowsMs} ms ${verdict(app.firstRowsMs / GOALS.firstRowsMs)}`,
  ];
  console.log(lines.join("\n"));
}

const ROADS: { positions: number; perSecond: number; select: boolean }[] = [
  { positions: 20, perSecond: 50, select: false },
  { positions: 20, perSecond: 50, select: true },
  { positions: 2_000, perSecond: 50, select: false },
  { positions: 2_000, perSecond: 5, select: false },
];

async function main(): Promise<void> {
  const work = mkdtempSync(join(tmpdir(), "qx-page-bench-"));
  const browser = await launchChromium();
  try {
    const pages = await buildPages(work);
    console.log(
      `${ROUNDS} rounds of a ${WINDOW_SECONDS} s window per page and road, ${HISTORY_POINTS} history points per position`,
    );
    if (ONLY !== "activity") {
      const roads = ROADS.filter((r) => !POSITIONS || r.positions === Number(POSITIONS))
        .map((r) => (RATE ? { ...r, perSecond: Number(RATE) } : r))
        .filter((r, i, all) => all.findIndex((o) => JSON.stringify(o) === JSON.stringify(r)) === i);
      for (const road of roads) {
        const app: RoadFigures[] = [];
        const minimal: RoadFigures[] = [];
        const run = (kind: "app" | "minimal") =>
          liveRoad(browser, pages[kind], kind, road.positions, road.perSecond, road.select);
        for (let round = 0; round < ROUNDS; round++) {
          if (round % 2 === 0) {
            app.push(await run("app"));
            minimal.push(await run("minimal"));
          } else {
            minimal.push(await run("minimal"));
            app.push(await run("app"));
          }
        }
        const shown = road.select ? ", one selected (detail and chart)" : "";
        report(`dashboard, ${road.positions} positions, ${road.perSecond} updates/s${shown}`, app, minimal);
      }
    }
    if (ONLY !== "dashboard") {
      console.log(
        `== activity view, "Sells" filter (goal within ${GOALS.activityOpenMs} ms, flat past one screen)`,
      );
      let first: number | undefined;
      for (const entries of [100, 1_000, 3_000, 10_000]) {
        const { openMs, sellsMs, domNodes } = await activityRoad(browser, pages.app, entries);
        const tooSlow = openMs + sellsMs > ACTIVITY_GIVE_UP_MS;
        first ??= openMs + sellsMs;
        const worst = Math.max(openMs, sellsMs);
        const flat = (openMs + sellsMs) / first;
        console.log(
          `  ${String(entries).padStart(6)} entries: open ${fmt(openMs)} ms, Sells ${fmt(sellsMs)} ms ` +
            `(${fmt(worst / GOALS.activityOpenMs, 2)} of the goal ${verdict(worst / GOALS.activityOpenMs)}), ` +
            `${domNodes} DOM elements, ${fmt(flat, 2)}x the 100-entry time ` +
            `(${fmt(flat / GOALS.flatRatio, 2)} of the goal ${GOALS.flatRatio}x ${verdict(flat / GOALS.flatRatio)})`,
        );
        if (tooSlow) {
          console.log(`  longer logs left out: this one took more than ${ACTIVITY_GIVE_UP_MS / 1000} s`);
          break;
        }
      }
    }
  } finally {
    await browser.close();
    rmSync(work, { recursive: true, force: true });
  }
}

main().catch((error: unknown) => {
  console.error(error instanceof Error ? (error.stack ?? error.message) : error);
  process.exit(1);
});
