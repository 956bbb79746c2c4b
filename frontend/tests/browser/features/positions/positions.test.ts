import type { Browser } from "playwright-core";
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { ONBOARDED_STORAGE, ok } from "../../../support/fixtures";
import { TOKEN_IMAGES, WALLET, dashboardFixtures, historyFrom, position } from "../../../support/positions";
import { launchBrowser, misdirectedBlocks, openApp, type AppPage, type OpenOptions } from "../../harness";

let browser: Browser;
beforeAll(async () => {
  browser = await launchBrowser();
});
afterAll(async () => {
  await browser?.close();
});

const START = 1_765_000_000_000;
const SIGNATURE = "5VERv8NMvzbJMEkV8xnrLkEaWRtSz9CosKDYjCJjBRnbJLgp8uirBgmQpjKhoR4tjF3ZpRzrFmBV6UjKdiSZkQUW";

const POSITIONS = [
  position(11, {
    token_name: "Dog Wif Hat",
    token_symbol: "WIF",
    market_type: "pumpswap",
    current_profit_units: 100_000_000,
    current_proceeds_units: 1_100_000_000,
    pnl_history: historyFrom(START, 0, 40_000_000, 20_000_000, 60_000_000, 80_000_000, 100_000_000),
    opened_at_ms: START,
  }),
  position(21, {
    token_name: "USD Pal",
    token_symbol: "UPAL",
    market_type: "meteoradbc",
    quote_asset: "USD1",
    entry_quote_units: 10_000_000,
    current_profit_units: 2_500_000,
    current_proceeds_units: 12_500_000,
    market_cap_quote: 2_500_000_000,
    token_price_quote: 1_500,
    tokens: 123_456_789,
    pnl_history: historyFrom(START, 0, 1_000_000, 500_000, 1_500_000, 2_000_000, 2_500_000),
    opened_at_ms: START,
  }),
];

async function openDashboard(options: OpenOptions = {}) {
  const app = await openApp(browser, {
    storage: ONBOARDED_STORAGE,
    tokenImages: TOKEN_IMAGES,
    ...options,
    fixtures: {
      ...dashboardFixtures(POSITIONS),
      partial_sell: ok({ signature: SIGNATURE }),
      buy_more: ok({ signature: SIGNATURE }),
      update_position_strategy: ok(null),
      ...options.fixtures,
    },
  });
  const field = app.page.locator('input[type="password"]');
  await field.fill("correct horse");
  await field.press("Enter");
  await app.page.waitForSelector('[data-screen="dashboard"][data-connected="true"]');
  return app;
}

const toast = (app: AppPage, text: string) =>
  app.page.locator('[role="status"][data-toast-type]', { hasText: text }).first().waitFor();
const lastArgs = async (app: AppPage, name: string) => (await app.argsOf(name)).at(-1);
const callCount = async (app: AppPage, name: string) => (await app.argsOf(name)).length;

async function select(app: AppPage, id: number) {
  await app.page.locator(`[data-position-id="${id}"]`).click();
  await app.page.locator(`[data-position-detail="${id}"] [data-chart-points]`).waitFor();
  await app.settle();
}

