import jsQR from "jsqr";
import type { Browser } from "playwright-core";
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { SOL_MINT } from "../../../../src/bridge/constants";
import type { PositionInfo } from "../../../../src/bridge/contract";
import ar from "../../../../src/i18n/locales/ar.json";
import { ONBOARDED_STORAGE, configReply, ok, refuse } from "../../../support/fixtures";
import { WALLET, dashboardFixtures } from "../../../support/positions";
import { backdropOverSidebar } from "../../backdrop";
import { openMenuSeen } from "../../menus";
import { launchBrowser, misdirectedBlocks, openApp, type AppPage, type OpenOptions } from "../../harness";

let browser: Browser;
beforeAll(async () => {
  browser = await launchBrowser();
});
afterAll(async () => {
  await browser?.close();
});

const SECOND = "9WzDXwBbmkg8ZTbNMqUxvQRAyrZzDsGYdLVL9zYtAWWM";
const ADDED = "HN7cABqLq46Es1jh92dQQisAq662SmxELLLsHHe4YWrH";
const RECIPIENT = "GsbwXfJraMomNxBcjYLcG3mxkBUiyWXAB32fGbSMQRdW";
const NAMED = "Fw1ETanDZafof7xEULsnq9UY6o71Tpds89tNwPkWLb1v";
const EARLIER = "2ojv9BAiHUrvsm9gxDe7fJSzbNZSJcxZvf8dqmWGHG8S";
const BONK = "DezXAZ8z7PnrnRJjz3wXBoRgixCa6xjnB7YaB1pPB263";
const BIG = "BigBTVUiHfLj2ZjyrGHg8dNfUnBmt4BrxW4ncRiBGMrA";
// 2^53 + 1 lamports and a token balance far above 2^53 base units: neither survives a float.
const SOL_LAMPORTS = "10000000000000000001";
const BIG_UNITS = "9007199254740993123";
const SECRET_KEY = "4NMwxzmYj2uvHuq8xoqhY8RXg63KSVJM1DXkpbmkUY7YQWuoyQgFnnzn6yo3CMnqDasnNtt8JQx3sQfTX6GRmUgu";

function trackedPosition(): PositionInfo {
  return {
    position_id: 21,
    token_account: "Acct21",
    wallet_pubkey: WALLET,
    mint: BIG,
    tokens: 1_000,
    entry_quote_units: 1_000_000_000,
    current_profit_units: 0,
    current_proceeds_units: 1_000_000_000,
    last_update_ms: 0,
    pnl_history: [],
    token_symbol: "BIGT",
    watched: false,
    quote_asset: "SOL",
  };
}

const BALANCES = `{"ok":{"sol_lamports":${SOL_LAMPORTS},"tokens":[{"mint":"${BIG}","amount":"${BIG_UNITS}","decimals":6},{"mint":"${BONK}","amount":"250000000000","decimals":5}]}}`;

function walletFixtures(config: object = {}) {
  return {
    ...dashboardFixtures([trackedPosition()], config),
    list_wallets: ok([WALLET, SECOND]),
    get_token_balances: BALANCES,
    get_token_prices: ok([
      { mint: SOL_MINT, price_usd: 150, price_change_24h: -2.345, quindarex_supported: false },
      {
        mint: BIG,
        price_usd: 0.000001,
        price_change_24h: 12.5,
        dex_id: "pumpswap",
        quindarex_supported: true,
      },
    ]),
    get_token_metadata: ok([{ mint: BONK, name: "Bonk", symbol: "BONK", decimals: 5, logo_uri: null }]),
  };
}

async function openWallet(options: OpenOptions & { config?: object } = {}) {
  const app = await openApp(browser, {
    storage: ONBOARDED_STORAGE,
    ...options,
    fixtures: { ...walletFixtures(options.config), ...options.fixtures },
  });
  const field = app.page.locator('input[type="password"]');
  await field.fill("correct horse");
  await field.press("Enter");
  await app.page.waitForSelector('[data-screen="dashboard"][data-connected="true"]');
  await app.page.locator('[data-view="wallet"]').click();
  await app.page.locator("[data-wallet-page]").waitFor();
  return app;
}

