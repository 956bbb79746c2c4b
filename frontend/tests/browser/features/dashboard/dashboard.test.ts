import type { Browser } from "playwright-core";
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import type { PositionInfo } from "../../../../src/bridge/contract";
import ar from "../../../../src/i18n/locales/ar.json";
import { ONBOARDED_STORAGE } from "../../../support/fixtures";
import { WALLET, dashboardFixtures, mintOf, picture, position } from "../../../support/positions";
import {
  PRICE_API_ORIGIN,
  launchBrowser,
  misdirectedBlocks,
  openApp,
  type AppPage,
  type OpenOptions,
} from "../../harness";

let browser: Browser;
beforeAll(async () => {
  browser = await launchBrowser();
});
afterAll(async () => {
  await browser?.close();
});

const STREAM_EVENTS = [
  "position-opened",
  "position-closed",
  "pnl-update",
  "exit-signal",
  "stream-disconnected",
  "stream-status",
  "stream-error",
  "exit-signal-failed",
];

const history = (...profits: number[]) =>
  profits.map((profit_units, i) => ({
    time_ms: 1_000 * i,
    profit_units,
    proceeds_units: 1e9 + profit_units,
  }));

function positions(openedAt: number): PositionInfo[] {
  return [
    position(11, {
      token_name: "Dog Wif Hat",
      token_symbol: "WIF",
      market_type: "pumpswap",
      current_profit_units: 100_000_000,
      current_proceeds_units: 1_100_000_000,
      pnl_history: history(0, 50_000_000, 100_000_000),
      opened_at_ms: openedAt - 90_000,
    }),
    position(12, {
      token_name: "Popcat",
      token_symbol: "POPCAT",
      market_type: "raydiumlaunchpad",
      launch_platform: "bonk_fun",
      entry_quote_units: 2_000_000_000,
      current_profit_units: -200_000_000,
      current_proceeds_units: 1_800_000_000,
      pnl_history: history(0, -100_000_000, -200_000_000),
      opened_at_ms: openedAt - 3_700_000,
      watched: true,
    }),
  ];
}

const fixturesAt = (openedAt: number, config = {}) => dashboardFixtures(positions(openedAt), config);

async function unlock(app: AppPage) {
  const field = app.page.locator('input[type="password"]');
  await field.fill("correct horse");
  await field.press("Enter");
  await app.page.waitForSelector('[data-screen="dashboard"][data-connected="true"]');
}

// A picture for every mint the tests use.
const TOKEN_IMAGES = {
  [mintOf(11)]: picture("#b45309", "W"),
  [mintOf(12)]: picture("#7c3aed", "P"),
  [mintOf(13)]: picture("#ea580c", "B"),
};

async function openDashboard(options: OpenOptions & { openedAt?: number; config?: object } = {}) {
  const openedAt = options.openedAt ?? Date.now();
  const app = await openApp(browser, {
    storage: ONBOARDED_STORAGE,
    tokenImages: TOKEN_IMAGES,
    ...options,
    fixtures: { ...fixturesAt(openedAt, options.config), ...options.fixtures },
  });
  await unlock(app);
  return app;
}

const count = async (app: AppPage, name: string) => (await app.argsOf(name)).length;
const rowIds = (app: AppPage) =>
  app.page.$$eval("[data-position-id]", (rows) => rows.map((r) => (r as HTMLElement).dataset.positionId));
const toast = (app: AppPage, text: string) =>
  app.page.locator('[role="status"][data-toast-type]', { hasText: text }).first().waitFor();
const emit = (app: AppPage, event: string, payload?: unknown) =>
  app.emit(event, payload === undefined ? undefined : JSON.stringify(payload));

