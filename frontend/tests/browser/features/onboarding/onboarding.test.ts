import type { Browser } from "playwright-core";
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import ar from "../../../../src/i18n/locales/ar.json";
import { configReply, ok, refuse } from "../../../support/fixtures";
import { launchBrowser, misdirectedBlocks, openApp, type AppPage } from "../../harness";

let browser: Browser;
beforeAll(async () => {
  browser = await launchBrowser();
});
afterAll(async () => {
  await browser?.close();
});

const PUBKEY = "7xKXtg2CW87d97TXJSDpbD5jBkheTqA83TZRuJosgAsU";

describe.each(["light", "dark"] as const)("the onboarding in the %s appearance", (colorScheme) => {
  it("signs in through the callback and sets up a generated wallet to the end", async () => {
    const app = await openApp(browser, {
      colorScheme,
      exchange: { status: 200, body: { api_key: "qx-new" } },
      fixtures: {
        generate_wallet: ok(PUBKEY),
        register_wallet: ok(null),
        save_config: ok(null),
        update_strategy: ok(null),
      },
    });
    try {
      await app.page.getByRole("button", { name: "Sign In" }).waitFor();
      await app.screenshot(`onboarding-sign-in-${colorScheme}`);
      await app.page.getByRole("button", { name: "Sign In" }).click();
      const opened = (await app.argsOf("plugin:opener|open_url")) as { url: string }[];
      const state = /state%3D([0-9a-f-]{36})%26/.exec(opened[0]!.url)![1];
      await app.page.getByText("Waiting for sign in...").waitFor();
      // Another attempt's callback is refused in the screen's own words, and this attempt's still signs in.
      await app.emit(
        "deep-link://new-url",
        JSON.stringify(["quindarex://auth/callback?code=abc&state=00000000-0000-4000-8000-000000000000"]),
      );
      const alert = app.page.getByRole("alert");
      await alert.waitFor();
      expect(await alert.textContent()).toBe("Invalid auth state. Please try again.");
      expect(app.webApp).toHaveLength(0);
      await app.emit(
        "deep-link://new-url",
        JSON.stringify([`quindarex://auth/callback?code=abc&state=${state}`]),
      );
      await app.page.getByText("Signed in").waitFor();
      expect(await app.argsOf("save_api_key")).toEqual([{ key: "qx-new" }]);
      expect(app.webApp).toHaveLength(1);
      await app.page.locator('[data-step="wallet"]').waitFor();
      await app.page.getByRole("button", { name: "Generate New" }).click();
      await app.page.getByPlaceholder("Mix of letters, numbers, or symbols").fill("correct7horse");
      await app.page.getByPlaceholder("Repeat your passphrase").fill("correct7horse");
      await app.screenshot(`onboarding-wallet-${colorScheme}`);
      await app.page.getByRole("button", { name: "Generate & Encrypt" }).click();
      await app.page.locator('[data-step="strategy"]').waitFor();
      await app.page.getByRole("button", { name: "Save & Continue" }).click();
      await app.page.locator('[data-step="rpc"]').waitFor();
      await app.page.getByRole("button", { name: "Continue with default" }).click();
      await app.page.locator('[data-step="done"]').waitFor();
      await app.screenshot(`onboarding-done-${colorScheme}`);
      await app.page.getByRole("button", { name: "Open Dashboard" }).click();
      await app.page.waitForSelector('[data-screen="dashboard"]');
      const saved = (await app.argsOf("save_config")) as { config: { wallet_pubkeys: string[] } }[];
      expect(saved.map((s) => s.config.wallet_pubkeys)).toEqual([[PUBKEY]]);
      expect(app.errors).toEqual([]);
    } finally {
      await app.close();
    }
  });
});

async function toStrategyStep(app: AppPage) {
  await app.page.getByRole("button", { name: "Generate New" }).click();
  await app.page.getByPlaceholder("Mix of letters, numbers, or symbols").fill("correct7horse");
  await app.page.getByPlaceholder("Repeat your passphrase").fill("correct7horse");
  await app.page.getByRole("button", { name: "Generate & Encrypt" }).click();
  await app.page.locator('[data-step="strategy"]').waitFor();
}

const WITH_KEY = {
  load_config: configReply({ api_key: "k" }),
  has_wallet: ok(false),
  generate_wallet: ok(PUBKEY),
  register_wallet: ok(null),
  save_config: ok(null),
  update_strategy: ok(null),
};

