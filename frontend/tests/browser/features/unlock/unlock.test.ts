import type { Browser } from "playwright-core";
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { ONBOARDED_STORAGE, configReply, ok, refuse } from "../../../support/fixtures";
import { launchBrowser, misdirectedBlocks, openApp } from "../../harness";

let browser: Browser;
beforeAll(async () => {
  browser = await launchBrowser();
});
afterAll(async () => {
  await browser?.close();
});

const A = "7xKXtg2CW87d97TXJSDpbD5jBkheTqA83TZRuJosgAsU";
const B = "9WzDXwBbmkg8ZTbNMqUxvQRAyrZzDsGYdLVL9zYtAWWM";
const returning = {
  load_config: configReply({ api_key: "k1", wallet_pubkeys: [A, B] }),
  has_wallet: ok(true),
};

describe.each(["light", "dark"] as const)("the unlock screen in the %s appearance", (colorScheme) => {
  it("unlocks two wallets under different passphrases, through the partial state", async () => {
    const app = await openApp(browser, {
      colorScheme,
      storage: ONBOARDED_STORAGE,
      fixtures: {
        ...returning,
        unlock_wallet: [
          refuse("Invalid passphrase or no matching wallets"),
          ok({ unlocked: [A], still_locked: [B] }),
          ok({ unlocked: [A, B], still_locked: [] }),
        ],
      },
    });
    try {
      const field = app.page.getByPlaceholder("Enter your passphrase");
      await field.fill("not it");
      await field.press("Enter");
      await app.page.getByRole("alert").getByText("Wrong passphrase. Please try again.").waitFor();
      await app.screenshot(`unlock-wrong-passphrase-${colorScheme}`);
      await field.fill("first passphrase");
      await app.page.getByRole("button", { name: "Unlock", exact: true }).click();
      await app.page.getByText("1 wallet still locked").waitFor();
      expect(await app.page.getByText("9WzDXwBb...YtAWWM").count()).toBe(1);
      await app.screenshot(`unlock-partial-${colorScheme}`);
      await field.fill("second passphrase");
      await field.press("Enter");
      await app.page.waitForSelector('[data-screen="dashboard"]');
      expect(
        (await app.argsOf("unlock_wallet")).map((a) => (a as { passphrase: string }).passphrase),
      ).toEqual(["not it", "first passphrase", "second passphrase"]);
      expect(app.errors).toEqual([]);
    } finally {
      await app.close();
    }
  });
});

describe("the unlock field after a passphrase that did not open everything", () => {
  it.each([
    ["a wrong passphrase", refuse("Invalid passphrase or no matching wallets")],
    ["a passphrase for one of two wallets", ok({ unlocked: [A], still_locked: [B] })],
  ])("keeps %s selected in the focused field, so that typing replaces it", async (_name, answer) => {
    const app = await openApp(browser, { fixtures: { ...returning, unlock_wallet: answer } });
    try {
      const field = app.page.getByPlaceholder("Enter your passphrase");
      // The desktop's web view takes the focus from a field that turns disabled, where Chromium keeps it.
      await field.evaluate((input: HTMLInputElement) =>
        new MutationObserver(() => input.disabled && input.blur()).observe(input, {
          attributes: true,
          attributeFilter: ["disabled"],
        }),
      );
      await field.click();
      await app.page.keyboard.type("not it");
      await app.page.keyboard.press("Enter");
      await app.page.waitForFunction(
        () => !document.querySelector<HTMLInputElement>("#unlock-passphrase")!.disabled,
      );
      expect(
        await field.evaluate((input: HTMLInputElement) => [
          document.activeElement === input,
          input.value,
          input.selectionStart,
          input.selectionEnd,
        ]),
      ).toEqual([true, "not it", 0, 6]);
      await app.page.keyboard.type("second try");
      expect(await field.inputValue()).toBe("second try");
    } finally {
      await app.close();
    }
  });
});

describe("the unlock screen in Arabic", () => {
  it("runs the backend's English texts left to right, and the still-locked keys too", async () => {
    const app = await openApp(browser, {
      locale: "ar",
      fixtures: {
        ...returning,
        unlock_wallet: [
          refuse("Failed to read keystore: permission denied."),
          ok({ unlocked: [A], still_locked: [B] }),
        ],
      },
    });
    try {
      const field = app.page.locator("#unlock-passphrase");
      await field.fill("first");
      await field.press("Enter");
      await app.page.getByRole("alert").getByText("Failed to read keystore: permission denied.").waitFor();
      expect(await misdirectedBlocks(app.page)).toEqual([]);
      await app.screenshot("unlock-backend-error-ar");
      await field.fill("second");
      await field.press("Enter");
      await app.page.getByText("9WzDXwBb...YtAWWM").waitFor();
      expect(await misdirectedBlocks(app.page)).toEqual([]);
      expect(
        await app.page.getByText("9WzDXwBb...YtAWWM").evaluate((e) => getComputedStyle(e).direction),
      ).toBe("ltr");
      await app.screenshot("unlock-partial-ar");
    } finally {
      await app.close();
    }
  });

  it("writes right to left", async () => {
    const app = await openApp(browser, { locale: "ar", fixtures: returning });
    try {
      await app.page.waitForSelector('[data-screen="unlock"]');
      expect(await app.page.evaluate(() => document.documentElement.dir)).toBe("rtl");
      await app.screenshot("unlock-ar");
    } finally {
      await app.close();
    }
  });
});
