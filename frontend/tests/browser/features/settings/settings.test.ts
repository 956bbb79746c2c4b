import type { Browser } from "playwright-core";
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import type { AppConfig } from "../../../../src/bridge/contract";
import { ONBOARDED_STORAGE, ok, refuse } from "../../../support/fixtures";
import { WALLET, dashboardFixtures } from "../../../support/positions";
import { launchBrowser, openApp, type AppPage, type OpenOptions } from "../../harness";

let browser: Browser;
beforeAll(async () => {
  browser = await launchBrowser();
});
afterAll(async () => {
  await browser?.close();
});

const OFFER = {
  rid: 1,
  currentVersion: "1.0.5",
  version: "1.0.6",
  date: "2026-12-01T00:00:00Z",
  body: "Fixes",
};

function fixtures(config: Partial<AppConfig>) {
  return {
    ...dashboardFixtures([], config),
    save_config: ok(null),
    set_tray_visible: ok(null),
    update_watch_wallets: ok(null),
    "plugin:updater|check": ok(null),
    "plugin:updater|download_and_install": ok(null),
    "plugin:process|restart": ok(null),
  };
}

async function openSettings(options: OpenOptions & { config?: Partial<AppConfig> } = {}): Promise<AppPage> {
  const app = await openApp(browser, {
    storage: ONBOARDED_STORAGE,
    ...options,
    fixtures: { ...fixtures(options.config ?? {}), ...options.fixtures },
  });
  const field = app.page.locator('input[type="password"]');
  await field.fill("correct horse");
  await field.press("Enter");
  await app.page.waitForSelector('[data-screen="dashboard"][data-connected="true"]');
  await app.page.keyboard.press("Control+,");
  await app.page.locator('[data-settings-card="about"]').waitFor();
  return app;
}

const savedConfigs = async (app: AppPage) =>
  ((await app.argsOf("save_config")) as { config: AppConfig }[]).map((a) => a.config);
const setFixture = (app: AppPage, name: string, reply: string) =>
  app.page.evaluate(
    ([n, r]) =>
      (
        window as unknown as { __fakeBridge: { setFixture(n: string, r: string): void } }
      ).__fakeBridge.setFixture(n!, r!),
    [name, reply],
  );
// The dashboard's own look for updates comes a few seconds after it is shown; the tests that script the
// updater's answers wait for it first, so that it takes none of them.
const firstLookDone = (app: AppPage) =>
  app.page.waitForFunction(
    () =>
      (window as unknown as { __fakeBridge: { calls: { name: string }[] } }).__fakeBridge.calls.some(
        (c) => c.name === "plugin:updater|check",
      ),
    undefined,
    { timeout: 20_000 },
  );
const callNames = async (app: AppPage) => (await app.calls()).map((c) => c.name);

// Scrolls the page's column so that a card is in view, then pictures the window.
async function pictureAt(app: AppPage, card: string, name: string) {
  await app.page
    .locator(`[data-settings-card="${card}"]`)
    .evaluate((el) => el.scrollIntoView({ block: "start" }));
  await app.settle();
  await app.screenshot(name);
}