describe("the position detail", () => {
  it("trades a USD1 position in SOL lamports and shows its figures in USD1", async () => {
    const app = await openDashboard();
    try {
      const { page } = app;
      await select(app, 21);
      const detail = page.locator('[data-position-detail="21"]');
      expect(await detail.locator("[data-headline]").innerText()).toBe("+2.5000");
      expect(await detail.locator('[data-figure="entry"]').innerText()).toMatch(/Entry\s+10\.0000 USD1/);
      expect(await detail.locator('[data-figure="market-cap"]').innerText()).toMatch(
        /Market Cap\s+2\.5K USD1/,
      );
      expect(await detail.locator('[data-figure="price"]').innerText()).toMatch(/Price\s+0\.0015 USD1/);
      expect(await detail.locator('[data-figure="tokens"]').innerText()).toMatch(/123,456,789/);
      // Six points two seconds apart fill three 5-second buckets.
      expect(await detail.locator("[data-chart-points]").getAttribute("data-chart-points")).toBe("3");

      // Hovering the chart shows the value under the pointer in the position's asset.
      const chart = (await detail.locator("[data-pnl-chart]").boundingBox())!;
      await page.mouse.move(chart.x + chart.width - 4, chart.y + chart.height / 2);
      await expect.poll(() => detail.locator("[data-chart-value]").innerText()).toMatch(/^\+\d\.\d{4} USD1$/);
      await page.mouse.move(chart.x + chart.width / 2, chart.y - 60);
      await detail.locator("[data-chart-value]").waitFor({ state: "detached" });
      await app.screenshot("position-detail-light");

      await detail.getByRole("button", { name: "Buy More" }).click();
      expect(await detail.locator("[data-preset]").allInnerTexts()).toEqual([
        "0.1 SOL",
        "0.25 SOL",
        "0.5 SOL",
        "1 SOL",
      ]);
      await detail.locator('[data-preset="0.25"]').click();
      await toast(app, "Buy submitted");
      expect(await lastArgs(app, "buy_more")).toEqual({ positionId: 21, amountUnits: 250_000_000 });
      expect(await detail.getAttribute("data-trade-mode", { timeout: 1 }).catch(() => null)).toBeNull();
      await detail.locator('[data-trade-mode="buy"]').waitFor();
      const custom = detail.locator("[data-custom-amount]");
      await custom.fill("0.1234567891");
      await custom.press("Enter");
      await detail.locator('[data-trade-mode="none"]').waitFor();
      expect(await lastArgs(app, "buy_more")).toEqual({ positionId: 21, amountUnits: 123_456_789 });

      await detail.getByRole("button", { name: "Sell", exact: true }).click();
      await detail.locator('[data-preset="25"]').click();
      await expect.poll(() => lastArgs(app, "partial_sell")).toEqual({ positionId: 21, pct: 25 });
      await toast(app, "Sell 25% submitted");
      await custom.fill("100.5");
      await detail.locator("[data-confirm-trade]").waitFor({ state: "detached" });
      await custom.press("Enter");
      await custom.fill("33.5");
      await detail.getByRole("button", { name: "Sell 33.5%" }).click();
      await detail.locator('[data-trade-mode="none"]').waitFor();
      expect(await lastArgs(app, "partial_sell")).toEqual({ positionId: 21, pct: 34 });
      expect(await callCount(app, "partial_sell")).toBe(2);

      await page.evaluate(() =>
        (
          window as unknown as { __fakeBridge: { setFixture(n: string, r: string): void } }
        ).__fakeBridge.setFixture(
          "partial_sell",
          JSON.stringify({ err: "Sell already in progress for this position" }),
        ),
      );
      await detail.locator("[data-exit-now]").click();
      await toast(app, "Exit failed: Sell already in progress for this position");
      expect(await lastArgs(app, "partial_sell")).toEqual({ positionId: 21, pct: 100 });
      expect(await app.argsOf("log_error")).toContainEqual({
        source: "trade",
        message: "Exit position 21 failed: Sell already in progress for this position",
      });
      expect(app.errors).toEqual([]);
    } finally {
      await app.close();
    }
  });

  it("applies and resets a strategy of one position, and keeps another position's apart", async () => {
    const app = await openDashboard({ colorScheme: "dark" });
    try {
      const { page } = app;
      await select(app, 11);
      await app.screenshot("position-detail-dark");
      const button = page.locator("[data-strategy-button]");
      expect(await button.getAttribute("title")).toBe("Modify Strategy");
      await button.click();
      const dialog = page.locator("[data-strategy-dialog]");
      await dialog.getByRole("switch", { name: "Trailing Stop" }).click();
      const trailing = dialog.getByRole("spinbutton", { name: "Trailing Stop" });
      await trailing.fill("3.5");
      await trailing.blur();
      // The backdrop closes without applying; the next opening starts from the global strategy again.
      await page.mouse.click(20, 20);
      await dialog.waitFor({ state: "detached" });
      expect(await callCount(app, "update_position_strategy")).toBe(0);
      await button.click();
      expect(await dialog.getByRole("switch", { name: "Trailing Stop" }).getAttribute("aria-checked")).toBe(
        "false",
      );
      await dialog.getByRole("switch", { name: "Trailing Stop" }).click();
      await trailing.fill("3.5");
      await trailing.blur();
      await app.settle();
      await app.screenshot("position-strategy-dialog-dark");
      await dialog.locator("[data-apply-override]").click();
      await dialog.waitFor({ state: "detached" });
      expect(await lastArgs(app, "update_position_strategy")).toEqual({
        positionId: 11,
        strategy: {
          target_profit_enabled: true,
          target_profit_pct: 25,
          stop_loss_enabled: true,
          stop_loss_pct: 5,
          trailing_stop_enabled: true,
          trailing_stop_pct: 3.5,
          take_profit_levels: [],
          liquidity_guard: false,
          breakeven_trail_enabled: false,
          breakeven_trail_pct: 20,
        },
        sellOnGraduation: true,
      });
      expect(await button.getAttribute("title")).toBe("Custom Strategy");

      // Another position has no override of its own.
      await select(app, 21);
      expect(await button.getAttribute("title")).toBe("Modify Strategy");
      await select(app, 11);
      expect(await button.getAttribute("title")).toBe("Custom Strategy");

      // A refused reset keeps the override and the open dialog, and is recorded.
      await page.evaluate(() =>
        (
          window as unknown as { __fakeBridge: { setFixture(n: string, r: string[]): void } }
        ).__fakeBridge.setFixture("update_position_strategy", [
          JSON.stringify({ err: "Stream not connected" }),
          JSON.stringify({ ok: null }),
        ]),
      );
      await button.click();
      await dialog.getByText("Custom", { exact: true }).waitFor();
      expect(await dialog.getByRole("spinbutton", { name: "Trailing Stop" }).inputValue()).toBe("3.5");
      await dialog.locator("[data-reset-override]").click();
      await expect
        .poll(() => app.argsOf("log_error"))
        .toContainEqual({
          source: "trade",
          message: "Strategy reset for position 11 failed: Stream not connected",
        });
      await dialog.locator("[data-reset-override]").click();
      await dialog.waitFor({ state: "detached" });
      const reset = (await lastArgs(app, "update_position_strategy")) as {
        strategy: { trailing_stop_enabled: boolean };
      };
      expect(reset.strategy.trailing_stop_enabled).toBe(false);
      expect(await button.getAttribute("title")).toBe("Modify Strategy");
      expect(app.errors).toEqual([]);
    } finally {
      await app.close();
    }
  });
});