describe("the strategy step's number fields", () => {
  it("stay empty while cleared, take what is typed, and keep to the sliders' range", async () => {
    const app = await openApp(browser, { fixtures: WITH_KEY });
    try {
      await toStrategyStep(app);
      const takeProfit = app.page.getByRole("spinbutton", { name: "Take Profit" });
      const stopLoss = app.page.getByRole("spinbutton", { name: "Stop Loss" });
      await takeProfit.click();
      await app.page.keyboard.press("ControlOrMeta+A");
      await app.page.keyboard.press("Backspace");
      expect(await takeProfit.inputValue()).toBe("");
      await app.page.keyboard.type("30");
      expect(await takeProfit.inputValue()).toBe("30");
      expect(await app.page.getByRole("slider", { name: "Take Profit %" }).inputValue()).toBe("30");
      await stopLoss.click();
      await app.page.keyboard.press("ControlOrMeta+A");
      await app.page.keyboard.type("99999");
      await app.page.keyboard.press("Tab");
      expect(await stopLoss.inputValue()).toBe("100");
      expect(await app.page.getByRole("slider", { name: "Stop Loss %" }).inputValue()).toBe("100");
      await app.page.getByRole("button", { name: "Save & Continue" }).click();
      await app.page.locator('[data-step="rpc"]').waitFor();
      const saved = (await app.argsOf("update_strategy")) as { strategy: Record<string, unknown> }[];
      expect(saved.map((s) => [s.strategy.target_profit_pct, s.strategy.stop_loss_pct])).toEqual([[30, 100]]);
    } finally {
      await app.close();
    }
  });
});

describe.each(["light", "dark"] as const)(
  "the strategy step's sliders in the %s appearance",
  (colorScheme) => {
    it("draw their own tracks, filled in their accent up to the thumb and plain beyond it, clear of the card", async () => {
      const app = await openApp(browser, { colorScheme, fixtures: WITH_KEY });
      try {
        await toStrategyStep(app);
        const slider = app.page.getByRole("slider", { name: "Take Profit %" });
        expect(await slider.evaluate((e) => getComputedStyle(e).appearance)).toBe("none");
        // The step slides in: read the box where the slider comes to rest.
        await app.settle();
        const box = (await slider.boundingBox())!;
        const middle = Math.round(box.y + box.height / 2);
        const [filled, track, card] = await app.pixels([
          [Math.round(box.x + 3), middle],
          [Math.round(box.x + box.width * 0.8), middle],
          [Math.round(box.x + box.width * 0.8), Math.round(box.y) - 4],
        ]);
        expect(filled).toEqual([48, 209, 88]);
        const contrast = Math.max(...track!.map((channel, i) => Math.abs(channel - card![i]!)));
        expect(contrast, `track ${track} on card ${card}`).toBeGreaterThanOrEqual(45);
        await app.screenshot(`onboarding-strategy-${colorScheme}`);
      } finally {
        await app.close();
      }
    });
  },
);

describe("the onboarding's toasts", () => {
  it("shows a failed wallet registration, and keeps the one toast area when the dashboard opens", async () => {
    const app = await openApp(browser, {
      fixtures: { ...WITH_KEY, register_wallet: refuse("Request failed (502): bad gateway") },
    });
    try {
      await toStrategyStep(app);
      const toast = app.page.getByTestId("toast-area").getByRole("status");
      await toast
        .getByText("Wallet created but registration failed. Copy trading may not work until you reconnect.")
        .waitFor();
      expect(await toast.getAttribute("data-toast-type")).toBe("error");
      await app.screenshot("onboarding-registration-toast");
      await app.page.getByRole("button", { name: "Skip for now" }).click();
      await app.page.getByRole("button", { name: "Continue with default" }).click();
      await app.page.getByRole("button", { name: "Open Dashboard" }).click();
      await app.page.waitForSelector('[data-screen="dashboard"]');
      expect(await app.page.getByTestId("toast-area").count()).toBe(1);
      expect(await toast.count()).toBe(1);
    } finally {
      await app.close();
    }
  });
});

