import type { Browser } from "playwright-core";
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { SUPPORTED_LANGUAGES } from "../../../../src/i18n/languages";
import { ok, refuse } from "../../../support/fixtures";
import { WALLET, emitJson, openDashboardView, toastWith } from "../../dashboardApp";
import { launchBrowser, misdirectedBlocks, type AppPage } from "../../harness";

let browser: Browser;
beforeAll(async () => {
  browser = await launchBrowser();
});
afterAll(async () => {
  await browser?.close();
});

const MINT = "Mint11xKXtg2CW87d97TXJSDpbD5jBkheTqA83TZ";
const PAUSED_AT = new Date("2026-01-01T01:00:00Z");

// A stored log with a send made earlier from the wallet page.
const STORED = [
  {
    id: 0,
    timestamp: Date.parse("2025-12-31T09:30:00Z"),
    type: "send",
    positionId: 0,
    mint: "SOL",
    tokenSymbol: "SOL",
    entryQuoteUnits: 0,
    walletPubkey: WALLET,
    transferAmount: "0.25",
    txSignature: "5h3jSendSignature1111111111111111111111111111",
  },
];

const opened = (id: number, symbol: string, members: object = {}) => ({
  position_id: id,
  token_account: `Acct${id}`,
  wallet_pubkey: WALLET,
  mint: `${MINT.slice(0, -2)}${id}`,
  tokens: 1_000_000,
  entry_quote_units: 1_500_000_000,
  token_symbol: symbol,
  market_type: "pumpswap",
  quote_asset: "SOL",
  ...members,
});

function picture(colour: string, letter: string): string {
  return `<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 36 36"><rect width="36" height="36" fill="${colour}"/><text x="18" y="24" font-size="16" font-family="sans-serif" text-anchor="middle" fill="#fff">${letter}</text></svg>`;
}
const TOKEN_IMAGES = {
  [opened(11, "WIF").mint]: picture("#b45309", "W"),
  [opened(12, "X").mint]: picture("#7c3aed", "H"),
};

// One entry of every kind a row names, a minute apart, so that the view shows them in this order.
const KINDS = ["buy", "sell", "exit_signal", "send", "receive", "swap"];
const EVERY_KIND = KINDS.map((type, i) => ({
  id: i,
  timestamp: Date.parse("2025-12-31T12:00:00Z") - i * 60_000,
  type,
  positionId: type === "send" || type === "receive" || type === "swap" ? 0 : i + 1,
  mint: `${MINT.slice(0, -1)}${i}`,
  tokenSymbol: "WIF",
  entryQuoteUnits: type === "buy" || type === "sell" || type === "exit_signal" ? 1_000_000_000 : 0,
  ...(type === "sell" || type === "exit_signal" ? { profitUnits: -20_000_000, reason: "stop_loss" } : {}),
  ...(type === "send" || type === "receive" ? { transferAmount: "1.5" } : {}),
  walletPubkey: WALLET,
}));

// Each row's side label as [its text, the lines it takes, the width of its text, the width of its column].
const sideLabels = (app: AppPage) =>
  app.page.$$eval('[data-activity-type] [role="button"] > span:nth-child(2)', (cells) =>
    cells.map((cell) => {
      const text = document.createRange();
      text.selectNodeContents(cell);
      const lines = new Set(Array.from(text.getClientRects(), (r) => Math.round(r.top))).size;
      return [cell.textContent, lines, text.getBoundingClientRect().width, cell.clientWidth] as const;
    }),
  );

const rows = (app: AppPage) =>
  app.page.$$eval("[data-activity-type]", (found) =>
    found.map((r) => (r as HTMLElement).dataset.activityType),
  );
const count = async (app: AppPage, name: string) => (await app.argsOf(name)).length;