function tick(id: number, n: number, members: object = {}) {
  return {
    position_id: id,
    time_ms: START + n * 1_000,
    side: n % 2 === 0 ? "buy" : "sell",
    token_amount: 1_500_000_000,
    quote_amount: 123_456_789,
    price_quote: 1,
    maker: WALLET,
    tx_signature: SIGNATURE,
    ...members,
  };
}

describe("the expanded position", () => {
  it("lists the position's live trades, newest first, and exits with a busy button and a visible failure", async () => {
    for (const colorScheme of ["light", "dark"] as const) {
      const app = await openDashboard({ colorScheme });
      try {
        const { page } = app;
        await select(app, 21);
        await page.locator("[data-expand]").click();
        const view = page.locator('[data-expanded-view="21"]');
        await view.getByText("No trades yet").waitFor();
        await expect
          .poll(() =>
            page.evaluate(() =>
              (
                window as unknown as { __fakeBridge: { listenerCount(e: string): number } }
              ).__fakeBridge.listenerCount("trade-tick"),
            ),
          )
          .toBe(1);
        await app.emit("trade-tick", JSON.stringify(tick(21, 1)));
        await app.emit("trade-tick", JSON.stringify(tick(11, 2)));
        await app.emit(
          "trade-tick",
          JSON.stringify(
            tick(21, 2, { maker: null, tx_signature: null, token_amount: 999, quote_amount: 5_000 }),
          ),
        );
        await view.locator("[data-trade-row]").nth(1).waitFor();
        expect(await view.locator("[data-trade-count]").innerText()).toBe("2");
        const rows = view.locator("[data-trade-row]");
        // Newest first; a USD1 position's trade amounts are in USD1.
        expect(await rows.nth(0).locator("[data-side]").innerText()).toBe("Buy");
        expect(await rows.nth(0).locator("[data-trade-tokens]").innerText()).toBe("999");
        expect(await rows.nth(0).locator("[data-trade-amount]").innerText()).toBe("0.005000");
        expect(await rows.nth(0).innerText()).toContain("—");
        expect(await rows.nth(1).locator("[data-side]").innerText()).toBe("Sell");
        expect(await rows.nth(1).locator("[data-trade-tokens]").innerText()).toBe("1.5B");
        expect(await rows.nth(1).locator("[data-trade-amount]").innerText()).toBe("123.5");
        expect(await rows.nth(1).innerText()).toContain("7xKX..AsU");
        await view.getByText("Amount (USD1)").waitFor();
        expect(await view.locator('[data-figure="price"]').innerText()).toMatch(/0\.0015 USD1/);

        await rows.nth(1).locator("[data-trade-link]").click();
        await expect
          .poll(() => app.argsOf("plugin:opener|open_url"))
          .toContainEqual({
            url: `https://solscan.io/tx/${SIGNATURE}`,
          });
        await app.settle();
        await app.screenshot(`position-expanded-${colorScheme}`);
        if (colorScheme === "dark") {
          await page.keyboard.press("Escape");
          await view.waitFor({ state: "detached" });
          // A new opening starts with an empty list.
          await page.locator("[data-expand]").click();
          await view.getByText("No trades yet").waitFor();
          continue;
        }

        await page.evaluate(() =>
          (
            window as unknown as { __fakeBridge: { setFixture(n: string, r: string[]): void } }
          ).__fakeBridge.setFixture("partial_sell", ["never"]),
        );
        const exit = view.locator("[data-exit-now]");
        await exit.click();
        await view.getByRole("button", { name: "Executing..." }).waitFor();
        expect(await exit.isDisabled()).toBe(true);
        await page.evaluate(() =>
          (
            window as unknown as { __fakeBridge: { setFixture(n: string, r: string): void } }
          ).__fakeBridge.setFixture("partial_sell", JSON.stringify({ err: "Position not found" })),
        );
        // A trade still under way when the view closes leaves nothing behind in a new opening.
        await page.keyboard.press("Escape");
        await view.waitFor({ state: "detached" });
        await page.locator("[data-expand]").click();
        await view.locator("[data-exit-now]").click();
        await toast(app, "Exit failed: Position not found");
        expect(await view.locator("[data-exit-now]").isEnabled()).toBe(true);
        expect(await app.argsOf("log_error")).toContainEqual({
          source: "trade",
          message: "Exit position 21 failed: Position not found",
        });
        await page.evaluate(() =>
          (
            window as unknown as { __fakeBridge: { setFixture(n: string, r: string): void } }
          ).__fakeBridge.setFixture("partial_sell", JSON.stringify({ ok: { signature: "sig" } })),
        );
        await view.locator("[data-exit-now]").click();
        await view.waitFor({ state: "detached" });
        expect(app.errors).toEqual([]);
      } finally {
        await app.close();
      }
    }
  });
});