describe("the sign-in step when no browser opens", () => {
  const notOpening = {
    exchange: { status: 200, body: { api_key: "qx-new" } },
    fixtures: { "plugin:opener|open_url": refuse("Failed to open the browser: xdg-open exited with 3") },
  };
  const openedUrls = async (app: AppPage) =>
    ((await app.argsOf("plugin:opener|open_url")) as { url: string }[]).map((a) => a.url);

  it("offers the link to copy and a new try, and the callback of the link still signs in", async () => {
    const app = await openApp(browser, notOpening);
    try {
      await app.context.grantPermissions(["clipboard-read", "clipboard-write"]);
      await app.page.getByRole("button", { name: "Sign In" }).click();
      const alert = app.page.getByRole("alert");
      await alert.getByText("Your browser could not be opened.").waitFor();
      expect(await alert.textContent()).toContain("xdg-open exited with 3");
      expect(await app.page.getByText("Waiting for sign in...").count()).toBe(0);
      const link = app.page.locator("[data-sign-in-link]");
      const [first] = await openedUrls(app);
      expect(await link.textContent()).toBe(first);
      expect(
        await link.evaluate((e) => [getComputedStyle(e).direction, getComputedStyle(e).userSelect]),
      ).toEqual(["ltr", "all"]);
      await app.screenshot("onboarding-browser-not-opened");

      await app.page.getByRole("button", { name: "Copy link" }).click();
      await app.page.getByRole("button", { name: "Copied" }).waitFor();
      expect(await app.page.evaluate(() => navigator.clipboard.readText())).toBe(first);

      // A new try is a new attempt, with its own verifier and so its own link.
      await app.page.getByRole("button", { name: "Try again" }).click();
      await app.page.waitForFunction(
        () =>
          (window as unknown as { __fakeBridge: { calls: { name: string }[] } }).__fakeBridge.calls.filter(
            (c) => c.name === "plugin:opener|open_url",
          ).length === 2,
      );
      const second = (await openedUrls(app))[1]!;
      expect(second).not.toBe(first);
      await app.page.waitForFunction(
        (url) => document.querySelector("[data-sign-in-link]")?.textContent === url,
        second,
      );

      const state = /state%3D([0-9a-f-]{36})%26/.exec(second)![1];
      await app.emit(
        "deep-link://new-url",
        JSON.stringify([`quindarex://auth/callback?code=abc&state=${state}`]),
      );
      await app.page.getByText("Signed in").waitFor();
      expect(await app.argsOf("save_api_key")).toEqual([{ key: "qx-new" }]);
      const logged = (await app.argsOf("log_error")) as { source: string; message: string }[];
      expect(logged.map((l) => l.source)).toEqual(["sign-in", "sign-in"]);
    } finally {
      await app.close();
    }
  });

  it("keeps the opener's long reason inside the card and scrolls the card at the window's smallest size", async () => {
    const url =
      "https://app.quindarex.io/auth/sign-in?next=%2Fdesktop-auth%3Fstate%3D" + "0123456789abcdef".repeat(6);
    const app = await openApp(browser, {
      ...notOpening,
      fixtures: {
        "plugin:opener|open_url": refuse(`Failed to open url ${url}: xdg-open failed with exit status 3`),
      },
    });
    try {
      // The window's smallest size less its menu bar.
      await app.page.setViewportSize({ width: 900, height: 576 });
      await app.page.getByRole("button", { name: "Sign In" }).click();
      await app.page.getByText("Your browser could not be opened.").waitFor();
      const outside = await app.page.evaluate(() => {
        const card = document.querySelector("[data-step]")!.getBoundingClientRect();
        return [...document.querySelectorAll("[data-sign-in=not-opened] *")]
          .filter((e) => {
            const r = e.getBoundingClientRect();
            return r.left < card.left || r.right > card.right || e.scrollWidth > e.clientWidth + 1;
          })
          .map((e) => e.textContent?.slice(0, 40));
      });
      expect(outside).toEqual([]);
      // Taller than the window, the card scrolls: from its logo at the top to Cancel at the bottom.
      const cancel = app.page.getByRole("button", { name: "Cancel" });
      await cancel.scrollIntoViewIfNeeded();
      const box = (await cancel.boundingBox())!;
      expect(box.y + box.height).toBeLessThanOrEqual(576);
      await app.page.locator("[data-step] img").scrollIntoViewIfNeeded();
      expect((await app.page.locator("[data-step] img").boundingBox())!.y).toBeGreaterThanOrEqual(0);
      await app.screenshot("onboarding-browser-not-opened-smallest");
    } finally {
      await app.close();
    }
  });

  it("writes the link left to right in Arabic, and Cancel goes back to the two buttons", async () => {
    const app = await openApp(browser, { ...notOpening, locale: "ar", colorScheme: "dark" });
    try {
      await app.page.getByRole("button", { name: ar.onboarding.createAccount }).click();
      await app.page.getByText(ar.onboarding.browserNotOpened).waitFor();
      const link = app.page.locator("[data-sign-in-link]");
      expect(await link.evaluate((e) => getComputedStyle(e).direction)).toBe("ltr");
      expect(await link.textContent()).toMatch(/^https:\/\/[^/]+\/auth\/sign-up\?next=/);
      await app.screenshot("onboarding-browser-not-opened-ar-dark");
      await app.page.getByRole("button", { name: ar.onboarding.cancel }).click();
      await app.page.getByRole("button", { name: ar.onboarding.signIn }).waitFor();
      expect(await link.count()).toBe(0);
      // A callback of another attempt is refused in Arabic, not in English after "Error: ".
      await app.emit(
        "deep-link://new-url",
        JSON.stringify(["quindarex://auth/callback?code=abc&state=00000000-0000-4000-8000-000000000000"]),
      );
      const alert = app.page.getByRole("alert");
      await alert.waitFor();
      expect(await alert.textContent()).toBe(ar.onboarding.invalidAuthState);
    } finally {
      await app.close();
    }
  });
});

