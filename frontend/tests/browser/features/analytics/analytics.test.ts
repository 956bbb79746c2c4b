import type { Browser } from "playwright-core";
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import type { AchievementItem, AnalyticsStats, PeriodStats } from "../../../../src/bridge/contract";
import { ok, refuse } from "../../../support/fixtures";
import { openDashboardView, toastWith } from "../../dashboardApp";
import { launchBrowser, misdirectedBlocks, type AppPage } from "../../harness";

let browser: Browser;
beforeAll(async () => {
  browser = await launchBrowser();
});
afterAll(async () => {
  await browser?.close();
});

const EMPTY: PeriodStats = {
  total_trades: 0,
  winning_trades: 0,
  losing_trades: 0,
  open_trades: 0,
  total_profit_units: 0,
  total_volume_units: 0,
  best_trade_profit_units: null,
  worst_trade_profit_units: null,
  avg_profit_units: null,
  avg_hold_time_seconds: null,
  exit_reason_counts: {},
  daily_pnl: [],
};

const STATS: AnalyticsStats = {
  "24h": EMPTY,
  "7d": {
    ...EMPTY,
    total_trades: 6,
    winning_trades: 3,
    losing_trades: 1,
    open_trades: 2,
    total_profit_units: 1_500_000_000,
    total_volume_units: 15_000_000_000,
    best_trade_profit_units: 1_200_000_000,
    worst_trade_profit_units: -10_000_000,
    avg_profit_units: 375_000_000,
    avg_hold_time_seconds: 125,
    exit_reason_counts: { stop_loss: 1, target_profit: 2, trailing_stop: 1, manual_exit: 1 },
    daily_pnl: [
      { date: "2026-01-01", profit_units: 800_000_000, trade_count: 2 },
      { date: "2026-01-02", profit_units: -300_000_000, trade_count: 1 },
      { date: "2026-01-03", profit_units: 0, trade_count: 0 },
      { date: "2026-01-04", profit_units: 1_000_000_000, trade_count: 3 },
      { date: "2026-01-05", profit_units: -200_000_000, trade_count: 1 },
      { date: "2026-01-06", profit_units: 200_000_000, trade_count: 1 },
    ],
  },
  "30d": {
    ...EMPTY,
    total_trades: 40,
    winning_trades: 20,
    losing_trades: 20,
    total_profit_units: -150_000_000_000,
    total_volume_units: 400_000_000_000,
    avg_profit_units: -3_750_000_000,
    avg_hold_time_seconds: 3725,
    exit_reason_counts: { deadline: 0 },
    daily_pnl: [{ date: "2026-01-06", profit_units: -150_000_000_000, trade_count: 40 }],
  },
  all: {
    ...EMPTY,
    total_trades: 1,
    winning_trades: 1,
    total_profit_units: 0,
    total_volume_units: 100_000_000,
    avg_hold_time_seconds: 45,
  },
};

const figure = (app: AppPage, name: string) => app.page.locator(`[data-figure="${name}"]`).innerText();
const period = async (app: AppPage, key: string) => {
  await app.page.locator(`[data-segments="periods"] [data-segment="${key}"]`).click();
  await app.page.waitForSelector(`[data-analytics-page][data-period="${key}"]`);
};

const badge = (id: string, category: string, unlocked: boolean, rarity: string): AchievementItem => ({
  id,
  category,
  name: `The ${id}`,
  description: `Earned by ${id}`,
  rarity,
  icon: "",
  hidden: false,
  unlocked,
  ...(unlocked ? { unlocked_at: "2025-12-20T10:00:00Z" } : {}),
});
const achievements = (extra: boolean) => ({
  achievements: [
    badge("first-trade", "trades", true, "common"),
    badge("ten-trades", "trades", extra, "rare"),
    badge("hundred-trades", "trades", false, "epic"),
    badge("whale", "volume", true, "legendary"),
    badge("streak-7", "streak", false, "uncommon"),
  ],
  streak: { current: 8, longest: 12, last_trade_date: "2026-01-01" },
  summary: { total: 5, unlocked: extra ? 3 : 2 },
});

