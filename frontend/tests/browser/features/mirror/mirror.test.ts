import type { Browser } from "playwright-core";
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import type { WatchWalletConfig } from "../../../../src/bridge/contract";
import { configReply, ok, refuse } from "../../../support/fixtures";
import { WALLET, dashboardViewFixtures, openDashboardView, toastWith } from "../../dashboardApp";
import { SNS_RESOLVER_ORIGIN, launchBrowser, misdirectedBlocks, type AppPage } from "../../harness";

let browser: Browser;
beforeAll(async () => {
  browser = await launchBrowser();
});
afterAll(async () => {
  await browser?.close();
});

const WHALE = "9WzDXwBbmkg8ZTbNMqUxvQRAyrZzDsGYdLVL9zYtAWWM";
const NAMED = "HN7cABqLq46Es1jh92dQQisAq662SmxELLLsHHe4YWrH";
const MIRRORED = {
  position_id: 21,
  token_account: "Acct21",
  wallet_pubkey: WALLET,
  mint: "Mint21xKXtg2CW87d97TXJSDpbD5jBkheTqA83TZ",
  tokens: 1_000_000,
  entry_quote_units: 100_000_000,
  current_profit_units: 20_000_000,
  current_proceeds_units: 120_000_000,
  last_update_ms: 0,
  pnl_history: [],
  token_symbol: "WIF",
  token_name: "Dog Wif Hat",
  watched: true,
  mirror_source: WHALE,
  quote_asset: "SOL",
};

const setFixture = (app: AppPage, name: string, reply: string) =>
  app.page.evaluate(
    ([n, r]) =>
      (
        window as unknown as { __fakeBridge: { setFixture(n: string, r: string): void } }
      ).__fakeBridge.setFixture(n!, r!),
    [name, reply] as const,
  );
const updates = async (app: AppPage) =>
  ((await app.argsOf("update_watch_wallets")) as { wallets: WatchWalletConfig[] }[]).map((a) => a.wallets);
async function nextUpdate(app: AppPage, count: number): Promise<WatchWalletConfig[]> {
  await app.page.waitForFunction(
    (n) =>
      (window as unknown as { __fakeBridge: { calls: { name: string }[] } }).__fakeBridge.calls.filter(
        (c) => c.name === "update_watch_wallets",
      ).length >= n,
    count,
  );
  return (await updates(app))[count - 1]!;
}