describe("the onboarding in Arabic", () => {
  it("runs each text block in the direction of its content, and keys and URLs left to right", async () => {
    const app = await openApp(browser, {
      locale: "ar",
      fixtures: { ...WITH_KEY, register_wallet: refuse("Request failed (502): bad gateway") },
    });
    try {
      const directions = (selector: string) =>
        app.page.locator(selector).evaluateAll((els) => els.map((e) => getComputedStyle(e).direction));
      await app.page.locator('[data-step="wallet"]').waitFor();
      expect(await misdirectedBlocks(app.page)).toEqual([]);
      await app.page.locator("textarea").fill("5KeyKeyKey");
      expect(await directions("textarea")).toEqual(["ltr"]);

      await app.page.getByRole("button", { name: ar.onboarding.generateNew }).click();
      await app.page.locator('input[type="password"]').nth(0).fill("correct7horse");
      await app.page.locator('input[type="password"]').nth(1).fill("correct7horse");
      await app.page.getByRole("button", { name: ar.onboarding.generateEncrypt }).click();
      await app.page.locator('[data-step="strategy"]').waitFor();
      await app.page.getByTestId("toast-area").waitFor();
      expect(await misdirectedBlocks(app.page)).toEqual([]);
      expect(await directions('input[type="number"]')).toEqual(["ltr", "ltr"]);
      await app.screenshot("onboarding-strategy-ar");

      await app.page.getByRole("button", { name: ar.onboarding.skipForNow }).click();
      await app.page.locator('[data-step="rpc"]').waitFor();
      expect(await directions("[data-step=rpc] input")).toEqual(["ltr"]);
      await app.page.locator("[data-step=rpc] input").fill("https://rpc.example/?api-key=k");
      // What is typed is drawn in the foreground colour, not in its label's muted one.
      expect(await app.page.locator("[data-step=rpc] input").evaluate((e) => getComputedStyle(e).color)).toBe(
        "rgb(24, 24, 27)",
      );
      expect(await misdirectedBlocks(app.page)).toEqual([]);
      expect(await directions("[data-step=rpc] input")).toEqual(["ltr"]);
      await app.screenshot("onboarding-rpc-ar");

      await app.page.getByRole("button", { name: ar.onboarding.skipForNow }).click();
      await app.page.locator('[data-step="done"]').waitFor();
      expect(await misdirectedBlocks(app.page)).toEqual([]);
      expect(await app.page.getByText("7xKXtg2C...gAsU").evaluate((e) => getComputedStyle(e).direction)).toBe(
        "ltr",
      );
      await app.screenshot("onboarding-done-ar");
    } finally {
      await app.close();
    }
  });

  it("lays the wallet step out right to left", async () => {
    const app = await openApp(browser, {
      locale: "ar",
      fixtures: { load_config: configReply({ api_key: "k" }), has_wallet: ok(false) },
    });
    try {
      await app.page.locator('[data-step="wallet"]').waitFor();
      expect(await app.page.evaluate(() => document.documentElement.dir)).toBe("rtl");
      await app.screenshot("onboarding-wallet-ar");
    } finally {
      await app.close();
    }
  });
});
