import type { Browser } from "playwright-core";
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import ar from "../../../src/i18n/locales/ar.json";
import { ONBOARDED_STORAGE, configReply, ok, refuse } from "../../support/fixtures";
import { WEB_APP_ORIGIN, launchBrowser, openApp, screenOf, type AppPage } from "../harness";

let browser: Browser;
beforeAll(async () => {
  browser = await launchBrowser();
});
afterAll(async () => {
  await browser?.close();
});

async function settledScreen(app: AppPage): Promise<string | null> {
  await app.page.waitForSelector('[data-screen]:not([data-screen="loading"])');
  return screenOf(app.page);
}

function storedAttempt(app: AppPage): Promise<Array<string | null>> {
  return app.page.evaluate(() => [
    localStorage.getItem("quindarex_pkce_verifier"),
    localStorage.getItem("quindarex_pkce_state"),
  ]);
}

async function initialStep(app: AppPage): Promise<string | null> {
  return app.page.locator("[data-initial-step]").getAttribute("data-initial-step");
}

describe("the start sequence", () => {
  it.each([
    [
      "no API key",
      { load_config: configReply({ api_key: null }), has_wallet: ok(true) },
      "onboarding",
      "api-key",
    ],
    [
      "an empty API key",
      { load_config: configReply({ api_key: "" }), has_wallet: ok(true) },
      "onboarding",
      "api-key",
    ],
    [
      "a key and no wallet",
      { load_config: configReply({ api_key: "k1" }), has_wallet: ok(false) },
      "onboarding",
      "wallet",
    ],
    [
      "a failing load_config",
      { load_config: refuse("broken"), has_wallet: ok(true) },
      "onboarding",
      "api-key",
    ],
  ])("with %s ends on the onboarding at its step", async (_name, fixtures, screen, step) => {
    const app = await openApp(browser, { fixtures });
    try {
      expect(await settledScreen(app)).toBe(screen);
      expect(await initialStep(app)).toBe(step);
      expect(await app.argsOf("log_error")).toEqual([]);
      expect(app.outside).toEqual([]);
    } finally {
      await app.close();
    }
  });

  it("with a key and a wallet ends on the unlock screen, having read the log, links and settings", async () => {
    const app = await openApp(browser, {
      fixtures: { load_config: configReply({ api_key: "k1" }), has_wallet: ok(true) },
    });
    try {
      expect(await settledScreen(app)).toBe("unlock");
      const names = (await app.calls()).map((c) => c.name);
      expect(names.slice(0, 4)).toEqual([
        "get_error_log",
        "plugin:deep-link|get_current",
        "load_config",
        "has_wallet",
      ]);
      await app.screenshot("shell-unlock-interim-light");
    } finally {
      await app.close();
    }
  });

  it("exchanges a sign-in callback among the start-up links and saves the key", async () => {
    const links = [
      "https://elsewhere.example/x",
      "quindarex://auth/callback?code=c0de&state=s1",
      "quindarex://auth/callback?code=second",
    ];
    const app = await openApp(browser, {
      fixtures: {
        "plugin:deep-link|get_current": ok(links),
        load_config: configReply({ api_key: null }),
        has_wallet: ok(true),
      },
      storage: {
        quindarex_pkce_verifier: "verifier-43-characters-long-xxxxxxxxxxxxxxx",
        quindarex_pkce_state: "s1",
      },
      exchange: { status: 200, body: { api_key: "qx-new-key" } },
      beforeLoad: `
        const realFetch = window.fetch;
        window.__exchanges = [];
        window.fetch = (url, init) => { window.__exchanges.push({ url: String(url), body: init && init.body }); return realFetch(url, init); };`,
    });
    try {
      expect(await settledScreen(app)).toBe("unlock");
      expect(await app.argsOf("save_api_key")).toEqual([{ key: "qx-new-key" }]);
      const exchanges = await app.page.evaluate(
        () => (window as unknown as { __exchanges: unknown[] }).__exchanges,
      );
      expect(exchanges).toEqual([
        {
          url: `${WEB_APP_ORIGIN}/api/desktop-auth/exchange`,
          body: '{"code":"c0de","code_verifier":"verifier-43-characters-long-xxxxxxxxxxxxxxx"}',
        },
      ]);
      expect(await storedAttempt(app)).toEqual([null, null]);
    } finally {
      await app.close();
    }
  });

  it.each([
    ["a refused exchange", "quindarex://auth/callback?code=c0de&state=s1", 1],
    ["a callback of another attempt", "quindarex://auth/callback?code=c0de&state=forged", 0],
    ["a callback without state", "quindarex://auth/callback?code=c0de", 0],
  ])(
    "starts the onboarding from its first step after %s, forgetting the attempt",
    async (_name, link, exchanges) => {
      const app = await openApp(browser, {
        fixtures: {
          "plugin:deep-link|get_current": ok([link]),
          load_config: configReply({ api_key: "old" }),
          has_wallet: ok(true),
        },
        storage: { quindarex_pkce_verifier: "v", quindarex_pkce_state: "s1" },
        exchange: { status: 400, body: { error: "expired code" } },
      });
      try {
        expect(await settledScreen(app)).toBe("onboarding");
        expect(await initialStep(app)).toBe("api-key");
        expect(await app.argsOf("save_api_key")).toEqual([]);
        expect(app.webApp).toHaveLength(exchanges);
        expect(await storedAttempt(app)).toEqual([null, null]);
      } finally {
        await app.close();
      }
    },
  );
});

