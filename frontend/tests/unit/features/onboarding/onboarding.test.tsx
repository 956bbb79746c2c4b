import { act, fireEvent, render, screen } from "@testing-library/react";
import { I18nProvider } from "../../../../src/i18n/react";
import { describe, expect, it, vi } from "vitest";
import { OnboardingScreen, type OnboardingStep } from "../../../../src/features/onboarding/OnboardingScreen";
import { RPC_STEP_DONE_KEY } from "../../../../src/features/onboarding/progress";
import { createI18n } from "../../../../src/i18n";
import { FrontendBus, type ToastMessage } from "../../../../src/lib/bus";
import {
  CRASH_REPORTS_ANSWERED_KEY,
  crashReportsDisabled,
  setCrashReportsDisabled,
} from "../../../../src/lib/crashReports";
import { interfaceErrorLog } from "../../../../src/lib/errorLog";
import { PKCE_VERIFIER_KEY, SIGN_IN_STATE_KEY } from "../../../../src/lib/signin/exchange";
import { installFakeBridge, type FakeFixtures } from "../../../support/fakeBridge";
import { DEFAULT_CONFIG, configReply, ok, refuse } from "../../../support/fixtures";

const PUBKEY = "7xKXtg2CW87d97TXJSDpbD5jBkheTqA83TZRuJosgAsU";

async function show(fixtures: FakeFixtures, initialStep?: OnboardingStep) {
  Object.defineProperty(navigator, "languages", { value: ["en-US"], configurable: true });
  const shell = installFakeBridge(window, {
    get_config: configReply(),
    save_config: ok(null),
    update_strategy: ok(null),
    generate_wallet: ok(PUBKEY),
    import_wallet: ok(PUBKEY),
    register_wallet: ok(null),
    ...fixtures,
  });
  const onComplete = vi.fn();
  const i18n = await createI18n();
  render(
    <I18nProvider i18n={i18n}>
      <OnboardingScreen initialStep={initialStep} onComplete={onComplete} />
    </I18nProvider>,
  );
  await act(async () => {});
  return { shell, onComplete };
}

const argsOf = (shell: Awaited<ReturnType<typeof show>>["shell"], name: string) =>
  shell.calls.filter((c) => c.name === name).map((c) => JSON.parse(c.args));
const click = (name: string) => act(async () => fireEvent.click(screen.getByRole("button", { name })));
const type = (placeholder: string, value: string) =>
  fireEvent.change(screen.getByPlaceholderText(placeholder), { target: { value } });
const step = () => document.querySelector("[data-step]")!.getAttribute("data-step");