const argsText = async (app: AppPage, name: string) =>
  (await app.calls()).filter((c) => c.name === name).map((c) => c.args);
const tab = async (app: AppPage, id: string) => {
  await app.page.locator(`[data-tab="${id}"]`).click();
  await app.page.locator(`[data-tab-panel="${id}"]`).waitFor();
  await app.settle();
};
const toast = (app: AppPage, text: string) =>
  app.page.locator('[role="status"][data-toast-type]', { hasText: text }).first().waitFor();
const bridge = (app: AppPage) => ({
  heldCount: (name: string) =>
    app.page.evaluate(
      (n) =>
        (window as unknown as { __fakeBridge: { heldCount(n: string): number } }).__fakeBridge.heldCount(n),
      name,
    ),
  release: (name: string, reply: string, index = 0) =>
    app.page.evaluate(
      ([n, r, i]) =>
        (
          window as unknown as { __fakeBridge: { release(n: string, r: string, i: number): void } }
        ).__fakeBridge.release(n, r, i),
      [name, reply, index] as const,
    ),
  setFixture: (name: string, reply: string | string[]) =>
    app.page.evaluate(
      ([n, r]) =>
        (
          window as unknown as { __fakeBridge: { setFixture(n: string, r: string | string[]): void } }
        ).__fakeBridge.setFixture(n, r),
      [name, reply] as const,
    ),
});

// The faces of the passphrase fields on screen, and the face of the page's text.
const maskFaces = (app: AppPage) =>
  app.page.evaluate(() => {
    const fields = [...document.querySelectorAll('input[type="password"]')];
    return { fields: fields.length, faces: [...new Set(fields.map((f) => getComputedStyle(f).fontFamily))] };
  });
const textFace = (app: AppPage) => app.page.evaluate(() => getComputedStyle(document.body).fontFamily);

// The QR Code as drawn on screen, read back by a decoder as a phone's camera would.
async function decodeQr(app: AppPage): Promise<string | null> {
  const png = (await app.page.locator("[data-qr-box]").screenshot()).toString("base64");
  const { width, height, data } = await app.page.evaluate(async (text) => {
    const image = new Image();
    image.src = `data:image/png;base64,${text}`;
    await image.decode();
    const canvas = document.createElement("canvas");
    canvas.width = image.width;
    canvas.height = image.height;
    const context = canvas.getContext("2d")!;
    context.drawImage(image, 0, 0);
    const pixels = context.getImageData(0, 0, image.width, image.height);
    return { width: pixels.width, height: pixels.height, data: Array.from(pixels.data) };
  }, png);
  return jsQR(Uint8ClampedArray.from(data), width, height)?.data ?? null;
}