describe("the dashboard on the live stream", () => {
  it("lists the positions after connecting and follows the pushed events", async () => {
    const app = await openDashboard({ price: { status: 200, body: { solana: { usd: 150 } } } });
    try {
      const { page } = app;
      await page.locator("[data-position-id]").nth(1).waitFor();
      // Newest first: WIF opened 90 s ago, POPCAT an hour ago.
      expect(await rowIds(app)).toEqual(["11", "12"]);
      const wif = page.locator('[data-position-id="11"]');
      expect(await wif.innerText()).toMatch(
        /Dog Wif Hat[\s\S]*\$WIF[\s\S]*1m[\s\S]*\+0\.1000[\s\S]*\+10\.0%/,
      );
      expect(await page.locator('[data-position-id="12"] [data-watched]').count()).toBe(1);
      expect(await page.locator('[data-position-id="12"] [data-platform-icon="/bonk.svg"]').count()).toBe(1);

      // Every stream handler was confirmed before the first connection was asked for.
      const calls = await app.calls();
      const connectAt = calls.findIndex((c) => c.name === "connect_stream");
      const listened = calls
        .slice(0, connectAt)
        .filter((c) => c.name === "plugin:event|listen")
        .map((c) => JSON.parse(c.args).event);
      expect(listened).toEqual(expect.arrayContaining(STREAM_EVENTS));
      expect(await app.argsOf("get_sol_balance")).toEqual([{ pubkey: WALLET }]);

      // The sidebar: 2.5 SOL at $150, asked in dollars only.
      await page.locator("[data-portfolio-figure]").getByText("$375.00").waitFor();
      expect(app.prices).toEqual([`${PRICE_API_ORIGIN}/api/v3/simple/price?ids=solana&vs_currencies=usd`]);
      expect(await page.locator('[data-balance-row="SOL"]').innerText()).toContain("2.50");

      await emit(app, "position-opened", {
        position_id: 13,
        token_account: "Acct13",
        wallet_pubkey: WALLET,
        mint: mintOf(13),
        tokens: 500,
        entry_quote_units: 500_000_000,
        token_symbol: "BONK",
        market_type: "meteoradbc",
        opened_at_ms: Date.now(),
        quote_asset: "SOL",
      });
      await toast(app, "Position $BONK opened");
      await page.locator('[data-position-id="13"]').waitFor();
      expect(await rowIds(app)).toEqual(["13", "11", "12"]);

      // Ordered by P&L, an update moves POPCAT to the top and redraws its curve.
      await page.getByRole("button", { name: "P&L", exact: true }).click();
      expect(await rowIds(app)).toEqual(["11", "13", "12"]);
      const curve = page.locator('[data-position-id="12"] [data-sparkline] polyline');
      const before = await curve.getAttribute("points");
      await emit(app, "pnl-update", {
        position_id: 12,
        profit_units: 300_000_000,
        proceeds_units: 2_300_000_000,
        server_time_ms: 3_000,
      });
      await page.locator('[data-position-id="12"]').getByText("+0.3000").waitFor();
      expect(await rowIds(app)).toEqual(["12", "11", "13"]);
      expect(await curve.getAttribute("points")).not.toBe(before);
      expect(await curve.getAttribute("stroke")).toBe("var(--positive)");

      await emit(app, "exit-signal", {
        position_id: 11,
        unsigned_tx_b64: "AQAB",
        reason: "target_profit",
        profit_units: 250_000_000,
        tx_signature: "5igSig",
        quote_asset: "SOL",
        mint: "Mint11",
        position_tokens: 1_000_000,
      });
      await toast(app, "$WIF closed with +0.2500 SOL profit");
      await page.getByRole("button", { name: "View TX" }).waitFor();

      // Without a signature nothing was sold: no profit or loss is claimed, and the failure follows.
      await emit(app, "exit-signal", {
        position_id: 12,
        unsigned_tx_b64: "AQAB",
        reason: "stop_loss",
        profit_units: -5_000_000,
        quote_asset: "SOL",
        mint: "Mint12",
        position_tokens: 1_000_000,
      });
      await toast(app, "Exit signalled for $POPCAT, nothing was submitted");
      await emit(app, "exit-signal-failed", {
        position_id: 12,
        reason: "stop_loss",
        error: "Transaction could not be signed or submitted",
      });
      await toast(app, "Exit failed for POPCAT: stop_loss");
      const shown = await page.locator("[data-toast-type]").allInnerTexts();
      expect(shown.join("\n")).not.toMatch(/POPCAT closed/);
      expect(await app.argsOf("log_error")).toContainEqual({
        source: "stream",
        message: "Exit failed for position 12: stop_loss — Transaction could not be signed or submitted",
      });
      // The exit signals leave the store alone.
      expect(await rowIds(app)).toEqual(["12", "11", "13"]);

      await page.locator('[data-position-id="11"]').click();
      await page.locator('[data-detail-pane] [data-position-detail="11"]').waitFor();
      await app.settle();
      await app.screenshot("dashboard-positions-light");
      await emit(app, "position-closed", {
        position_id: 11,
        reason: "target_profit",
        mint: "Mint11",
        wallet_pubkey: WALLET,
      });
      await page.locator('[data-position-id="11"]').waitFor({ state: "detached" });
      await page.locator("[data-detail-pane] [data-position-detail]").waitFor({ state: "detached" });
      expect(await rowIds(app)).toEqual(["12", "13"]);
      await emit(app, "position-closed", { position_id: 0, reason: "x", mint: "m", wallet_pubkey: WALLET });
      expect(await rowIds(app)).toEqual(["12", "13"]);
      expect(app.errors).toEqual([]);
    } finally {
      await app.close();
    }
  });

  it("shows both banners, reconnects once, pauses from the tray and answers the Ctrl shortcuts", async () => {
    const app = await openDashboard({
      clock: true,
      openedAt: new Date("2026-01-01T00:00:00Z").getTime(),
      price: { status: 503, body: { error: "unavailable" } },
    });
    try {
      const { page } = app;
      await page.locator("[data-position-id]").nth(1).waitFor();
      // From here on the page's time moves only when the test moves it.
      await page.clock.pauseAt(new Date("2026-01-01T01:00:00Z"));
      expect(await count(app, "connect_stream")).toBe(1);
      // A refused price keeps the placeholder.
      await page.waitForFunction(() => document.querySelector("[data-figure-placeholder]") !== null);
      expect(app.prices.length).toBeGreaterThanOrEqual(1);
      expect(await page.locator("[data-portfolio-figure]").count()).toBe(0);

      await emit(app, "stream-error", { code: "idle_flat_disconnect", message: "idle" });
      const idle = page.locator('[data-banner="idle"]');
      await idle.getByText("Session disconnected due to inactivity.").waitFor();
      await page.waitForSelector('[data-screen="dashboard"][data-connected="false"]');
      await app.screenshot("dashboard-idle-banner-light");
      await emit(app, "stream-status", "connected");
      await page.waitForSelector('[data-screen="dashboard"][data-connected="true"]');
      expect(await idle.count()).toBe(1);
      await idle.getByRole("button", { name: "Reconnect" }).click();
      await idle.waitFor({ state: "detached" });
      expect(await count(app, "connect_stream")).toBe(2);
      expect(await count(app, "get_positions")).toBe(2);

      await emit(app, "stream-disconnected");
      const banner = page.locator('[data-banner="error"]');
      await banner.getByText("Stream disconnected. Reconnecting...").waitFor();
      await app.screenshot("dashboard-reconnecting-light");
      await page.clock.runFor(2_999);
      expect(await count(app, "connect_stream")).toBe(2);
      await page.clock.runFor(1);
      await banner.waitFor({ state: "detached" });
      expect(await count(app, "connect_stream")).toBe(3);
      // The reconnect goes straight to the stream: the positions are not loaded again.
      expect(await count(app, "get_positions")).toBe(2);
      await page.clock.runFor(10_000);
      expect(await count(app, "connect_stream")).toBe(3);

      await emit(app, "tray-pause-toggle");
      await page.waitForSelector('[data-screen="dashboard"][data-paused="true"][data-connected="false"]');
      expect(await count(app, "disconnect_stream")).toBe(1);
      expect(await rowIds(app)).toEqual(["11", "12"]);
      await emit(app, "tray-pause-toggle");
      await page.waitForSelector('[data-screen="dashboard"][data-paused="false"][data-connected="true"]');
      expect(await count(app, "connect_stream")).toBe(4);
      expect(await count(app, "get_positions")).toBe(2);

      await page.evaluate(() => ((window as unknown as { __kept: number }).__kept = 7));
      await page.keyboard.press("Control+r");
      await page.waitForFunction(
        () =>
          (window as unknown as { __fakeBridge: { calls: { name: string }[] } }).__fakeBridge.calls.filter(
            (c) => c.name === "get_positions",
          ).length === 3,
      );
      expect(await count(app, "connect_stream")).toBe(5);
      expect(await page.evaluate(() => (window as unknown as { __kept: number }).__kept)).toBe(7);

      await page.keyboard.press("Control+,");
      await page.waitForSelector('[data-screen="dashboard"][data-active-view="settings"]');
      await page.locator('[data-settings-card="about"]').waitFor();
      await emit(app, "tray-navigate", "settings");
      await page.locator('[data-view="active"]').click();
      await page.waitForSelector('[data-screen="dashboard"][data-active-view="active"]');
      await page.keyboard.press("Meta+,");
      await page.waitForSelector('[data-screen="dashboard"][data-active-view="settings"]');

      // The search box: blanks keep the view, text shows the results in its place, Escape leaves them.
      await page.locator('[data-view="active"]').click();
      const search = page.getByRole("textbox", { name: "Search" });
      await search.fill("   ");
      await page.getByRole("button", { name: "Clear search" }).waitFor();
      expect(await page.locator("[data-list-pane]").count()).toBe(1);
      await search.fill("bonk");
      await page.locator("[data-search-results]").waitFor();
      expect(await page.locator("[data-list-pane]").count()).toBe(0);
      await page.keyboard.press("Escape");
      await page.locator("[data-list-pane]").waitFor();
      expect(await search.inputValue()).toBe("");
      expect(await page.locator("[data-search-results]").count()).toBe(0);

      await page.keyboard.press("Control+l");
      await page.waitForSelector('[data-screen="unlock"]');
      expect(await count(app, "lock_wallet")).toBe(1);
    } finally {
      await app.close();
    }
  });

  it("keeps the sidebar's form and the split across a reload", async () => {
    const app = await openDashboard({
      colorScheme: "dark",
      price: { status: 200, body: { solana: { usd: 150 } } },
    });
    try {
      const { page } = app;
      const sidebarWidth = () =>
        page.locator("[data-sidebar]").evaluate((e) => e.getBoundingClientRect().width);
      const stored = (key: string) => page.evaluate((k) => localStorage.getItem(k), key);
      await page.locator("[data-position-id]").nth(1).waitFor();
      await app.settle();
      expect(await sidebarWidth()).toBe(240);

      const handle = await page.locator("[data-sidebar-handle]").boundingBox();
      const x = handle!.x + handle!.width / 2;
      const y = handle!.y + handle!.height / 2;
      // A press without a move stores nothing.
      await page.mouse.move(x, y);
      await page.mouse.down();
      await page.mouse.up();
      expect(await stored("sidebar-mode")).toBeNull();
      await page.mouse.down();
      await page.mouse.move(x - 80, y);
      expect(await sidebarWidth()).toBe(160);
      expect(await page.locator("[data-sidebar-form]").getAttribute("data-sidebar-form")).toBe("full");
      await page.mouse.move(x - 300, y);
      expect(await sidebarWidth()).toBe(56);
      await page.mouse.move(x - 81, y);
      expect(await sidebarWidth()).toBe(159);
      expect(await page.locator("[data-sidebar-form]").getAttribute("data-sidebar-form")).toBe("icon");
      await page.mouse.up();
      expect(await stored("sidebar-mode")).toBe("icon");
      await app.settle();
      expect(await sidebarWidth()).toBe(56);

      await page.locator('[data-position-id="12"]').click();
      expect(await page.locator("[data-active-split]").getAttribute("data-active-split")).toBe("55");
      const row = (await page.locator("[data-active-split]").boundingBox())!;
      const divider = (await page.locator("[data-split-divider]").boundingBox())!;
      await page.mouse.move(divider.x + 3, divider.y + 50);
      await page.mouse.down();
      await page.mouse.move(row.x + row.width * 0.4, divider.y + 50);
      await page.mouse.move(row.x + row.width * 0.1, divider.y + 50);
      expect(await page.locator("[data-active-split]").getAttribute("data-active-split")).toBe("30");
      await page.mouse.move(row.x + row.width * 0.4, divider.y + 50);
      await page.mouse.up();
      const split = await stored("active-split");
      expect(Number(split)).toBeCloseTo(40, 0);

      await page.reload();
      await unlock(app);
      await page.locator("[data-position-id]").nth(1).waitFor();
      await app.settle();
      expect(await sidebarWidth()).toBe(56);
      expect(await page.locator("[data-sidebar-form]").getAttribute("data-sidebar-form")).toBe("icon");
      await app.screenshot("dashboard-icon-sidebar-dark");
      await page.locator('[data-position-id="12"]').click();
      expect(await page.locator("[data-active-split]").getAttribute("data-active-split")).toBe(split);

      // Back to the full form, dragged past its widest.
      const again = (await page.locator("[data-sidebar-handle]").boundingBox())!;
      await page.mouse.move(again.x + 3, again.y + 100);
      await page.mouse.down();
      await page.mouse.move(again.x + 400, again.y + 100);
      expect(await sidebarWidth()).toBe(240);
      await page.mouse.up();
      expect(await stored("sidebar-mode")).toBe("full");
      await page.locator("[data-portfolio-figure]").getByText("$375.00").waitFor();
      await app.settle();
      await app.screenshot("dashboard-positions-dark");
    } finally {
      await app.close();
    }
  });

  it("reads right to left in Arabic, with the figure in the chosen currency", async () => {
    const app = await openDashboard({
      locale: "ar-EG",
      config: { currency: "eur", show_usd1: true },
      price: { status: 200, body: { solana: { usd: 150, eur: 140 } } },
    });
    try {
      const { page } = app;
      await page.locator("[data-position-id]").nth(1).waitFor();
      await page.locator("[data-portfolio-figure]").getByText("€350.00").waitFor();
      expect(app.prices).toEqual([
        `${PRICE_API_ORIGIN}/api/v3/simple/price?ids=solana&vs_currencies=usd,eur`,
      ]);
      expect(await page.evaluate(() => document.documentElement.dir)).toBe("rtl");
      await page.getByText(ar.sidebar.portfolioBalance).waitFor();
      await page.locator('[data-balance-row="USD1"]').getByText("0.00").waitFor();
      const sidebar = (await page.locator("[data-sidebar]").boundingBox())!;
      const inset = (await page.locator("[data-sidebar-inset]").boundingBox())!;
      expect(sidebar.x).toBeGreaterThan(inset.x);
      await page.locator('[data-position-id="11"]').click();
      await page.locator('[data-detail-pane] [data-position-detail="11"]').waitFor();
      await page.locator("[data-detail-pane]").getByText(ar.positionDetail.buyMore).waitFor();
      await app.settle();
      // Names, tickers, figures and the backend's texts run left to right inside the right-to-left page.
      expect(await misdirectedBlocks(page)).toEqual([]);
      await app.screenshot("dashboard-positions-ar-light");
    } finally {
      await app.close();
    }
  });
});