describe("the analytics page", () => {
  it("shows each period from the answer, hovers the daily chart and asks for the insights of a period", async () => {
    const app = await openDashboardView(browser, "analytics", {
      fixtures: {
        fetch_stats: ok(STATS),
        fetch_insights: ok({
          insights: [
            {
              id: "i1",
              title: "Stops are tight",
              body: "Half your stops fire in a minute.",
              severity: "high",
              suggestion: "Stop loss 8%",
            },
            { id: "i2", title: "Good exits", body: "Targets hit often.", severity: "medium" },
            { id: "i3", title: "Quiet week", body: "Few trades.", severity: "odd" },
          ],
        }),
      },
    });
    try {
      const { page } = app;
      await page.locator('[data-figure="total-pnl"]').waitFor();
      expect(await page.locator('[data-segments="periods"] [data-segment]').allInnerTexts()).toEqual([
        "24h",
        "7d",
        "30d",
        "All Time",
      ]);
      // The page opens on 30 days.
      expect(await figure(app, "total-pnl")).toContain("-150.0");
      expect(await figure(app, "win-rate")).toContain("50.0");
      expect(await figure(app, "hold-time")).toContain("1h 2m");
      expect(await figure(app, "total-trades")).toContain("Avg: -3.7500 SOL");
      // A reason counted 0 times keeps its card, with nothing in it.
      expect(await page.locator("[data-reasons-card] [data-exit-reasons]").count()).toBe(0);
      expect(await page.locator("[data-reasons-card]").count()).toBe(1);

      await period(app, "7d");
      expect(await figure(app, "total-pnl")).toMatch(/\+1\.5000\s*SOL/);
      expect(await figure(app, "total-pnl")).toContain("Volume: 15.00 SOL");
      expect(await figure(app, "win-rate")).toMatch(/75\.0\s*%/);
      expect(await figure(app, "win-rate")).toContain("3W · 1L · 2 open");
      expect(await figure(app, "hold-time")).toContain("2m 5s");
      expect(await figure(app, "hold-time")).toContain("4 closed");
      expect(await figure(app, "best")).toContain("+1.2000");
      expect(await figure(app, "worst")).toContain("-0.0100");
      expect(
        await page.$$eval("[data-exit-reasons] [data-segment]", (s) =>
          s.map((e) => (e as HTMLElement).dataset.segment),
        ),
      ).toEqual(["target_profit", "stop_loss", "trailing_stop", "manual_exit"]);
      expect(await page.locator("[data-exit-reasons]").innerText()).toContain("manual_exit");

      const chart = page.locator("[data-daily-chart]");
      const box = (await chart.boundingBox())!;
      // The fourth of six bars, at its middle.
      const plot = box.width - 4;
      const gap = Math.min(3, Math.max(1.5, (plot / 6) * 0.2));
      const bar = Math.max(3, (plot - gap * 5) / 6);
      await page.mouse.move(box.x + 2 + 3 * (bar + gap) + bar / 2, box.y + box.height / 2);
      await page.waitForSelector('[data-daily-chart][data-hovered="3"]');
      await app.screenshot("analytics-chart-hover-light");
      await page.mouse.move(box.x + box.width / 2, box.y + box.height + 40);
      await page.waitForSelector('[data-daily-chart][data-hovered=""]');
      await app.settle();
      await app.screenshot("analytics-7d-light");

      await period(app, "24h");
      expect(await figure(app, "total-pnl")).toMatch(/\+0\.0000\s*SOL/);
      expect(await figure(app, "hold-time")).toContain("—");
      await page.getByText("No trade data yet").waitFor();
      await period(app, "all");
      expect(await figure(app, "total-pnl")).toMatch(/\+0\.0000/);
      expect(await figure(app, "hold-time")).toContain("45s");
      expect(await page.locator("[data-daily-card]").count()).toBe(0);
      expect(await page.locator("[data-analytics-empty]").count()).toBe(0);

      await page.locator('[data-segments="tabs"] [data-segment="insights"]').click();
      await page.locator('[data-insight="i1"]').waitFor();
      expect(await page.locator('[data-insight="i3"]').getAttribute("data-severity")).toBe("low");
      expect(await page.locator('[data-insight="i2"] [data-suggestion]').count()).toBe(0);
      expect(await page.locator('[data-insight="i1"] [data-suggestion]').innerText()).toContain(
        "Stop loss 8%",
      );
      await period(app, "7d");
      await page.locator('[data-insight="i1"]').waitFor();
      expect(((await app.argsOf("fetch_insights")) as { period: string }[]).map((a) => a.period)).toEqual([
        "30d",
        "7d",
      ]);
      expect(await app.argsOf("fetch_stats")).toHaveLength(1);
      await app.settle();
      await app.screenshot("analytics-insights-light");
    } finally {
      await app.close();
    }
  });

  it("announces an achievement unlocked between two polls once, and shows the sections", async () => {
    const app = await openDashboardView(browser, "analytics", {
      clock: true,
      colorScheme: "dark",
      fixtures: {
        fetch_stats: ok(STATS),
        fetch_achievements: [ok(achievements(false)), ok(achievements(true))],
      },
    });
    try {
      const { page } = app;
      await page.locator('[data-figure="total-pnl"]').waitFor();
      await page.clock.pauseAt(new Date("2026-01-01T02:00:00Z"));
      await page.locator('[data-segments="tabs"] [data-segment="achievements"]').click();
      await page.locator("[data-achievements]").waitFor();
      expect(await page.locator("[data-streak-badge]").innerText()).toBe("8");
      expect(await page.locator('[data-category="trades"] [data-category-count]').innerText()).toBe("1/3");
      // Collapsed, a section shows its unlocked cards only; the wholly locked categories wait under "Hidden".
      expect(await page.locator('[data-category="trades"] [data-achievement]').count()).toBe(1);
      expect(await page.locator('[data-category="hidden"] [data-achievement]').count()).toBe(0);
      await page.locator('[data-category="hidden"] button').click();
      await page.locator('[data-category="hidden"] [data-achievement="streak-7"]').waitFor();
      expect(await page.locator("[data-toast-type]").count()).toBe(0);
      await app.settle();
      await app.screenshot("analytics-achievements-dark");

      await page.clock.runFor(30_000);
      await toastWith(app, "The ten-trades (Rare)");
      await page.locator('[data-category="trades"] [data-category-count]', { hasText: "2/3" }).waitFor();
      await page.clock.runFor(30_000);
      await page.clock.runFor(30_000);
      await page.waitForFunction(
        () =>
          (window as unknown as { __fakeBridge: { calls: { name: string }[] } }).__fakeBridge.calls.filter(
            (c) => c.name === "fetch_achievements",
          ).length >= 4,
      );
      // The one toast has run its time, and the later answers, the same as the second, raised no other.
      expect(await page.locator("[data-toast-type]").count()).toBe(0);
    } finally {
      await app.close();
    }
  });

  it("replaces the page by the error text when the statistics cannot be read, in Arabic too", async () => {
    const app = await openDashboardView(browser, "analytics", {
      locale: "ar",
      fixtures: { fetch_stats: refuse("API key not configured") },
    });
    try {
      await app.page.locator("[data-analytics-error]").getByText("API key not configured").waitFor();
      expect(await app.page.locator('[data-segments="tabs"]').count()).toBe(0);
      expect(await misdirectedBlocks(app.page)).toEqual([]);
    } finally {
      await app.close();
    }
  });

  it("draws the overview in Arabic and in Japanese", async () => {
    for (const locale of ["ar", "ja"]) {
      const app = await openDashboardView(browser, "analytics", {
        locale,
        fixtures: { fetch_stats: ok(STATS) },
      });
      try {
        await period(app, "7d");
        await app.page.locator("[data-daily-chart]").waitFor();
        expect(await misdirectedBlocks(app.page)).toEqual([]);
        await app.settle();
        await app.screenshot(`analytics-7d-${locale}-light`);
      } finally {
        await app.close();
      }
    }
  });
});
