import type { Browser } from "playwright-core";
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { SOL_MINT } from "../../../../src/bridge/constants";
import type { TokenSearchResult } from "../../../../src/bridge/contract";
import { HOLD } from "../../../support/fakeBridge";
import ar from "../../../../src/i18n/locales/ar.json";
import { ok } from "../../../support/fixtures";
import { backdropOverSidebar } from "../../backdrop";
import { WALLET, openDashboardView } from "../../dashboardApp";
import { TOKEN_IMAGE_ORIGIN, launchBrowser, misdirectedBlocks, type AppPage } from "../../harness";

let browser: Browser;
beforeAll(async () => {
  browser = await launchBrowser();
});
afterAll(async () => {
  await browser?.close();
});

const BONK = "DezXAZ8z7PnrnRJjz3wXBoRgixCa6xjnB7YaB1pPB263";
const WIF = "EKpQGSJtjMFqKZ9KQanSqYXRcF8fBopzLHYxdM65zcjm";
const HAX = "HaxqvE7eN5SbqTz9ghvCzKwPnYX1mPuTzGvJ4QbnZsRm";
const DLMM = "DLmmQ2ChCdvY7pSv6qDnZJxnK5N5PqR4bEk6qT1mAycS";
const PAIR = "PairqvE7eN5SbqTz9ghvCzKwPnYX1mPuTzGvJ4QbnZsR";
const SIGNATURE = "5VfYmGBjvQKe3ZSfbhPoBnHq3yHfd2t8Fg1fNkoMHnNhv7XuZDjN5uRGNLxv6q2mWzqd3zzL9xj7bT4XGpqfQe2a";
const MARKUP = "<img src=x onerror=window.__ran=1>";

const DOT = (colour: string) =>
  `<svg xmlns="http://www.w3.org/2000/svg" width="36" height="36"><circle cx="18" cy="18" r="18" fill="${colour}"/></svg>`;

function result(mint: string, extra: Partial<TokenSearchResult>): TokenSearchResult {
  return {
    mint,
    name: "",
    symbol: "",
    price_usd: null,
    price_change_24h: null,
    market_cap: null,
    volume_24h: null,
    liquidity_usd: null,
    image_url: null,
    dex_id: null,
    labels: [],
    quindarex_supported: false,
    website: null,
    socials: [],
    ...extra,
  };
}

// The backend's order: not by any figure the rows show, so that a sort on the page would show.
const ANSWER = [
  result(HAX, {
    name: MARKUP,
    symbol: MARKUP,
    price_usd: 0,
    market_cap: 999.6,
    liquidity_usd: null,
    price_change_24h: 0,
    dex_id: "pumpfun",
    quindarex_supported: true,
    website: "javascript:window.__ran=2",
    socials: [{ type: "twitter", url: "file:///etc/passwd" }],
  }),
  result(BONK, {
    name: "Bonk",
    symbol: "BONK",
    price_usd: 0.00002345,
    price_change_24h: -3.26,
    market_cap: 1_660_000_000,
    volume_24h: 45_600_000,
    liquidity_usd: 12_345_678,
    dex_id: "pumpswap",
    quindarex_supported: true,
    website: "https://bonkcoin.com",
    socials: [
      { type: "twitter", url: "https://x.com/bonk_inu" },
      { type: "telegram", url: "https://t.me/bonk" },
      { type: "discord", url: "https://discord.gg/bonk" },
    ],
  }),
  result(WIF, {
    name: "dogwifhat",
    symbol: "WIF",
    price_usd: 1.2345,
    price_change_24h: 12.345,
    market_cap: 1_234_000_000,
    liquidity_usd: 45_678,
    dex_id: "orca",
  }),
];

const RISKY = result(DLMM, {
  name: "Risky Cat",
  symbol: "RCAT",
  price_usd: 0.004567,
  price_change_24h: 4.2,
  market_cap: 5_600_000,
  volume_24h: 890_000,
  liquidity_usd: 120_000,
  dex_id: "meteora-dlmm",
  website: "https://github.com/riskycat",
});

const BALANCES = `{"ok":{"sol_lamports":2500000000,"tokens":[{"mint":"${BONK}","amount":"1234500000","decimals":6}]}}`;

interface Control {
  heldCount(name: string): number;
  release(name: string, reply: string, index: number): void;
}

function fakeBridge(app: AppPage) {
  return {
    heldCount: (name: string) =>
      app.page.evaluate(
        (n) => (window as unknown as { __fakeBridge: Control }).__fakeBridge.heldCount(n),
        name,
      ),
    release: (name: string, reply: string, index = 0) =>
      app.page.evaluate(
        ([n, r, i]) => (window as unknown as { __fakeBridge: Control }).__fakeBridge.release(n, r, i),
        [name, reply, index] as const,
      ),
  };
}