describe("the settings page", () => {
  it("saves each control's key, runs its follow-up, and puts back what the backend holds after a refused save", async () => {
    const app = await openSettings({
      config: { watch_wallets: [{ pubkey: WALLET, buy_amount: 0.1 }], quick_buy_amounts_sol: [0.1, 0.25, 1] },
    });
    try {
      const { page } = app;
      expect(await page.locator("[data-app-version]").textContent()).toBe("1.0.5");
      expect(await page.locator("[data-platform]").textContent()).toBe("Linux");
      // No biometric facility on Linux: no Touch ID row.
      expect(await page.locator('[data-setting="touch_id"]').count()).toBe(0);
      expect(await page.locator('[data-setting="show_tray_icon"]').textContent()).toContain("Linux");
      await pictureAt(app, "connection", "settings-top-light");

      // The menu-bar switch: saved first, then the tray told.
      await page.locator('[data-setting="show_tray_icon"] [role="switch"]').click();
      await page.waitForFunction(() =>
        (window as unknown as { __fakeBridge: { calls: { name: string }[] } }).__fakeBridge.calls.some(
          (c) => c.name === "set_tray_visible",
        ),
      );
      const names = await callNames(app);
      expect(names.lastIndexOf("save_config")).toBeLessThan(names.lastIndexOf("set_tray_visible"));
      expect((await savedConfigs(app)).at(-1)?.show_tray_icon).toBe(false);
      expect(await app.argsOf("set_tray_visible")).toEqual([{ visible: false }]);

      await page.getByRole("combobox", { name: "Currency" }).selectOption("eur");
      await expect.poll(async () => (await savedConfigs(app)).at(-1)?.currency).toBe("eur");

      // The tip: clamped as typed, saved on leaving the field.
      await page.locator("[data-advanced]").click();
      const tip = page.locator("#settings-tip");
      await tip.fill("5");
      await tip.blur();
      await expect.poll(async () => (await savedConfigs(app)).at(-1)?.tip_lamports).toBe(100_000_000);
      expect(await tip.inputValue()).toBe("0.1");
      await page.locator('[data-send-mode="rpc"]').click();
      await expect.poll(async () => (await savedConfigs(app)).at(-1)?.send_mode).toBe("rpc");
      expect(await page.locator("#settings-tip").count()).toBe(0);

      // The API key: cleared and left stores null.
      const key = page.locator("#settings-api-key");
      await key.fill("");
      await key.blur();
      await expect.poll(async () => (await savedConfigs(app)).at(-1)?.api_key).toBeNull();

      // The trading card: a chip added in order, the slippage saved per keystroke, the mirror follow-up.
      await pictureAt(app, "trading", "settings-trading-light");
      const sol = page.locator('[data-chips="quick_buy_amounts_sol"]');
      await sol.locator("input").fill("0.25");
      await sol.locator("input").press("Enter");
      await sol.locator("input").fill("0.5");
      await sol.locator("input").press("Enter");
      await expect
        .poll(async () => (await savedConfigs(app)).at(-1)?.quick_buy_amounts_sol)
        .toEqual([0.1, 0.25, 0.5, 1]);
      await page.locator('[data-chips="quick_buy_amounts_sol"] input').waitFor({ state: "detached" });
      const slippage = page.locator('[data-setting="slippage"] input');
      await slippage.fill("2.75");
      await expect.poll(async () => (await savedConfigs(app)).at(-1)?.slippage_bps).toBe(275);
      await page.locator('[data-setting="mirror_usd1"] [role="switch"]').click();
      await expect.poll(async () => (await app.argsOf("update_watch_wallets")).length).toBe(1);

      // A refused save: a toast, and the switch shows what the backend answers again.
      await setFixture(app, "save_config", refuse("Write error: disk full"));
      const sound = page.locator('[data-setting="notification_sound"] [role="switch"]');
      expect(await sound.getAttribute("aria-checked")).toBe("true");
      await sound.click();
      await page
        .locator('[role="status"][data-toast-type]', {
          hasText: "Settings not saved: Write error: disk full",
        })
        .waitFor();
      await expect.poll(() => sound.getAttribute("aria-checked")).toBe("true");
      await pictureAt(app, "about", "settings-about-light");
    } finally {
      await app.close();
    }
  });

  it("looks for updates from the About card and shows a failed check as a failure", async () => {
    const app = await openSettings({
      colorScheme: "dark",
      config: {},
      fixtures: { get_notification_status: ok("denied") },
    });
    try {
      const { page } = app;
      await firstLookDone(app);
      await setFixture(
        app,
        "plugin:updater|check",
        refuse("The update manifest could not be fetched: Could not resolve host"),
      );
      await page.locator("[data-notifications-denied]").waitFor();
      expect(await page.locator("[data-notifications-denied]").textContent()).toContain("Linux");
      await pictureAt(app, "connection", "settings-top-dark");
      const control = page.locator("[data-update-control]");
      await control.click();
      await page.locator('[data-update-control="failed"]').waitFor();
      expect(await control.textContent()).toContain("Update check failed");
      expect(await control.textContent()).toContain("Could not resolve host");
      await pictureAt(app, "about", "settings-about-dark");
      await setFixture(app, "plugin:updater|check", ok(OFFER));
      await control.click();
      await page.locator('[data-update-control="available"]').waitFor();
      expect(await control.textContent()).toBe("Update to 1.0.6");
      await control.click();
      await expect.poll(async () => (await callNames(app)).includes("plugin:process|restart")).toBe(true);
      expect(await app.argsOf("plugin:updater|download_and_install")).toEqual([{ rid: 1 }]);
    } finally {
      await app.close();
    }
  });

  it("in Arabic lays the page out right to left", async () => {
    const app = await openSettings({ locale: "ar" });
    try {
      expect(await app.page.evaluate(() => document.documentElement.dir)).toBe("rtl");
      await pictureAt(app, "display", "settings-display-light-ar");
      await app.page.getByRole("combobox", { name: "اللغة" }).selectOption("en");
      await expect.poll(() => app.page.evaluate(() => document.documentElement.dir)).toBe("ltr");
    } finally {
      await app.close();
    }
  });
});

