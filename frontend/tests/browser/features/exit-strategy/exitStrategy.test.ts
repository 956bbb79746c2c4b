import type { Browser } from "playwright-core";
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import type { AppConfig } from "../../../../src/bridge/contract";
import ar from "../../../../src/i18n/locales/ar.json";
import { ONBOARDED_STORAGE, ok } from "../../../support/fixtures";
import { dashboardFixtures } from "../../../support/positions";
import { launchBrowser, misdirectedBlocks, openApp, type AppPage, type OpenOptions } from "../../harness";

let browser: Browser;
beforeAll(async () => {
  browser = await launchBrowser();
});
afterAll(async () => {
  await browser?.close();
});

async function openEditor(options: OpenOptions = {}) {
  const app = await openApp(browser, {
    storage: ONBOARDED_STORAGE,
    ...options,
    fixtures: {
      ...dashboardFixtures([]),
      save_config: ok(null),
      update_strategy: ok(null),
      ...options.fixtures,
    },
  });
  const field = app.page.locator('input[type="password"]');
  await field.fill("correct horse");
  await field.press("Enter");
  await app.page.waitForSelector('[data-screen="dashboard"][data-connected="true"]');
  await app.page.locator('[data-sidebar] [data-view="exit-strategy"]').click();
  await app.page.locator("[data-strategy-editor]").waitFor();
  await app.settle();
  return app;
}

const commands = async (app: AppPage) =>
  (await app.calls()).map((c) => c.name).filter((n) => n === "save_config" || n === "update_strategy");

const setSwitch = async (app: AppPage, name: string, on: boolean) => {
  const control = app.page.locator(`[data-switch="${name}"]`);
  if ((await control.getAttribute("aria-checked")) !== String(on)) await control.click();
  await app.page.locator(`[data-switch="${name}"][aria-checked="${on}"]`).waitFor();
};

const leaveView = async (app: AppPage) => {
  await app.page.locator('[data-sidebar] [data-view="active"]').click();
  await app.page.locator("[data-strategy-editor]").waitFor({ state: "detached" });
};

describe("the exit strategy editor", () => {
  it("refuses a strategy that closes nothing, and saves an edit when the view is left before the delay", async () => {
    const app = await openEditor({ clock: true });
    try {
      const { page } = app;
      // From here on the page's time moves only when the test moves it: no delayed save fires by itself.
      await page.clock.pauseAt(new Date("2026-01-01T01:00:00Z"));
      await app.screenshot("exit-strategy-light");
      await setSwitch(app, "target-profit", false);
      await setSwitch(app, "stop-loss", false);
      await setSwitch(app, "deadline-timeout", false);
      const problem = page.locator('[data-strategy-problem="no-exit"]');
      await problem.waitFor();
      expect(await problem.innerText()).toMatch(/^Not saved: Turn on at least one of Target Profit/);
      await page.clock.runFor(600);
      expect(await commands(app)).toEqual([]);
      // Leaving saves what is pending, which here is refused.
      await leaveView(app);
      expect(await commands(app)).toEqual([]);

      await page.locator('[data-sidebar] [data-view="exit-strategy"]').click();
      await page.locator("[data-strategy-editor]").waitFor();
      await setSwitch(app, "stop-loss", true);
      const stopLoss = page.locator("#stop-loss");
      await stopLoss.fill("7.5");
      await stopLoss.blur();
      await page.locator("#deadline-timeout").fill("1.9");
      expect(await page.locator("#deadline-timeout").inputValue()).toBe("1");
      await page.clock.runFor(400);
      expect(await commands(app)).toEqual([]);
      await leaveView(app);
      await expect.poll(() => commands(app)).toEqual(["save_config", "update_strategy"]);
      const [saved] = (await app.argsOf("save_config")) as { config: AppConfig }[];
      expect(saved!.config.strategy.stop_loss_pct).toBe(7.5);
      expect(saved!.config.strategy.stop_loss_enabled).toBe(true);
      expect(saved!.config.deadline_timeout_sec).toBe(1);
      expect(saved!.config.api_key).toBe("k1");
      expect(await app.argsOf("update_strategy")).toEqual([{ strategy: saved!.config.strategy }]);
      expect(app.errors).toEqual([]);
    } finally {
      await app.close();
    }
  });

  it("builds the exit ladder, notes what looks wrong, and shows a failed save", async () => {
    const app = await openEditor({
      colorScheme: "dark",
      fixtures: { save_config: JSON.stringify({ err: "Write error: disk full" }) },
    });
    try {
      const { page } = app;
      await setSwitch(app, "exit-ladder", true);
      await page.locator('[data-ladder-level="1"]').waitFor();
      expect(await page.locator("#target-profit").isDisabled()).toBe(true);
      expect(await page.locator('[data-switch="target-profit"]').isDisabled()).toBe(true);
      expect(await page.locator("[data-ladder-summary]").innerText()).toMatch(
        /^2 levels · 60% total sell · /,
      );
      expect(await page.locator("[data-remove-level]").first().isHidden()).toBe(true);
      await page.locator("[data-add-level]").click();
      const sell = page.locator('[data-ladder-level="2"]').getByRole("spinbutton", { name: "Sell %" });
      await sell.fill("50");
      await sell.blur();
      await page.locator('[data-ladder-notice="total"]').waitFor();
      const trigger = page
        .locator('[data-ladder-level="2"]')
        .getByRole("spinbutton", { name: "Trigger PnL" });
      expect(await trigger.inputValue()).toBe("200");
      await trigger.fill("40");
      await trigger.blur();
      await page.locator('[data-ladder-notice="ascending"]').waitFor();
      await app.settle();
      await app.screenshot("exit-strategy-ladder-dark");

      // A failed save is shown, not only written to the console.
      await page
        .locator('[role="status"][data-toast-type="error"]', {
          hasText: "Exit strategy not saved: Write error: disk full",
        })
        .waitFor();
      await page.locator("[data-save-failure]").waitFor();
      const lastSaved = async () =>
        ((await app.argsOf("save_config")) as { config: AppConfig }[]).at(-1)?.config.strategy;
      await expect
        .poll(async () => (await lastSaved())?.take_profit_levels)
        .toEqual([
          { profit_pct: 50, sell_pct: 30, trailing_stop_pct: 5 },
          { profit_pct: 100, sell_pct: 30, trailing_stop_pct: 5 },
          { profit_pct: 40, sell_pct: 50, trailing_stop_pct: 5 },
        ]);
      expect((await lastSaved())?.target_profit_enabled).toBe(false);
      // The session hears of a strategy only after the settings file took it.
      expect(await commands(app)).not.toContain("update_strategy");
      expect(app.errors.filter((e) => !e.startsWith("Auto-save failed:"))).toEqual([]);
    } finally {
      await app.close();
    }
  });

  it("reads right to left in Arabic", async () => {
    const app = await openEditor({ locale: "ar-EG" });
    try {
      await setSwitch(app, "exit-ladder", true);
      await app.page.getByText(ar.strategy.liquidityGuard).waitFor();
      await app.settle();
      expect(await misdirectedBlocks(app.page)).toEqual([]);
      await app.screenshot("exit-strategy-ar-light");
    } finally {
      await app.close();
    }
  });
});