describe("OnboardingScreen", () => {
  it("generates a wallet and stores the settings as it goes, ending with the crash-report choice", async () => {
    const { shell, onComplete } = await show({}, "wallet");
    expect(document.querySelectorAll('[data-lit="true"]')).toHaveLength(2);
    expect(shell.calls.filter((c) => c.name === "plugin:event|listen")).toHaveLength(0);
    await click("Generate New");
    type("Mix of letters, numbers, or symbols", "correct7horse");
    type("Repeat your passphrase", "correct7horse");
    await click("Generate & Encrypt");
    expect(argsOf(shell, "generate_wallet")).toEqual([{ passphrase: "correct7horse" }]);
    expect(argsOf(shell, "register_wallet")).toEqual([{ walletPubkey: PUBKEY }]);
    expect(argsOf(shell, "save_config")[0].config.wallet_pubkeys).toEqual([PUBKEY]);
    expect(step()).toBe("strategy");

    // A field cleared and left keeps its value; a number beyond the slider's range is taken at its end.
    const takeProfit = screen.getByRole("spinbutton", { name: "Take Profit" });
    const stopLoss = screen.getByRole("spinbutton", { name: "Stop Loss" });
    fireEvent.focus(takeProfit);
    fireEvent.change(takeProfit, { target: { value: "" } });
    expect(takeProfit).toHaveProperty("value", "");
    fireEvent.blur(takeProfit);
    expect(takeProfit).toHaveProperty("value", "25");
    fireEvent.focus(stopLoss);
    fireEvent.change(stopLoss, { target: { value: "99999" } });
    fireEvent.blur(stopLoss);
    expect(stopLoss).toHaveProperty("value", "100");
    await click("Save & Continue");
    expect(argsOf(shell, "update_strategy")).toEqual([
      { strategy: { ...DEFAULT_CONFIG.strategy, target_profit_pct: 25, stop_loss_pct: 100 } },
    ]);
    expect(step()).toBe("rpc");

    type("https://mainnet.helius-rpc.com/?api-key=...", "  https://rpc.example/?api-key=k  ");
    await click("Save & Continue");
    expect(argsOf(shell, "save_config")[1].config.rpc_url).toBe("https://rpc.example/?api-key=k");
    expect(step()).toBe("done");
    expect(screen.getByText("7xKXtg2C...gAsU")).toBeTruthy();

    fireEvent.click(screen.getByRole("switch", { name: "Send Crash Reports" }));
    await click("Open Dashboard");
    expect(argsOf(shell, "save_config")[2].config.sentry_enabled).toBe(false);
    expect(onComplete).toHaveBeenCalledTimes(1);
    expect([
      localStorage.getItem(RPC_STEP_DONE_KEY),
      localStorage.getItem(CRASH_REPORTS_ANSWERED_KEY),
    ]).toEqual(["1", "1"]);
    expect(crashReportsDisabled()).toBe(true);
  });

  it("turns reports on with a yes the settings already held, writing nothing", async () => {
    setCrashReportsDisabled(true);
    const { shell, onComplete } = await show({}, "done");
    await click("Open Dashboard");
    expect(argsOf(shell, "save_config")).toEqual([]);
    expect(localStorage.getItem(CRASH_REPORTS_ANSWERED_KEY)).toBe("1");
    expect(crashReportsDisabled()).toBe(false);
    expect(onComplete).toHaveBeenCalledTimes(1);
  });

  it.each([
    ["going on with the default", "", "Continue with default"],
    ["skipping a typed endpoint", "https://rpc.example", "Skip for now"],
  ])("notes the RPC step as passed when %s, saving nothing", async (_name, typed, button) => {
    const { shell } = await show({}, "rpc");
    expect(document.querySelectorAll('[data-lit="true"]')).toHaveLength(4);
    if (typed) type("https://mainnet.helius-rpc.com/?api-key=...", typed);
    await click(button);
    expect(step()).toBe("done");
    expect(argsOf(shell, "save_config")).toEqual([]);
    expect(localStorage.getItem(RPC_STEP_DONE_KEY)).toBe("1");
  });

  it("refuses a weak passphrase and a missing secret key, and shows a registration failure as a toast", async () => {
    const toasts: ToastMessage[] = [];
    const remove = FrontendBus.subscribe("toast", ({ payload }) => toasts.push(payload));
    try {
      const { shell } = await show(
        {
          register_wallet: refuse("Wallet registration failed (500)"),
          get_config: configReply({ wallet_pubkeys: [PUBKEY] }),
        },
        "wallet",
      );
      type("Mix of letters, numbers, or symbols", "aaaaaaaaaa");
      type("Repeat your passphrase", "aaaaaaaaaa");
      await click("Import & Encrypt");
      expect(screen.getByRole("alert").textContent).toBe(
        "Passphrase is too weak. Use a mix of letters, numbers, and symbols.",
      );
      type("Mix of letters, numbers, or symbols", "correct7horse");
      type("Repeat your passphrase", "correct7horse");
      await click("Import & Encrypt");
      expect(screen.getByRole("alert").textContent).toBe("Secret key is required");
      type("Paste your secret key...", "  5KeyKeyKey  ");
      await click("Import & Encrypt");
      expect(argsOf(shell, "import_wallet")).toEqual([
        { secretKeyB58: "5KeyKeyKey", passphrase: "correct7horse" },
      ]);
      expect(argsOf(shell, "save_config")).toEqual([]);
      expect(toasts).toEqual([
        {
          type: "error",
          message: "Wallet created but registration failed. Copy trading may not work until you reconnect.",
          link: undefined,
        },
      ]);
      expect(interfaceErrorLog.at(-1)).toMatchObject({
        source: "wallet-register",
        message: `Failed to register wallet ${PUBKEY}`,
      });
    } finally {
      remove();
    }
  });

  it("signs in through the deep link of its own attempt only", async () => {
    const fetch = vi.fn(async (_url: string, _init?: RequestInit) => new Response('{"api_key":"qx-k"}'));
    vi.stubGlobal("fetch", fetch);
    vi.spyOn(crypto, "randomUUID").mockReturnValue("11111111-2222-4333-8444-555555555555");
    try {
      const { shell } = await show({ "plugin:opener|open_url": ok(null), save_api_key: ok(null) });
      await click("Sign In");
      expect(screen.getByText("Waiting for sign in...")).toBeTruthy();
      expect(localStorage.getItem(SIGN_IN_STATE_KEY)).toBe("11111111-2222-4333-8444-555555555555");
      await act(async () =>
        shell.emit(
          "deep-link://new-url",
          '["https://x.example/","quindarex://auth/callback?code=c&state=forged"]',
        ),
      );
      expect(screen.getByRole("alert").textContent).toBe("Invalid auth state. Please try again.");
      expect(fetch).not.toHaveBeenCalled();
      await act(async () =>
        shell.emit(
          "deep-link://new-url",
          '["quindarex://auth/callback?code=c&state=11111111-2222-4333-8444-555555555555"]',
        ),
      );
      expect(argsOf(shell, "save_api_key")).toEqual([{ key: "qx-k" }]);
      expect(step()).toBe("signed-in");
      expect(localStorage.getItem(PKCE_VERIFIER_KEY)).toBeNull();
    } finally {
      vi.unstubAllGlobals();
    }
  });
});