describe("the onboarding's last steps after a quit", () => {
  const WALLET = "7xKXtg2CW87d97TXJSDpbD5jBkheTqA83TZRuJosgAsU";
  const unlockOnce = async (app: AppPage) => {
    expect(await settledScreen(app)).toBe("unlock");
    await app.page.getByPlaceholder("Enter your passphrase").fill("correct horse");
    await app.page.getByPlaceholder("Enter your passphrase").press("Enter");
  };
  const storedProgress = (app: AppPage) =>
    app.page.evaluate(() => [
      localStorage.getItem("quindarex_rpc_step_done"),
      localStorage.getItem("quindarex_crash_reports_answered"),
    ]);

  it("after a quit on the RPC step, offers that step and the crash-report question after the unlock, once", async () => {
    const settings = configReply({ api_key: "k1", wallet_pubkeys: [WALLET] });
    const app = await openApp(browser, {
      fixtures: {
        load_config: settings,
        get_config: settings,
        has_wallet: ok(true),
        unlock_wallet: ok({ unlocked: [WALLET], still_locked: [] }),
        save_config: ok(null),
      },
    });
    try {
      await unlockOnce(app);
      await app.page.locator('[data-step="rpc"]').waitFor();
      expect(await initialStep(app)).toBe("rpc");
      expect(await app.page.locator('[data-lit="true"]').count()).toBe(4);
      await app.page.getByRole("button", { name: "Continue with default" }).click();
      await app.page.locator('[data-step="done"]').waitFor();
      await app.page.getByRole("button", { name: "Open Dashboard" }).click();
      await app.page.waitForSelector('[data-screen="dashboard"]');
      // The yes was the settings' value already; only the page notes that it was given.
      expect(await app.argsOf("save_config")).toEqual([]);
      expect(await storedProgress(app)).toEqual(["1", "1"]);

      await app.page.reload();
      await unlockOnce(app);
      await app.page.waitForSelector('[data-screen="dashboard"]');
    } finally {
      await app.close();
    }
  });

  it("with the RPC endpoint stored but no answer, asks only the crash-report question", async () => {
    const settings = configReply({ api_key: "k1", wallet_pubkeys: [WALLET], rpc_url: "https://rpc.example" });
    const app = await openApp(browser, {
      fixtures: {
        load_config: settings,
        get_config: settings,
        has_wallet: ok(true),
        unlock_wallet: ok({ unlocked: [WALLET], still_locked: [] }),
        save_config: ok(null),
      },
    });
    try {
      await unlockOnce(app);
      await app.page.locator('[data-step="done"]').waitFor();
      await app.page.getByRole("switch", { name: "Send Crash Reports" }).click();
      await app.page.getByRole("button", { name: "Open Dashboard" }).click();
      await app.page.waitForSelector('[data-screen="dashboard"]');
      const saved = (await app.argsOf("save_config")) as { config: { sentry_enabled: boolean } }[];
      expect(saved.map((s) => s.config.sentry_enabled)).toEqual([false]);
      expect(await storedProgress(app)).toEqual([null, "1"]);
    } finally {
      await app.close();
    }
  });
});