describe("the mirror view", () => {
  it("adds by address and by name, edits, switches and removes wallets, each through the settings", async () => {
    const config = {
      watch_wallets: [{ pubkey: WHALE, label: "Whale", buy_amount: 0.5, buy_amount_usd1: 10 }],
      mirror_usd1: true,
    };
    const app = await openDashboardView(browser, "mirror", {
      config,
      fixtures: {
        ...dashboardViewFixtures(config),
        get_positions: ok([MIRRORED]),
        update_watch_wallets: ok(null),
        fetch_mirror_stats: ok({
          wallets: [],
          summary: { total_mirrored_trades: 0, total_mirrored_profit_units: 0, mirror_win_rate_pct: 0 },
        }),
      },
    });
    const resolved: string[] = [];
    await app.page.route(`${SNS_RESOLVER_ORIGIN}/**`, (route) => {
      resolved.push(new URL(route.request().url()).pathname);
      const known = route.request().url().endsWith("/resolve/trader");
      return route.fulfill({
        status: known ? 200 : 404,
        headers: { "Content-Type": "application/json", "Access-Control-Allow-Origin": "*" },
        body: JSON.stringify(known ? { s: "ok", result: NAMED } : { error: "not found" }),
      });
    });
    try {
      const { page } = app;
      const whale = page.locator(`[data-watch-wallet="${WHALE}"]`);
      await whale.waitFor();
      expect(await page.locator("[data-slots]").innerText()).toBe("1 of 25 slots used");
      // Its mirrored position shows under it; a wallet without positions says so.
      await whale.locator('[data-position-id="21"]').waitFor();
      expect(await whale.locator('[data-amount="usd1"]').inputValue()).toBe("10");
      expect(await app.argsOf("fetch_mirror_stats")).toHaveLength(1);

      const field = page.locator("[data-add-field]");
      await field.fill("not an address");
      await page.locator("[data-add-wallet]").click();
      await page
        .locator('[data-add-error="mirror.invalidAddress"]')
        .getByText("Invalid Solana address")
        .waitFor();
      await field.fill(WHALE);
      await field.press("Enter");
      await page.locator('[data-add-error="mirror.alreadyWatching"]').waitFor();
      await field.fill("nobody.sol");
      await field.press("Enter");
      await page.locator('[data-add-error="mirror.domainNotFound"]').waitFor();
      expect(await updates(app)).toEqual([]);

      await field.fill("trader.sol");
      await field.press("Enter");
      expect(await nextUpdate(app, 1)).toEqual([
        config.watch_wallets[0],
        { pubkey: NAMED, label: "trader.sol", buy_amount: 0.1, buy_amount_usd1: 5, enabled: true },
      ]);
      expect(resolved).toEqual(["/resolve/nobody", "/resolve/trader"]);
      expect(await field.inputValue()).toBe("");
      const named = page.locator(`[data-watch-wallet="${NAMED}"]`);
      await named.getByText("No open positions").waitFor();
      await app.settle();
      await app.screenshot("mirror-light");

      await named.locator("[data-edit-nickname]").click();
      const nickname = named.locator("[data-nickname-field]");
      await nickname.fill("  Trader Joe ");
      await nickname.press("Enter");
      expect((await nextUpdate(app, 2))[1]).toEqual({
        pubkey: NAMED,
        label: "Trader Joe",
        buy_amount: 0.1,
        buy_amount_usd1: 5,
        enabled: true,
      });

      const sol = named.locator('[data-amount="sol"]');
      await sol.fill("-1");
      await sol.blur();
      expect((await nextUpdate(app, 3))[1]!.buy_amount).toBe(0);

      // A wallet without the flag counts as on; switching it stores false.
      await whale.getByRole("switch").click();
      expect((await nextUpdate(app, 4))[0]).toEqual({ ...config.watch_wallets[0], enabled: false });
      await page.locator(`[data-watch-wallet="${WHALE}"][data-enabled="false"]`).waitFor();

      expect(await named.locator("[data-remove-wallet]").getAttribute("title")).toBe("Remove");
      await named.locator("[data-remove-wallet]").click();
      expect(await nextUpdate(app, 5)).toEqual([{ ...config.watch_wallets[0], enabled: false }]);
      await named.waitFor({ state: "detached" });
      expect(app.errors.filter((e) => !e.startsWith("Failed to load resource"))).toEqual([]);
    } finally {
      await app.close();
    }
  });

  it("tells of a refused change and shows the list the settings file holds", async () => {
    const config = { watch_wallets: [{ pubkey: WHALE, label: "Whale" }] };
    const app = await openDashboardView(browser, "mirror", {
      config,
      colorScheme: "dark",
      fixtures: {
        update_watch_wallets: refuse("Stream not connected"),
        fetch_mirror_stats: refuse("API key not configured"),
      },
    });
    try {
      const { page } = app;
      await page.locator(`[data-watch-wallet="${WHALE}"]`).waitFor();
      // The file already holds the new wallet, as it does when the running stream refused the change.
      await setFixture(
        app,
        "get_config",
        configReply({
          api_key: "k1",
          wallet_pubkeys: [WALLET],
          watch_wallets: [{ pubkey: WHALE, label: "Whale" }, { pubkey: NAMED }],
        }),
      );
      await page.locator("[data-add-field]").fill(NAMED);
      await page.locator("[data-add-wallet]").click();
      await toastWith(app, "Failed to update watched wallets: Stream not connected");
      await page.locator(`[data-watch-wallet="${NAMED}"]`).waitFor();
      // Then the file is back to the one wallet: the next refused change shows that.
      await setFixture(
        app,
        "get_config",
        configReply({ api_key: "k1", wallet_pubkeys: [WALLET], ...config }),
      );
      await page.locator(`[data-watch-wallet="${NAMED}"] [data-remove-wallet]`).click();
      await page.locator(`[data-watch-wallet="${NAMED}"]`).waitFor({ state: "detached" });
      await page.locator(`[data-watch-wallet="${WHALE}"] [data-edit-nickname]`).click();
      const nickname = page.locator("[data-nickname-field]");
      await nickname.fill("Big");
      await nickname.press("Enter");
      await page.locator(`[data-watch-wallet="${WHALE}"]`).getByText("Whale").waitFor();
      const logged = (await app.argsOf("log_error")) as { source: string }[];
      expect(logged.filter((l) => l.source === "mirror").length).toBeGreaterThanOrEqual(2);
      await app.settle();
      await app.screenshot("mirror-dark");
    } finally {
      await app.close();
    }
  });

  it("shows the empty list in Arabic", async () => {
    const app = await openDashboardView(browser, "mirror", { locale: "ar" });
    try {
      await app.page.locator("[data-mirror-empty]").waitFor();
      expect(await misdirectedBlocks(app.page)).toEqual([]);
      await app.screenshot("mirror-empty-ar-light");
    } finally {
      await app.close();
    }
  });
});