describe("the wallet view", () => {
  it("shows the portfolio, sends SOL and a token with exact amounts, resolves names and draws a real QR Code", async () => {
    const app = await openWallet({
      resolver: {
        "/resolve/named": { status: 200, body: { s: "ok", result: NAMED } },
        "/resolve/garbled": { status: 200, body: { s: "ok", result: "z".repeat(44) } },
        "/resolve/earlier": { status: 200, body: { s: "ok", result: EARLIER }, held: true },
      },
    });
    try {
      const { page } = app;
      // Overview: SOL first, the tracked token armed, the unpriced one last; the total counts what has a price.
      await page.locator(`[data-token-row="${BONK}"]`).waitFor();
      const rows = await page.$$eval("[data-token-row]", (all) =>
        all.map((r) => (r as HTMLElement).dataset.tokenRow),
      );
      expect(rows).toEqual([SOL_MINT, BIG, BONK]);
      await page.locator("[data-total-value]").getByText("$1,500,009,007,199.25").waitFor();
      expect(await page.locator(`[data-token-row="${BIG}"] [data-armed-mark]`).count()).toBe(1);
      await page.locator(`[data-token-row="${BONK}"] [data-amount]`).getByText("2.50M").waitFor();
      await app.screenshot("wallet-overview-light");
      await page.locator('[data-filter="armed"]').click();
      expect(await page.locator("[data-token-row]").count()).toBe(1);
      await page.locator('[data-filter="wallet"]').click();
      expect(await page.locator("[data-token-row]").count()).toBe(2);

      // A SOL send of 2^53 + 1 lamports reaches the command as that exact integer.
      await tab(app, "send");
      await page.locator("#send-recipient").fill(RECIPIENT);
      await page.locator("#send-amount").fill("9007199.254740993");
      await app.screenshot("wallet-send-light");
      await page.locator("[data-review-send]").click();
      await page.locator('[data-send-step="confirm"]').getByText(RECIPIENT).waitFor();
      await app.screenshot("wallet-send-confirm-light");
      await bridge(app).setFixture("send_sol", [refuse("Wallet not unlocked"), ok({ signature: "SigSol1" })]);
      await page.locator("[data-send-button]").click();
      await page.locator("[data-error-box]").getByText("Wallet not unlocked").waitFor();
      await page.locator("[data-send-button]").click();
      await page
        .locator('[data-send-step="success"]')
        .getByText("9007199.254740993 SOL sent successfully")
        .waitFor();
      expect(await argsText(app, "send_sol")).toEqual(
        Array(2).fill(`{"fromPubkey":"${WALLET}","toAddress":"${RECIPIENT}","lamports":9007199254740993}`),
      );

      // A token's whole balance through Max, to a name the resolver knows.
      await page.getByRole("button", { name: "Send Another" }).click();
      await page.locator('[data-menu="asset"] > button').click();
      await page.locator('[data-menu-list="asset"] [role="option"]').nth(1).click();
      await page.locator("[data-max]").click();
      expect(await page.locator("#send-amount").inputValue()).toBe("9007199254740.993123");
      for (const [name, text] of [
        ["nobody.sol", "Domain not found"],
        ["garbled.sol", "Domain not found"],
        ["named.SOL", "Invalid Solana address"],
      ]) {
        await page.locator("#send-recipient").fill(name!);
        await page.getByText(text!).waitFor();
        expect(await page.locator("[data-review-send]").isDisabled()).toBe(true);
      }
      // The answer for a name typed earlier comes last and is dropped: the destination is the later name's.
      await page.locator("#send-recipient").fill("earlier.sol");
      await expect.poll(() => app.resolved.includes("/resolve/earlier")).toBe(true);
      await page.locator("#send-recipient").fill("named.sol");
      await page.locator("[data-resolved]").getByText(NAMED).waitFor();
      app.releaseResolver("/resolve/earlier");
      await page.locator("[data-review-send]").click();
      await page.locator("[data-confirm-domain]").getByText("named.sol").waitFor();
      expect(await page.locator("[data-confirm-destination]").textContent()).toBe(NAMED);
      await bridge(app).setFixture("send_spl_token", ok({ signature: "SigTok1" }));
      await page.locator("[data-send-button]").click();
      await page.locator('[data-send-step="success"]').waitFor();
      expect(await argsText(app, "send_spl_token")).toEqual([
        `{"fromPubkey":"${WALLET}","toAddress":"${NAMED}","mint":"${BIG}","amount":${BIG_UNITS},"decimals":6}`,
      ]);
      expect(app.resolved.filter((p) => p === "/resolve/earlier")).toHaveLength(1);

      // Receive: the picture is a QR Code of the wallet's address.
      await tab(app, "receive");
      await page.locator(`[data-qr-code="${WALLET}"]`).waitFor();
      expect(await decodeQr(app)).toBe(WALLET);
      const box = (await page.locator("[data-qr-box]").boundingBox())!;
      expect([box.width, box.height]).toEqual([200, 200]);
      await app.screenshot("wallet-receive-light");
      await page.locator('[data-menu="wallet"] > button').click();
      await page.locator('[data-menu-list="wallet"] [role="option"]').nth(1).click();
      await page.locator(`[data-qr-code="${SECOND}"]`).waitFor();
      expect(await decodeQr(app)).toBe(SECOND);

      await tab(app, "swap");
      await app.screenshot("wallet-swap-light");
      await tab(app, "manage");
      await app.screenshot("wallet-manage-light");
      // Token pictures the image host does not serve fail to load, which the avatars answer with letters.
      expect(app.errors.filter((e) => !e.startsWith("Failed to load resource"))).toEqual([]);
    } finally {
      await app.close();
    }
  });

  it("swaps with the quote of the amount on screen, and manages the wallets", async () => {
    const app = await openWallet({
      colorScheme: "dark",
      fixtures: {
        search_tokens: ok([{ address: BONK, name: "Bonk", symbol: "BONK", decimals: 5, logoURI: null }]),
        get_swap_quote: "hold",
      },
    });
    try {
      const { page } = app;
      const shell = bridge(app);
      await page.locator(`[data-token-row="${BONK}"]`).waitFor();
      await app.screenshot("wallet-overview-dark");

      // The row's swap button opens the Swap tab paying with that token.
      await page.locator(`[data-token-row="${BIG}"] [data-swap-button]`).click();
      await page.locator('[data-tab-panel="swap"]').waitFor();
      await page.locator("[data-pay-symbol]").getByText(BIG.slice(0, 6)).waitFor();
      await page.locator('[data-menu="pay"] > button').click();
      await page.locator('[data-menu-list="pay"] [role="option"]').first().click();
      await page.locator('[data-menu="receive"] > button').click();
      await page.locator("[data-token-search]").fill("bon");
      await page.locator('[data-menu-list="receive"] [role="option"]', { hasText: "DezX...B263" }).click();
      await page.locator("[data-receive-symbol]").getByText("BONK").waitFor();

      // The answer for 1 SOL arrives after the one for 10 SOL and is not shown.
      await page.locator("#swap-amount").fill("1");
      await expect.poll(() => shell.heldCount("get_swap_quote")).toBe(1);
      await page.locator("#swap-amount").fill("10");
      await expect.poll(() => shell.heldCount("get_swap_quote")).toBe(2);
      const ten = {
        outAmount: "123456789000",
        priceImpactPct: "1.01",
        routePlan: [{ swapInfo: { label: "Meteora" } }],
      };
      await shell.release("get_swap_quote", ok(ten), 1);
      await page.locator("[data-quote-out]").getByText("~1,234,567.89 BONK").waitFor();
      await shell.release("get_swap_quote", ok({ outAmount: "1", priceImpactPct: "0" }), 0);
      await page.locator("[data-route]").getByText("Meteora").waitFor();
      expect(await page.locator("[data-quote-out]").textContent()).toBe("~1,234,567.89 BONK");
      expect((await app.argsOf("get_swap_quote")).map((a) => (a as { amount: number }).amount)).toEqual([
        1_000_000_000, 10_000_000_000,
      ]);
      await app.screenshot("wallet-swap-dark");
      await page.locator("[data-review-swap]").click();
      await page.locator("[data-slippage]").getByText("40.0%").waitFor();
      await shell.setFixture("execute_swap", ok({ signature: "SigSwap1" }));
      await page.locator("[data-swap-button]").click();
      await page.getByText("10 SOL swapped for 1,234,567.89 BONK").waitFor();
      expect(await argsText(app, "execute_swap")).toEqual([
        `{"fromPubkey":"${WALLET}","quoteResponse":${JSON.stringify(ten)}}`,
      ]);

      // Switches saved, then a failed save returns to the saved list.
      await tab(app, "manage");
      await app.screenshot("wallet-manage-dark");
      const save = page.locator("[data-save-selection]");
      expect(await save.isDisabled()).toBe(true);
      await page.locator(`[data-wallet-switch="${SECOND}"]`).click();
      await page.locator("[data-active-count]").getByText("2").waitFor();
      await shell.setFixture("update_active_wallets", ok(null));
      await save.click();
      await expect.poll(() => save.isDisabled()).toBe(true);
      expect(await app.argsOf("update_active_wallets")).toEqual([{ walletPubkeys: [WALLET, SECOND] }]);
      await shell.setFixture("get_config", configReply({ api_key: "k1", wallet_pubkeys: [WALLET, SECOND] }));
      await shell.setFixture("update_active_wallets", refuse("Failed to update wallets: disk full"));
      await page.locator(`[data-wallet-switch="${WALLET}"]`).click();
      expect(await page.locator(`[data-wallet-switch="${WALLET}"]`).getAttribute("aria-checked")).toBe(
        "false",
      );
      await save.click();
      await toast(app, "Failed to save wallet selection: Failed to update wallets: disk full");
      await expect
        .poll(() => page.locator(`[data-wallet-switch="${WALLET}"]`).getAttribute("aria-checked"))
        .toBe("true");
      expect(await save.isDisabled()).toBe(true);

      // Backup with a wrong, then the right passphrase.
      await shell.setFixture("export_private_key", [
        refuse("Invalid passphrase or corrupted keystore"),
        ok(SECRET_KEY),
      ]);
      await page.locator(`[data-open-backup="${WALLET}"]`).click();
      const panel = page.locator(`[data-backup-panel="${WALLET}"]`);
      await panel.locator("[data-reveal-passphrase]").press("Enter");
      await panel.getByText("Passphrase is required").waitFor();
      await panel.locator("[data-reveal-passphrase]").fill("wrong one");
      expect(await maskFaces(app)).toEqual({ fields: 1, faces: [await textFace(app)] });
      await panel.locator("[data-reveal-key]").click();
      await panel.getByText("Invalid passphrase or corrupted keystore").waitFor();
      await panel.locator("[data-reveal-passphrase]").fill("correct horse");
      await panel.locator("[data-reveal-key]").click();
      await panel.locator('[data-secret-key][data-shown="false"]').waitFor();
      await panel.locator("[data-toggle-key]").click();
      await panel.locator('[data-secret-key][data-shown="true"]').getByText(SECRET_KEY).waitFor();
      expect(await app.argsOf("export_private_key")).toEqual([
        { pubkey: WALLET, passphrase: "wrong one" },
        { pubkey: WALLET, passphrase: "correct horse" },
      ]);
      await panel.locator("[data-backup-done]").click();
      expect(await page.getByText(SECRET_KEY).count()).toBe(0);

      // Delete after a backup: the backend drops the key from the settings itself, nothing writes them over.
      await shell.setFixture("export_private_key", ok(SECRET_KEY));
      await shell.setFixture("delete_wallet", ok(null));
      await shell.setFixture("unregister_wallet", refuse("API key not configured"));
      await page.locator(`[data-wallet-card="${SECOND}"]`).hover();
      await page.locator(`[data-open-delete="${SECOND}"]`).click();
      const dialog = page.locator("[data-delete-dialog]");
      await dialog.locator("[data-to-confirm]").getByText("Skip, Delete Anyway").waitFor();
      // The backdrop dims the whole window: a press on the sidebar's Settings item only closes the dialog.
      const seen = await backdropOverSidebar(page, ":has(> [data-delete-dialog])");
      expect(seen.covers).toEqual(seen.window);
      expect(seen.onSidebar).toBe("backdrop");
      await page.mouse.click(seen.point.x, seen.point.y);
      await dialog.waitFor({ state: "detached" });
      await page
        .locator('[data-screen="dashboard"][data-active-view="wallet"] [data-tab-panel="manage"]')
        .waitFor();
      await page.locator(`[data-wallet-card="${SECOND}"]`).hover();
      await page.locator(`[data-open-delete="${SECOND}"]`).click();
      await dialog.locator("[data-to-confirm]").getByText("Skip, Delete Anyway").waitFor();
      await dialog.locator("[data-reveal-passphrase]").fill("correct horse");
      await dialog.locator("[data-reveal-key]").click();
      await dialog.locator("[data-to-confirm]").getByText("Continue").click();
      await page.locator('[data-delete-dialog="confirm"]').waitFor();
      await app.screenshot("wallet-delete-dark");
      await shell.setFixture("list_wallets", ok([WALLET]));
      await shell.setFixture("get_config", configReply({ api_key: "k1", wallet_pubkeys: [WALLET] }));
      const configReads = (await argsText(app, "get_config")).length;
      await dialog.locator("[data-permanently-delete]").click();
      await toast(app, "Wallet deleted locally but could not be unregistered from the API.");
      await page.locator(`[data-wallet-card="${SECOND}"]`).waitFor({ state: "detached" });
      expect(await app.argsOf("delete_wallet")).toEqual([{ pubkey: SECOND }]);
      expect(await app.argsOf("unregister_wallet")).toEqual([{ walletPubkey: SECOND }]);
      expect(await app.argsOf("save_config")).toEqual([]);
      expect((await argsText(app, "get_config")).length).toBeGreaterThan(configReads);

      // Add by import (a weak passphrase refused first), then by generation.
      await shell.setFixture("import_wallet", ok(ADDED));
      await shell.setFixture("register_wallet", [ok(null), refuse("Wallet registration failed (500)")]);
      await page.locator("[data-open-add]").click();
      await page.locator("#add-secret").fill(`  ${SECRET_KEY}\n`);
      await page.locator("#add-passphrase").fill("password");
      await page.locator("#add-confirm").fill("password");
      // Passphrases are masked in the page's text face: a monospaced one draws the dots small and far apart.
      expect(await maskFaces(app)).toEqual({ fields: 2, faces: [await textFace(app)] });
      await page.locator("[data-add-submit]").click();
      await page.getByText("Passphrase is too weak. Use a mix of letters, numbers, and symbols.").waitFor();
      await page.locator("#add-passphrase").fill("Correct-Horse-9");
      await page.locator("#add-confirm").fill("Correct-Horse-9");
      await app.screenshot("wallet-add-dark");
      await shell.setFixture("list_wallets", ok([WALLET, ADDED]));
      await page.locator("#add-confirm").press("Enter");
      await page.locator(`[data-wallet-card="${ADDED}"]`).waitFor();
      expect(await page.locator(`[data-wallet-switch="${ADDED}"]`).getAttribute("aria-checked")).toBe(
        "false",
      );
      expect(await app.argsOf("import_wallet")).toEqual([
        { secretKeyB58: SECRET_KEY, passphrase: "Correct-Horse-9" },
      ]);
      await shell.setFixture("generate_wallet", ok(SECOND));
      await page.locator("[data-open-add]").click();
      await page.locator('[data-mode="generate"]').click();
      await page.locator("#add-passphrase").fill("Another-Pass-7");
      await page.locator("#add-confirm").fill("Another-Pass-8");
      await page.locator("[data-add-submit]").click();
      await page.getByText("Passphrases do not match").waitFor();
      await page.locator("#add-confirm").fill("Another-Pass-7");
      await shell.setFixture("list_wallets", ok([WALLET, ADDED, SECOND]));
      await page.locator("[data-add-submit]").click();
      await toast(
        app,
        "Wallet created but registration failed. Copy trading may not work until you reconnect.",
      );
      await page.locator(`[data-wallet-card="${SECOND}"]`).waitFor();
      expect(await app.argsOf("generate_wallet")).toEqual([{ passphrase: "Another-Pass-7" }]);
      expect(await app.argsOf("register_wallet")).toEqual([
        { walletPubkey: ADDED },
        { walletPubkey: SECOND },
      ]);

      for (const id of ["send", "receive"]) {
        await tab(app, id);
        await app.screenshot(`wallet-${id}-dark`);
      }
    } finally {
      await app.close();
    }
  });

  it.each(["en-US", "ja-JP", "ar-EG"])(
    "opens every picker whole in the window, under its button or above it when there is no room (%s)",
    async (locale) => {
      const app = await openWallet({ locale });
      try {
        const { page } = app;
        const pickers: [string, string[]][] = [
          ["swap", ["wallet", "pay", "receive"]],
          ["send", ["wallet", "asset"]],
        ];
        for (const [id, names] of pickers) {
          await tab(app, id);
          for (const name of names) {
            const button = `[data-menu="${name}"] > button`;
            await page.locator(button).click();
            await page.locator('[role="listbox"] [role="option"]').first().waitFor();
            const seen = await openMenuSeen(page, button);
            expect(seen.rows, `${locale} ${id} ${name}`).toBeGreaterThan(1);
            expect(seen.unreached, `${locale} ${id} ${name}`).toEqual([]);
            expect(seen.inWindow, `${locale} ${id} ${name}`).toBe(true);
            expect(seen.edges, `${locale} ${id} ${name}`).toEqual([0, 0]);
            if (id === "swap" && name === "receive")
              await app.screenshot(`wallet-swap-receive-menu-${locale}`);
            await page.locator(button).click();
            await page.locator('[role="listbox"]').waitFor({ state: "detached" });
          }
        }

        // With the button at the bottom of the smallest window the menu opens above it, still whole.
        await tab(app, "swap");
        await page.setViewportSize({ width: 900, height: 600 });
        const receive = '[data-menu="receive"] > button';
        await page.locator(receive).evaluate((node) => node.scrollIntoView({ block: "end" }));
        await page.locator(receive).click();
        await page
          .getByText(locale === "en-US" ? "Search for more tokens above" : /./)
          .first()
          .waitFor();
        const low = await openMenuSeen(page, receive);
        expect(low.roomBelow).toBeLessThan(low.height);
        expect(low.side).toBe("above");
        expect(low.unreached).toEqual([]);
        expect(low.inWindow).toBe(true);
        expect(low.edges).toEqual([0, 0]);
        // A press outside closes it, and so does Escape.
        await page.mouse.click(5, 300);
        await page.locator('[role="listbox"]').waitFor({ state: "detached" });
        await page.locator(receive).click();
        await page.keyboard.press("Escape");
        await page.locator('[role="listbox"]').waitFor({ state: "detached" });
      } finally {
        await app.close();
      }
    },
  );

  it("reads right to left in Arabic on every tab", async () => {
    const app = await openWallet({ locale: "ar-EG" });
    try {
      const { page } = app;
      await page.locator(`[data-token-row="${BONK}"]`).waitFor();
      await page.getByRole("heading", { name: ar.walletPage.wallet }).waitFor();
      for (const id of ["overview", "send", "receive", "swap", "manage"]) {
        await tab(app, id);
        if (id === "receive") await page.locator(`[data-qr-code="${WALLET}"]`).waitFor();
        expect(await misdirectedBlocks(page)).toEqual([]);
        await app.screenshot(`wallet-${id}-ar-light`);
      }
      // Right to left the delete dialog's backdrop covers the window too, the sidebar on the right with it.
      await page.locator(`[data-wallet-card="${SECOND}"]`).hover();
      await page.locator(`[data-open-delete="${SECOND}"]`).click();
      await page.locator('[data-delete-dialog="backup"]').waitFor();
      const seen = await backdropOverSidebar(page, ":has(> [data-delete-dialog])");
      expect(seen.covers).toEqual(seen.window);
      expect(seen.point.x).toBeGreaterThan(seen.window[2]! / 2);
      expect(seen.onSidebar).toBe("backdrop");
      await page.mouse.click(seen.point.x, seen.point.y);
      await page.locator("[data-delete-dialog]").waitFor({ state: "detached" });
      expect(await page.locator("[data-screen=dashboard]").getAttribute("data-active-view")).toBe("wallet");
      // Escape closes it on either step, and nothing is deleted.
      for (const step of ["backup", "confirm"]) {
        await page.locator(`[data-wallet-card="${SECOND}"]`).hover();
        await page.locator(`[data-open-delete="${SECOND}"]`).click();
        await page.locator('[data-delete-dialog="backup"]').waitFor();
        if (step === "confirm") await page.locator("[data-to-confirm]").click();
        await page.locator(`[data-delete-dialog="${step}"]`).waitFor();
        await page.keyboard.press("Escape");
        await page.locator("[data-delete-dialog]").waitFor({ state: "detached" });
      }
      expect(await app.argsOf("delete_wallet")).toEqual([]);
    } finally {
      await app.close();
    }
  });
});