describe("an Arabic page's position", () => {
  it("stands its figures at the start side with their labels and shows a token without a picture by its letters", async () => {
    // No token picture loads: every avatar falls back to the symbol's letters.
    const app = await openDashboard({
      colorScheme: "dark",
      tokenImages: {},
      storage: { ...ONBOARDED_STORAGE, "quindarex-lang": "ar" },
    });
    try {
      const { page } = app;
      expect(await page.evaluate(() => document.documentElement.dir)).toBe("rtl");
      const brokenImages = (root: string) =>
        page.evaluate(
          (root) =>
            [...document.querySelectorAll<HTMLImageElement>(`${root} img`)].filter(
              (img) => img.complete && img.naturalWidth === 0,
            ).length,
          root,
        );
      await select(app, 21);
      const detail = page.locator('[data-position-detail="21"]');
      await detail.getByText("UP", { exact: true }).waitFor();
      expect(await brokenImages('[data-position-detail="21"]')).toBe(0);
      // The strategy dialog's header shows the same letters in place of the picture, and Escape closes it.
      await detail.locator("[data-strategy-button]").click();
      const dialog = page.locator("[data-strategy-dialog]");
      await dialog.getByText("UP", { exact: true }).waitFor();
      expect(await brokenImages("[data-strategy-dialog]")).toBe(0);
      await page.keyboard.press("Escape");
      await dialog.waitFor({ state: "detached" });
      // The headline begins the line, as the percentage under it does.
      const headline = await page.evaluate(() => {
        const figure = document.querySelector('[data-position-detail="21"] [data-headline]')!;
        return [figure.getBoundingClientRect().right, figure.parentElement!.getBoundingClientRect().right];
      });
      expect(Math.abs(headline[0]! - headline[1]!)).toBeLessThan(2);

      await page.locator("[data-expand]").click();
      const view = page.locator('[data-expanded-view="21"]');
      await expect
        .poll(() =>
          page.evaluate(() =>
            (
              window as unknown as { __fakeBridge: { listenerCount(e: string): number } }
            ).__fakeBridge.listenerCount("trade-tick"),
          ),
        )
        .toBe(1);
      await app.emit("trade-tick", JSON.stringify(tick(21, 1)));
      await view.locator("[data-trade-row]").first().waitFor();
      await view.getByText("UP", { exact: true }).waitFor();
      expect(await brokenImages("[data-expanded-view]")).toBe(0);
      // Each heading and what stands under it share an edge: the time and side columns their start (the right
      // in this page), the figures' columns their end (the left); a side figure and its label their start.
      const misfits = await page.evaluate(() => {
        const ink = (el: Element) => {
          const range = document.createRange();
          range.selectNodeContents(el);
          return range.getBoundingClientRect();
        };
        const view = document.querySelector("[data-expanded-view]")!;
        const heads = [...view.querySelector("[data-trade-rows]")!.previousElementSibling!.children];
        const cells = [...view.querySelector("[data-trade-row]")!.children];
        const out: string[] = [];
        for (let i = 0; i < 5; i++) {
          const [h, c] = [ink(heads[i]!), ink(cells[i]!)];
          const apart = i < 2 ? Math.abs(h.right - c.right) : Math.abs(h.left - c.left);
          if (apart > 2) out.push(`column ${i}: ${apart}px apart`);
        }
        for (const figure of view.querySelectorAll("[data-figure]")) {
          const [label, value] = [...figure.children].map(ink);
          if (Math.abs(label!.right - value!.right) > 2) out.push(`${figure.getAttribute("data-figure")}`);
        }
        const block = view.querySelector("[data-profit-block]")!;
        const [title, figure] = [ink(block.children[0]!), ink(block.querySelector("[data-headline]")!)];
        if (Math.abs(title.right - figure.right) > 2) out.push("headline");
        return out;
      });
      expect(misfits).toEqual([]);
      // Names, tickers and figures run left to right in the detail and the view over it.
      expect(await misdirectedBlocks(page)).toEqual([]);
      await app.settle();
      await app.screenshot("position-expanded-dark-ar");
      // The refused pictures are the only failures.
      expect(app.errors.filter((e) => !e.startsWith("Failed to load resource"))).toEqual([]);
    } finally {
      await app.close();
    }
  });
});