// Lets the page finish what an answer set off: two rounds of posted messages, the task source on which React
// renders, and which the test clock leaves alone.
const flush = (app: AppPage) =>
  app.page.evaluate(async () => {
    for (let i = 0; i < 2; i++) {
      await new Promise<void>((done) => {
        const channel = new MessageChannel();
        channel.port1.onmessage = () => done();
        channel.port2.postMessage(null);
      });
    }
  });

const count = async (app: AppPage, name: string) => (await app.argsOf(name)).length;
const rowMints = (app: AppPage) =>
  app.page.$$eval("[data-result-row]", (rows) => rows.map((r) => (r as HTMLElement).dataset.resultRow));
// A row's cells: symbol, name, market cap, liquidity, price and the day's change.
const rowCells = (app: AppPage, mint: string) =>
  app.page
    .locator(`[data-result-row="${mint}"]`)
    .evaluate((row) =>
      [
        "[data-result-symbol]",
        "[data-result-name]",
        '[data-figure="MC"] > span + span',
        '[data-figure="Liq"] > span + span',
        "[data-result-price]",
        "[data-day-change]",
      ].map((cell) => row.querySelector(cell)?.textContent ?? null),
    );

describe("the token search and the coin card", () => {
  it("searches once after the pause, lists the answer as given and quick-buys from a supported card", async () => {
    const app = await openDashboardView(browser, "active", {
      clock: true,
      tokenImages: { [BONK]: DOT("#F7931A"), [WIF]: DOT("#B07D4F") },
      config: { quick_buy_amounts_sol: [0.2, 0.75], slippage_bps: 1500 },
      fixtures: {
        search_tokens_dex: HOLD,
        get_token_balances: BALANCES,
        get_token_prices: ok([
          {
            mint: BONK,
            price_usd: 0.00002345,
            price_change_24h: -3.26,
            volume_24h: 1,
            liquidity_usd: 1,
            market_cap: 1,
            fdv: 2_100_000_000,
            dex_id: "pumpswap",
            labels: [],
            pair_address: PAIR,
            image_url: null,
            quindarex_supported: true,
          },
        ]),
        get_token_metadata: ok([{ mint: BONK, name: "Bonk", symbol: "BONK", decimals: 6, logo_uri: null }]),
        quick_buy: ok({ signature: SIGNATURE }),
      },
    });
    try {
      const { page } = app;
      const shell = fakeBridge(app);
      await page.clock.pauseAt(new Date("2026-01-01T01:00:00Z"));
      const box = page.getByRole("textbox", { name: "Search" });
      await box.pressSequentially("bon");
      await page.clock.runFor(299);
      await box.pressSequentially("k");
      await page.clock.runFor(299);
      expect(await count(app, "search_tokens_dex")).toBe(0);
      await page.locator('[data-search-results][data-searching="true"]').waitFor();
      await page.clock.runFor(1);
      await expect.poll(() => shell.heldCount("search_tokens_dex")).toBe(1);

      // A newer query's answer stands, whatever comes for the older one after it.
      await box.pressSequentially("x");
      await page.clock.runFor(300);
      await expect.poll(() => shell.heldCount("search_tokens_dex")).toBe(2);
      expect(await app.argsOf("search_tokens_dex")).toEqual([{ query: "bonk" }, { query: "bonkx" }]);
      await box.press("Backspace");
      await page.clock.runFor(300);
      await expect.poll(() => shell.heldCount("search_tokens_dex")).toBe(3);
      await shell.release("search_tokens_dex", ok(ANSWER), 2);
      await page.locator(`[data-result-row="${WIF}"]`).waitFor();
      await shell.release("search_tokens_dex", ok([RISKY]), 1);
      await shell.release("search_tokens_dex", ok([RISKY]), 0);
      await flush(app);
      expect(await rowMints(app)).toEqual([HAX, BONK, WIF]);
      expect(await page.locator("[data-results-header]").innerText()).toBe("3 RESULTS");

      expect(await rowCells(app, BONK)).toEqual(["BONK", "Bonk", "$1.7B", "$12.3M", "$0.0000235", "-3.3%"]);
      expect(await rowCells(app, HAX)).toEqual([MARKUP, MARKUP, "$1000", "", "", "+0.0%"]);
      expect(await rowCells(app, WIF)).toEqual(["WIF", "dogwifhat", "$1.2B", "$46K", "$1.23", "+12.3%"]);
      const change = page.locator(`[data-result-row="${BONK}"] [data-day-change]`);
      expect(await change.evaluate((e) => getComputedStyle(e).color)).toBe("rgb(255, 69, 58)");
      // Outside names are text: nothing they hold was parsed or run.
      expect(await page.evaluate(() => (window as unknown as { __ran?: number }).__ran)).toBeUndefined();
      expect(await page.locator('img[src="x"]').count()).toBe(0);
      await page.locator(`[data-result-row="${HAX}"] [data-avatar-fallback]`).getByText("<I").waitFor();
      await app.settle();
      await app.screenshot("search-results-light");

      // The markup token's card offers none of its non-web links, and still runs nothing.
      await page.locator(`[data-result-row="${HAX}"]`).click();
      await page.locator(`[data-coin-card="${HAX}"] [data-coin-symbol]`).getByText(MARKUP).waitFor();
      expect(await page.locator("[data-coin-link]").count()).toBe(0);
      expect(await page.evaluate(() => (window as unknown as { __ran?: number }).__ran)).toBeUndefined();
      await page.locator("[data-coin-back]").click();
      await page.locator(`[data-result-row="${BONK}"]`).click();

      const card = page.locator(`[data-coin-card="${BONK}"]`);
      await card.locator('[data-quick-amount="0.75"]').waitFor();
      expect(await card.locator("[data-quick-amount]").allInnerTexts()).toEqual(["0.2 SOL", "0.75 SOL"]);
      expect(await card.locator("[data-coin-buy], [data-coin-swap], [data-notice]").count()).toBe(0);
      await card.getByText(PAIR).waitFor();
      await card.locator("[data-stat-tiles]").getByText("$2.10B").waitFor();
      expect(await card.locator("[data-stat-tiles] > * > :first-child").allTextContents()).toEqual([
        "Market Cap",
        "Volume 24h",
        "Liquidity",
        "DEX",
        "FDV",
      ]);
      expect(await card.locator("[data-held-amount]").innerText()).toBe("1.23K BONK");
      expect(
        await card.locator("[data-coin-link]").evaluateAll((l) => l.map((e) => e.getAttribute("title"))),
      ).toEqual(["Website", "twitter", "telegram", "discord"]);
      await card.locator('[data-quick-amount="0.2"]').click();
      await card.locator('[data-buy-result="success"]').waitFor();
      expect(await app.argsOf("quick_buy")).toEqual([
        { mint: BONK, amount: 0.2, input: "SOL", slippageBps: 1500 },
      ]);
      await app.settle();
      await app.screenshot("coin-card-supported-light");

      // Links leave through the opener: the market page, then the launcher's own.
      await card.locator("[data-dexscreener-link]").click();
      await card.locator('[data-coin-link="telegram"]').click();
      await expect
        .poll(() => app.argsOf("plugin:opener|open_url"))
        .toEqual([{ url: `https://dexscreener.com/solana/${BONK}` }, { url: "https://t.me/bonk" }]);

      // Escape closes the card, then the search; the last answer shown is kept while the card is open.
      await page.keyboard.press("Escape");
      await page.locator(`[data-result-row="${BONK}"]`).waitFor();
      expect(await box.inputValue()).toBe("bonk");
      await page.keyboard.press("Escape");
      await page.locator("[data-list-pane]").waitFor();
      expect(await box.inputValue()).toBe("");

      // Selling from the card leaves the search for the wallet.
      await box.pressSequentially("b");
      await page.clock.runFor(300);
      await expect.poll(() => shell.heldCount("search_tokens_dex")).toBe(1);
      await shell.release("search_tokens_dex", ok(ANSWER), 0);
      await page.locator(`[data-result-row="${BONK}"]`).click();
      await card.locator("[data-sell]").click();
      await page.waitForSelector('[data-screen="dashboard"][data-active-view="wallet"]');
      expect(await box.inputValue()).toBe("");
      expect(await page.locator("[data-coin-card]").count()).toBe(0);
      // The page itself reached out only for token pictures: the links went to the browser.
      expect(app.outside.filter((url) => !url.startsWith(`${TOKEN_IMAGE_ORIGIN}/coin-image/`))).toEqual([]);
    } finally {
      await app.close();
    }
  });

  it("buys an unsupported token through the swap dialog and never executes a stale quote", async () => {
    const app = await openDashboardView(browser, "active", {
      colorScheme: "dark",
      locale: "ar",
      fixtures: {
        search_tokens_dex: ok([RISKY, ANSWER[2]]),
        get_token_prices: ok([]),
        get_token_metadata: ok([
          { mint: DLMM, name: "Risky Cat", symbol: "RCAT", decimals: 9, logo_uri: null },
        ]),
        get_swap_quote: HOLD,
        execute_swap: ok({ signature: SIGNATURE }),
        quick_buy: `{"err":"Transaction failed on-chain: {\\"InstructionError\\":[2,{\\"Custom\\":6001}]}. Signature: ${SIGNATURE}"}`,
      },
    });
    try {
      const { page } = app;
      const shell = fakeBridge(app);
      await page.getByRole("textbox", { name: ar.sidebar.search }).fill("cat");
      await page.locator(`[data-result-row="${DLMM}"]`).waitFor();
      expect(await rowMints(app)).toEqual([DLMM, WIF]);
      expect(await misdirectedBlocks(page)).toEqual([]);
      await app.settle();
      await app.screenshot("search-results-ar-dark");
      await page.locator(`[data-result-row="${DLMM}"]`).click();

      const card = page.locator(`[data-coin-card="${DLMM}"]`);
      await card.locator('[data-notice="risky"]').waitFor();
      expect(await misdirectedBlocks(page)).toEqual([]);
      expect(await card.locator('[data-notice="unsupported"]').count()).toBe(0);
      expect(await card.locator("[data-quick-buy-row]").count()).toBe(0);
      expect(await card.locator('[data-coin-link="GitHub"]').count()).toBe(1);
      expect(await card.locator('[data-dex-badge="meteora-dlmm"]').count()).toBe(1);

      // The buy panel's quick buy shows the command's refusal as it came.
      await card.locator("[data-coin-buy]").click();
      await card.locator('[data-buy-panel] [data-quick-amount="0.25"]').click();
      await card.locator('[data-buy-result="error"]').getByText("Transaction failed on-chain").waitFor();
      expect(await app.argsOf("quick_buy")).toEqual([
        { mint: DLMM, amount: 0.25, input: "SOL", slippageBps: 4000 },
      ]);
      await app.settle();
      await app.screenshot("coin-card-unsupported-ar-dark");

      // The dialog's backdrop dims the whole window, the sidebar on the right with it: a press on the
      // sidebar's Settings item closes the dialog alone, and the card and the view stay.
      await card.locator("[data-coin-swap]").click();
      const dialog = page.locator("[data-coin-swap-dialog]");
      await dialog.waitFor();
      const seen = await backdropOverSidebar(page, "[data-coin-swap-dialog]");
      expect(seen.covers).toEqual(seen.window);
      expect(seen.point.x).toBeGreaterThan(seen.window[2]! / 2);
      expect(seen.onSidebar).toBe("backdrop");
      await page.mouse.click(seen.point.x, seen.point.y);
      await dialog.waitFor({ state: "detached" });
      await card.waitFor();
      expect(await page.locator("[data-screen=dashboard]").getAttribute("data-active-view")).toBe("active");

      await card.locator("[data-coin-swap]").click();
      const amount = dialog.locator("[data-coin-swap-amount]");
      await amount.fill("0.0000000001");
      expect(await dialog.locator("[data-coin-swap-button]").innerText()).toBe(ar.coinSwap.enterAmount);
      await amount.fill("1");
      await expect.poll(() => shell.heldCount("get_swap_quote")).toBe(1);
      await amount.fill("2");
      await expect.poll(() => shell.heldCount("get_swap_quote")).toBe(2);
      const two = { outAmount: "2468000000000", priceImpactPct: "1.5", inAmount: "2000000000" };
      await shell.release("get_swap_quote", ok(two), 1);
      await dialog.locator("[data-coin-quote-out]").getByText("~2,468 RCAT").waitFor();
      // The answer for 1 SOL comes last and is dropped: neither shown nor executed.
      await shell.release("get_swap_quote", ok({ outAmount: "1", priceImpactPct: "0" }), 0);
      await flush(app);
      expect(await dialog.locator("[data-coin-quote-out]").innerText()).toBe("~2,468 RCAT");
      const impact = dialog.locator("[data-coin-quote-impact]");
      expect(await impact.innerText()).toBe("1.50%");
      expect(await impact.evaluate((e) => getComputedStyle(e).color)).toBe("rgb(255, 69, 58)");
      expect(await app.argsOf("get_swap_quote")).toEqual([
        { inputMint: SOL_MINT, outputMint: DLMM, amount: 1_000_000_000, slippageBps: 50 },
        { inputMint: SOL_MINT, outputMint: DLMM, amount: 2_000_000_000, slippageBps: 50 },
      ]);
      await app.settle();
      await app.screenshot("coin-swap-ar-dark");
      await dialog.locator("[data-coin-swap-button]").click();
      await dialog.locator('[data-coin-swap-stage="success"]').waitFor();
      expect(await app.argsOf("execute_swap")).toEqual([{ fromPubkey: WALLET, quoteResponse: two }]);
      await dialog.getByText(ar.coinSwap.done, { exact: true }).click();
      await dialog.waitFor({ state: "detached" });

      // Escape with the dialog open closes the dialog and the card in the same press.
      await card.locator("[data-coin-swap]").click();
      await dialog.waitFor();
      await page.keyboard.press("Escape");
      await page.locator(`[data-result-row="${DLMM}"]`).waitFor();
      expect(await page.locator("[data-coin-swap-dialog], [data-coin-card]").count()).toBe(0);
    } finally {
      await app.close();
    }
  });
});
