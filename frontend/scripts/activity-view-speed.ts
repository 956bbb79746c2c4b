// How long the built page takes to open the activity view, and to show its "Sells" filter, with a stored log of
// many entries, in Debian's Chromium with the fake bridge of the browser tests; also the DOM nodes and the
// script heap once the view is open. Run by hand, on two cores, against a built export:
//
//     cd frontend && taskset -c 6,7 npx vite-node scripts/activity-view-speed.ts -- [--dist DIR] [--runs N] 100 1000
//
// Each figure is the median of the runs (3 unless told), from the click to the second frame after the rows are
// in the page. Nothing is checked: the figures are printed, one line per count.
import { existsSync } from "node:fs";
import { join, resolve } from "node:path";
import type { Browser, Page } from "playwright-core";
import { launchChromium } from "../tests/support/chromium";
import { defaultFixtures, ok } from "../tests/support/fixtures";
import { WALLET, dashboardFixtures } from "../tests/support/positions";
import { ORIGIN, prepare, serve, unlock } from "./benchPage";

function options(argv: string[]) {
  let dist = resolve(process.cwd(), "dist");
  let runs = 3;
  let profile = false;
  const counts: number[] = [];
  for (let i = 0; i < argv.length; i++) {
    if (argv[i] === "--") continue;
    if (argv[i] === "--dist") dist = resolve(argv[++i]!);
    else if (argv[i] === "--runs") runs = Number(argv[++i]);
    else if (argv[i] === "--profile") profile = true;
    else counts.push(Number(argv[i]));
  }
  return { dist, runs, profile, counts: counts.length > 0 ? counts : [100, 1_000, 3_000, 10_000] };
}

// A log as a busy user's: buys, sells with profits and losses, exit signals and sends, a minute apart.
function storedLog(count: number): object[] {
  const start = Date.parse("2025-06-01T00:00:00Z");
  const reasons = ["target_profit", "stop_loss", "trailing_stop", "deadline"];
  return Array.from({ length: count }, (_, id) => {
    const kind = id % 7;
    const mint = `Mint${String(id % 97).padStart(3, "0")}xKXtg2CW87d97TXJSDpbD5jBkhe`;
    const common = {
      id,
      timestamp: start + id * 60_000,
      positionId: 1_000 + Math.floor(id / 3),
      mint,
      tokenSymbol: `T${id % 97}`,
      entryQuoteUnits: 100_000_000 + (id % 13) * 10_000_000,
      marketType: id % 2 ? "pumpswap" : "pump",
      walletPubkey: WALLET,
    };
    if (kind === 6) {
      return {
        ...common,
        type: "send",
        positionId: 0,
        entryQuoteUnits: 0,
        transferAmount: "0.25",
        txSignature: `Send${id}Signature111111111111111111111111`,
      };
    }
    if (kind % 3 === 0) return { ...common, type: "buy", tokens: 1_000_000 + id };
    return {
      ...common,
      type: kind % 3 === 1 ? "sell" : "exit_signal",
      profitUnits: (id % 5) * 7_000_000 - 12_000_000,
      reason: reasons[id % reasons.length],
      txSignature: `Exit${id}Signature111111111111111111111111`,
    };
  });
}

async function openDashboard(browser: Browser, dist: string, count: number): Promise<Page> {
  const context = await browser.newContext({ locale: "en-US", viewport: { width: 1100, height: 700 } });
  const page = await context.newPage();
  await serve(page, dist);
  const fixtures = {
    ...defaultFixtures(),
    ...dashboardFixtures(),
    load_activity_log: ok(storedLog(count)),
    fetch_history: ok({ trades: [] }),
    save_activity_log: ok(null),
  };
  await prepare(page, fixtures);
  await page.goto(ORIGIN + "/");
  await unlock(page);
  return page;
}