describe("the activity view", () => {
  it("grows from pushed events, filters, opens details and exports the exact text", async () => {
    const app = await openDashboardView(browser, "activity", {
      clock: true,
      tokenImages: TOKEN_IMAGES,
      fixtures: {
        load_activity_log: ok(STORED),
        "plugin:dialog|save": ok("/home/user/quindarex-activity.csv"),
        "plugin:fs|write_text_file": ok(null),
      },
    });
    try {
      const { page } = app;
      await page.locator('[data-activity-type="send"]').waitFor();
      await page.clock.pauseAt(PAUSED_AT);
      await emitJson(app, "position-opened", opened(11, "WIF"));
      await emitJson(
        app,
        "position-opened",
        opened(12, "=HACK,1", { quote_asset: "USD1", entry_quote_units: 5_000_000 }),
      );
      await emitJson(app, "exit-signal", {
        position_id: 11,
        unsigned_tx_b64: "AA==",
        reason: "target_profit",
        profit_units: 375_000_000,
        tx_signature: "4xExitSignature1111111111111111111111111111",
        quote_asset: "SOL",
        mint: opened(11, "WIF").mint,
        position_tokens: 1_000_000,
        sell_tokens: 500_000,
        level_index: 0,
      });
      await emitJson(app, "position-closed", {
        position_id: 11,
        reason: "target_profit",
        mint: opened(11, "WIF").mint,
        wallet_pubkey: WALLET,
      });
      await page.locator("[data-activity-type]").nth(4).waitFor();
      // Newest first; entries of the same moment keep their order.
      expect(await rows(app)).toEqual(["buy", "buy", "exit_signal", "sell", "send"]);
      const sell = page.locator('[data-activity-type="sell"]');
      expect(await sell.innerText()).toContain("+0.375");
      expect(await sell.innerText()).toContain("+25.0%");
      expect(await page.locator('[data-activity-type="buy"]').nth(1).innerText()).toContain("5.00 USD1");

      await page.locator('[data-filter="buy"]').click();
      expect(await rows(app)).toEqual(["buy", "buy"]);
      expect(await page.locator('[data-filter="sell"]').innerText()).toMatch(/Sells\s*1/);
      await page.locator('[data-filter="send"]').click();
      expect(await rows(app)).toEqual(["send"]);
      await page.locator('[data-filter="all"]').click();

      const exit = page.locator('[data-activity-type="exit_signal"] [role="button"]');
      await exit.click();
      const detail = page.locator("[data-activity-detail]");
      await detail.waitFor();
      const text = await detail.innerText();
      for (const part of ["SELL TOKENS", "500,000 (50%)", "TP LEVEL\n1", "Target", "4xExitSi...111111"])
        expect(text).toContain(part);
      await app.settle();
      await app.screenshot("activity-light");

      await page.locator("[data-export]").click();
      await page.waitForFunction(() =>
        (window as unknown as { __fakeBridge: { calls: { name: string }[] } }).__fakeBridge.calls.some(
          (c) => c.name === "plugin:fs|write_text_file",
        ),
      );
      const [dialog] = (await app.argsOf("plugin:dialog|save")) as { options: object }[];
      expect(dialog).toEqual({
        options: {
          defaultPath: "quindarex-activity-2026-01-01.csv",
          filters: [{ name: "CSV", extensions: ["csv"] }],
        },
      });
      const [written] = (await app.argsOf("plugin:fs|write_text_file")) as {
        path: string;
        contents: string;
      }[];
      expect(written!.path).toBe("/home/user/quindarex-activity.csv");
      expect(written!.contents).toBe(
        [
          "Date,Type,Token,Amount (SOL),P&L (SOL),Signature",
          "2025-12-31 09:30:00,send,SOL,0.25,,5h3jSendSignature1111111111111111111111111111",
          "2026-01-01 01:00:00,buy,WIF,1.500000,,",
          `2026-01-01 01:00:00,buy,"'=HACK,1",5.000000,,`,
          "2026-01-01 01:00:00,exit,WIF,1.500000,0.375000,4xExitSignature1111111111111111111111111111",
          "2026-01-01 01:00:00,sell,WIF,1.500000,0.375000,",
        ].join("\n"),
      );

      // The four changes came within one second: one save, of the whole list.
      await page.clock.runFor(1_000);
      await page.waitForFunction(() =>
        (window as unknown as { __fakeBridge: { calls: { name: string }[] } }).__fakeBridge.calls.some(
          (c) => c.name === "save_activity_log",
        ),
      );
      const saved = (await app.argsOf("save_activity_log")) as { entries: unknown[] }[];
      expect(saved.map((s) => s.entries.length)).toEqual([5]);
      // Only the picture of SOL, which the image host does not have, failed to load.
      expect(app.errors.filter((e) => !e.startsWith("Failed to load resource"))).toEqual([]);
      expect(app.outside.filter((url) => !url.endsWith("/coin-image/SOL"))).toEqual([]);
    } finally {
      await app.close();
    }
  });

  it("writes nothing when the dialog is cancelled", async () => {
    const app = await openDashboardView(browser, "activity", {
      fixtures: {
        load_activity_log: ok(STORED),
        "plugin:dialog|save": ok(null),
        "plugin:fs|write_text_file": ok(null),
      },
      colorScheme: "dark",
    });
    try {
      await app.page.locator('[data-activity-type="send"] [role="button"]').click();
      await app.page.locator("[data-activity-detail]").waitFor();
      await app.settle();
      await app.screenshot("activity-dark");
      await app.page.locator("[data-export]").click();
      await app.page.waitForFunction(() =>
        (window as unknown as { __fakeBridge: { calls: { name: string }[] } }).__fakeBridge.calls.some(
          (c) => c.name === "plugin:dialog|save",
        ),
      );
      // The write would follow the dialog's answer at once; a later call proves it did not come.
      await app.page.locator('[data-filter="send"]').click();
      expect(await count(app, "plugin:fs|write_text_file")).toBe(0);
    } finally {
      await app.close();
    }
  });

  it("keeps a trade made after a failed load in memory, tells the user, and writes nothing over the file", async () => {
    const app = await openDashboardView(browser, "activity", {
      clock: true,
      locale: "ar",
      fixtures: { load_activity_log: refuse("Parse activity log: expected value at line 1 column 1") },
    });
    try {
      const { page } = app;
      await toastWith(app, "The activity log could not be read");
      await page.clock.pauseAt(PAUSED_AT);
      await emitJson(app, "position-opened", opened(11, "WIF"));
      await page.locator('[data-activity-type="buy"]').waitFor();
      await page.clock.runFor(5_000);
      // A later change gives the page every chance to have saved.
      await emitJson(app, "position-opened", opened(12, "BONK"));
      await page.locator('[data-activity-type="buy"]').nth(1).waitFor();
      await page.clock.runFor(5_000);
      expect(await count(app, "save_activity_log")).toBe(0);
      expect(await count(app, "fetch_history")).toBe(0);
      const logged = (await app.argsOf("log_error")) as { message: string }[];
      expect(logged.map((l) => l.message)).toContain(
        "Failed to load activity log: Parse activity log: expected value at line 1 column 1",
      );
      expect(await misdirectedBlocks(page)).toEqual([]);
      await app.screenshot("activity-ar-light");
    } finally {
      await app.close();
    }
  });

  it("keeps an entry taken in while the file was unreadable across a lock, and joins it to the file once it reads", async () => {
    const app = await openDashboardView(browser, "activity", {
      fixtures: { load_activity_log: refuse("Parse activity log: expected value at line 1 column 1") },
    });
    try {
      const { page } = app;
      await toastWith(app, "The activity log could not be read");
      await emitJson(app, "position-opened", opened(11, "WIF"));
      await page.locator('[data-activity-type="buy"]').waitFor();
      await page.keyboard.press("Control+l");
      const field = page.locator('input[type="password"]');
      await field.waitFor();
      // While the wallets are locked the file becomes readable again.
      await page.evaluate(
        (reply) =>
          (
            window as unknown as { __fakeBridge: { setFixture(name: string, reply: string): void } }
          ).__fakeBridge.setFixture("load_activity_log", reply),
        ok(STORED),
      );
      await field.fill("correct horse");
      await field.press("Enter");
      await page.waitForSelector('[data-screen="dashboard"][data-connected="true"]');
      await emitJson(app, "position-opened", opened(12, "BONK"));
      const savedIds = async () =>
        (
          (await app.argsOf("save_activity_log")) as {
            entries: { id: number; type: string; positionId: number }[];
          }[]
        ).map((s) => s.entries.map((e) => [e.id, e.type, e.positionId]));
      // The save that carries the new trade is the one to read.
      await expect
        .poll(async () => (await savedIds()).some((list) => list.some(([, , position]) => position === 12)), {
          timeout: 10_000,
        })
        .toBe(true);
      expect((await savedIds()).at(-1)).toEqual([
        [0, "send", 0],
        [1, "buy", 11],
        [2, "buy", 12],
      ]);
    } finally {
      await app.close();
    }
  });

  it("fits every side label on one line of its column, in every language", async () => {
    const app = await openDashboardView(browser, "activity", {
      fixtures: { load_activity_log: ok(EVERY_KIND) },
    });
    try {
      const { page } = app;
      await page.locator('[data-activity-type="swap"]').waitFor();
      expect(await rows(app)).toEqual(KINDS);
      expect((await sideLabels(app)).map(([text]) => text)).toEqual([
        "Buy",
        "Sell",
        "Exit",
        "Send",
        "Recv",
        "Swap",
      ]);
      for (const { code } of [...SUPPORTED_LANGUAGES.filter((l) => l.code !== "en"), { code: "en" }]) {
        await page.locator('[data-view="settings"]').click();
        await page.locator('select:has(option[value="ja"])').selectOption(code);
        await page.waitForFunction((wanted) => document.documentElement.lang === wanted, code);
        await page.locator('[data-view="activity"]').click();
        await page.locator('[data-activity-type="swap"]').waitFor();
        await page.evaluate(() => document.fonts.ready.then(() => true));
        for (const [text, lines, width, column] of await sideLabels(app)) {
          expect([code, text, lines]).toEqual([code, text, 1]);
          expect(width, `${code} "${text}" in ${column}px`).toBeLessThanOrEqual(column);
        }
      }
    } finally {
      await app.close();
    }
  });

  it("shows token amounts beyond 2^53 digit for digit, and saves them so", async () => {
    const MAX_U64 = "18446744073709551615";
    const MAX_I64 = "9223372036854775807";
    const app = await openDashboardView(browser, "activity", {
      fixtures: {
        // The file's text as the backend answers it: the digits as they stand, beyond what a number keeps.
        load_activity_log: `{"ok":[{"entryQuoteUnits":1000000000,"id":0,"mint":"${MINT}","positionId":7,"timestamp":${Date.parse(
          "2025-12-31T09:30:00Z",
        )},"tokens":${MAX_U64},"type":"buy"}]}`,
      },
    });
    try {
      const { page } = app;
      await page.locator('[data-activity-type="buy"]').waitFor();
      await emitJson(app, "position-opened", opened(11, "WIF"));
      await app.emit(
        "exit-signal",
        `{"position_id":11,"unsigned_tx_b64":"AA==","reason":"target_profit","profit_units":1,` +
          `"quote_asset":"SOL","mint":"${opened(11, "WIF").mint}","position_tokens":${MAX_U64},` +
          `"sell_tokens":${MAX_I64},"level_index":2}`,
      );
      // The stored buy is entry 0, the exit signal entry 2.
      const detailOf = async (id: number, label: string) => {
        const row = page.locator(`[data-activity-id="${id}"]`);
        await row.locator('[role="button"]').click();
        const value = await row
          .locator(`[data-activity-detail] [data-detail="${label}"] > span`)
          .nth(1)
          .innerText();
        await row.locator('[role="button"]').click();
        return value;
      };
      expect(await detailOf(0, "Tokens")).toBe("18,446,744,073,709,551,615");
      expect(await detailOf(2, "Position Tokens")).toBe("18,446,744,073,709,551,615");
      expect(await detailOf(2, "Sell Tokens")).toBe("9,223,372,036,854,775,807 (50%)");
      // The save writes the same digits back.
      const lastSave = async () =>
        (await app.calls()).filter((c) => c.name === "save_activity_log").at(-1)?.args ?? "";
      await expect.poll(lastSave, { timeout: 10_000 }).toContain("sellTokens");
      const written = await lastSave();
      for (const member of [`"tokens":${MAX_U64}`, `"positionTokens":${MAX_U64}`, `"sellTokens":${MAX_I64}`])
        expect(written).toContain(member);
    } finally {
      await app.close();
    }
  });

  it("draws only the rows near the screen of a long log, and scrolls, opens and tabs through all of them", async () => {
    const LONG = Array.from({ length: 2_000 }, (_, id) => ({
      id,
      timestamp: Date.parse("2025-06-01T00:00:00Z") + id * 60_000,
      type: id % 2 ? "sell" : "buy",
      positionId: id + 1,
      mint: `${MINT.slice(0, -4)}${String(id).padStart(4, "0")}`,
      tokenSymbol: `T${id}`,
      entryQuoteUnits: 1_000_000_000,
      ...(id % 2 ? { profitUnits: 10_000_000, reason: "stop_loss" } : {}),
    }));
    const app = await openDashboardView(browser, "activity", { fixtures: { load_activity_log: ok(LONG) } });
    try {
      const { page } = app;
      const area = page.locator("[data-activity-view]");
      const drawn = () =>
        page.$$eval("[data-activity-id]", (found) =>
          found.map((r) => Number((r as HTMLElement).dataset.activityId)),
        );
      const onScreen = (id: number) =>
        page.locator(`[data-activity-id="${id}"]`).evaluate((row) => {
          const b = row.getBoundingClientRect();
          const a = row.closest("[data-activity-view]")!.getBoundingClientRect();
          return b.top >= a.top - 1 && b.bottom <= a.bottom + 1;
        });
      await page.locator('[data-activity-id="1999"]').waitFor();
      // Newest first, one unbroken run of entries, far fewer than the log holds; the counts are the whole log's.
      const top = await drawn();
      expect(top).toEqual(top.map((_, i) => 1999 - i));
      expect(top.length).toBeLessThan(200);
      expect(await page.locator('[data-filter="sell"]').innerText()).toMatch(/Sells\s*1000/);

      // A detail opened, scrolled far away and back, is open still.
      await page.locator('[data-activity-id="1999"] [role="button"]').click();
      await page.locator('[data-activity-id="1999"] [data-activity-detail]').waitFor();
      await area.evaluate((element) => element.scrollTo(0, element.scrollHeight));
      const oldest = page.locator('[data-activity-id="0"]');
      await oldest.waitFor();
      await expect.poll(() => onScreen(0)).toBe(true);
      expect(await oldest.innerText()).toContain("$T0");
      // The 2,000th row of the list is an even one: tinted.
      expect(await oldest.getAttribute("class")).toContain("bg-white/[0.03]");
      expect((await drawn()).length).toBeLessThan(200);
      await area.evaluate((element) => element.scrollTo(0, 0));
      await page.locator('[data-activity-id="1999"] [data-activity-detail]').waitFor();
      await page.locator('[data-activity-id="1999"] [role="button"]').click();
      await page.locator("[data-activity-detail]").waitFor({ state: "detached" });

      // Tab goes from row to row, past those drawn at first, and Enter opens the row it reached.
      await page.locator('[data-activity-id="1999"] [role="button"]').focus();
      const focused = () =>
        page.evaluate(() =>
          Number(document.activeElement?.closest<HTMLElement>("[data-activity-id]")?.dataset.activityId),
        );
      for (let i = 0; i < 120; i++) await page.keyboard.press("Tab");
      expect(await focused()).toBe(1879);
      await expect.poll(() => onScreen(1879)).toBe(true);
      await page.keyboard.press("Enter");
      await page.locator('[data-activity-id="1879"] [data-activity-detail]').waitFor();
    } finally {
      await app.close();
    }
  });
});