describe("the shell around the screens", () => {
  it("locks after the configured minutes without input, on the browser's clock", async () => {
    const app = await openApp(browser, {
      clock: true,
      storage: ONBOARDED_STORAGE,
      fixtures: {
        load_config: configReply({ api_key: "k1" }),
        get_config: configReply({ api_key: "k1", auto_lock_minutes: 15 }),
        has_wallet: ok(true),
        unlock_wallet: ok({ unlocked: ["WalletA"], still_locked: [] }),
      },
    });
    try {
      expect(await settledScreen(app)).toBe("unlock");
      await app.page.getByPlaceholder("Enter your passphrase").fill("correct horse");
      await app.page.getByRole("button", { name: "Unlock", exact: true }).click();
      await app.page.waitForSelector('[data-screen="dashboard"]');
      // The installed clock runs with real time: on a busy machine the real seconds between these steps would
      // count as time without input. It stands still from here, and a key press starts the wait at a known moment.
      const now = await app.page.evaluate(() => Date.now());
      await app.page.clock.pauseAt(now + 60_000);
      await app.page.keyboard.press("Shift");
      await app.page.clock.runFor(15 * 60_000 - 1_000);
      expect(await screenOf(app.page)).toBe("dashboard");
      expect(await app.argsOf("lock_wallet")).toEqual([]);
      await app.page.clock.runFor(1_000);
      await app.page.clock.resume();
      await app.page.waitForSelector('[data-screen="unlock"]');
      expect((await app.calls()).filter((c) => c.name === "lock_wallet")).toHaveLength(1);
    } finally {
      await app.close();
    }
  });

  it("speaks the web view's preferred language, right to left for Arabic", async () => {
    const app = await openApp(browser, { locale: "ar-EG", colorScheme: "dark" });
    try {
      expect(await settledScreen(app)).toBe("onboarding");
      expect(await app.page.evaluate(() => document.documentElement.dir)).toBe("rtl");
      await app.page.getByText(ar.onboarding.signInToStart).waitFor();
      expect(await app.page.evaluate(() => localStorage.getItem("quindarex-lang"))).toBe("ar-EG");
      await app.screenshot("shell-onboarding-interim-ar-dark");
    } finally {
      await app.close();
    }
  });

  it("records an unhandled rejection through log_error, scrubbed", async () => {
    const app = await openApp(browser, {
      fixtures: { load_config: configReply({ api_key: "k1" }), has_wallet: ok(true) },
    });
    try {
      expect(await settledScreen(app)).toBe("unlock");
      await app.page.evaluate(() => {
        void Promise.reject(new Error("RPC failed for https://rpc.example/?api-key=SECRET-123 and more"));
      });
      await app.page.waitForFunction(() =>
        (window as unknown as { __fakeBridge: { calls: { name: string }[] } }).__fakeBridge.calls.some(
          (c) => c.name === "log_error",
        ),
      );
      expect(await app.argsOf("log_error")).toEqual([
        {
          source: "unhandled",
          message: "Error: RPC failed for https://rpc.example/?api-key=[REDACTED] and more",
        },
      ]);
    } finally {
      await app.close();
    }
  });
});