describe("the dashboard's update dialog", () => {
  it("shows every outcome of the app menu's check, and a failed install with its reason", async () => {
    const app = await openSettings({
      fixtures: {
        get_error_log: ok([]),
        "plugin:updater|download_and_install": refuse("The update's signature is not valid"),
      },
    });
    try {
      const { page } = app;
      await firstLookDone(app);
      await setFixture(
        app,
        "plugin:updater|check",
        refuse("The update manifest could not be read: not a JSON object"),
      );
      await app.emit("menu-check-updates");
      await page.locator('[data-update-dialog="failed"]').waitFor();
      expect(await page.locator("[data-update-dialog]").textContent()).toContain("Update check failed");
      expect(await page.locator("[data-update-failure]").textContent()).toBe(
        "The update manifest could not be read: not a JSON object",
      );
      await app.settle();
      await app.screenshot("update-dialog-failed-light");
      await page.getByRole("button", { name: "Close" }).click();
      await page.locator("[data-update-dialog]").waitFor({ state: "detached" });

      await setFixture(app, "plugin:updater|check", ok(OFFER));
      await app.emit("menu-check-updates");
      await page.locator('[data-update-dialog="available"]').waitFor();
      expect(await page.locator("[data-update-dialog]").textContent()).toContain(
        "Version 1.0.6 is ready to install.",
      );
      await app.settle();
      await app.screenshot("update-dialog-available-light");
      await page.getByRole("button", { name: "Install & Restart" }).click();
      await page.locator('[data-update-dialog="failed"]').waitFor();
      expect(await page.locator("[data-update-failure]").textContent()).toBe(
        "The update's signature is not valid",
      );
      expect(await callNames(app)).not.toContain("plugin:process|restart");
      const logged = (await app.argsOf("log_error")) as { source: string; message: string }[];
      expect(logged).toContainEqual({
        source: "updater",
        message: "Update failed: The update's signature is not valid",
      });
      // Escape is the failure's Close button, and the offer's Later.
      await page.keyboard.press("Escape");
      await page.locator("[data-update-dialog]").waitFor({ state: "detached" });
      await setFixture(app, "plugin:updater|check", ok(OFFER));
      await app.emit("menu-check-updates");
      await page.locator('[data-update-dialog="available"]').waitFor();
      await page.keyboard.press("Escape");
      await page.locator("[data-update-dialog]").waitFor({ state: "detached" });
      expect(await callNames(app)).not.toContain("plugin:process|restart");
    } finally {
      await app.close();
    }
  });
});