// Clicks the element and waits in the page until the check holds, then for two frames: the time of a user's
// click until the result is painted.
function timedClick(page: Page, selector: string, done: string): Promise<number> {
  return page.evaluate(
    async ([target, check]) => {
      const holds = new Function(`return (${check});`) as () => boolean;
      const start = performance.now();
      (document.querySelector(target) as HTMLElement).click();
      while (!holds()) await new Promise((r) => setTimeout(r, 0));
      await new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r)));
      return performance.now() - start;
    },
    [selector, done] as const,
  );
}

const median = (values: number[]) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)]!;

// The functions that took the most time of their own, as "milliseconds name (file:line)".
function heaviest(profile: {
  nodes: { id: number; callFrame: { functionName: string; url: string; lineNumber: number } }[];
  samples: number[];
  timeDeltas: number[];
}): string[] {
  const byNode = new Map(profile.nodes.map((n) => [n.id, n.callFrame]));
  const self = new Map<string, number>();
  profile.samples.forEach((id, i) => {
    const frame = byNode.get(id)!;
    const name = `${frame.functionName || "(anonymous)"} (${frame.url.split("/").pop()}:${frame.lineNumber})`;
    self.set(name, (self.get(name) ?? 0) + (profile.timeDeltas[i] ?? 0) / 1000);
  });
  return [...self.entries()]
    .sort((a, b) => b[1] - a[1])
    .slice(0, 12)
    .map(([name, ms]) => `${ms.toFixed(0).padStart(7)} ms ${name}`);
}

async function measure(browser: Browser, dist: string, count: number, profile = false) {
  const page = await openDashboard(browser, dist, count);
  const profiler = await page.context().newCDPSession(page);
  if (profile) {
    await profiler.send("Profiler.enable");
    await profiler.send("Profiler.start");
  }
  const open = await timedClick(
    page,
    '[data-view="activity"]',
    `document.querySelector('[data-activity-type]') !== null`,
  );
  const sells = await timedClick(
    page,
    '[data-filter="sell"]',
    `document.querySelector('[data-filter="sell"][aria-pressed="true"]') !== null && ` +
      `document.querySelector('[data-activity-type]:not([data-activity-type="sell"])') === null`,
  );
  if (profile) {
    const { profile: taken } = await profiler.send("Profiler.stop");
    console.log(
      `opening and the Sells filter with ${count} entries:\n` +
        heaviest(taken as Parameters<typeof heaviest>[0]).join("\n"),
    );
  }
  await timedClick(
    page,
    '[data-filter="all"]',
    `document.querySelector('[data-filter="all"][aria-pressed="true"]') !== null`,
  );
  const session = await page.context().newCDPSession(page);
  await session.send("Performance.enable");
  await session.send("HeapProfiler.collectGarbage");
  const { metrics } = await session.send("Performance.getMetrics");
  const metric = (name: string) => metrics.find((m) => m.name === name)?.value ?? NaN;
  const figures = { open, sells, nodes: metric("Nodes"), heap: metric("JSHeapUsedSize") / 2 ** 20 };
  await page.context().close();
  return figures;
}

async function main() {
  const { dist, runs, profile, counts } = options(process.argv.slice(2));
  if (!existsSync(join(dist, "index.html"))) throw new Error(`No built page in ${dist}`);
  const browser = await launchChromium();
  try {
    console.log(`dist ${dist}, ${runs} run(s) each`);
    for (const count of counts) {
      const all: Awaited<ReturnType<typeof measure>>[] = [];
      for (let run = 0; run < runs; run++) all.push(await measure(browser, dist, count, profile));
      const m = (key: "open" | "sells" | "nodes" | "heap") => median(all.map((f) => f[key]));
      console.log(
        `${String(count).padStart(6)} entries: open ${(m("open") / 1000).toFixed(3)} s, ` +
          `Sells ${(m("sells") / 1000).toFixed(3)} s, ${Math.round(m("nodes"))} DOM nodes, ` +
          `${m("heap").toFixed(1)} MiB heap`,
      );
    }
  } finally {
    await browser.close();
  }
}

await main();
