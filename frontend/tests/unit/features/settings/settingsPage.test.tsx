import { act, cleanup, fireEvent, render, screen } from "@testing-library/react";
import { I18nProvider } from "../../../../src/i18n/react";
import { afterEach, describe, expect, it, vi } from "vitest";
import type { AppConfig } from "../../../../src/bridge/contract";
import { SettingsPage } from "../../../../src/features/settings/SettingsPage";
import { startI18n } from "../../../../src/i18n";
import { FrontendBus, type BusTopic, type ToastMessage } from "../../../../src/lib/bus";
import { crashReportsDisabled, setCrashReportsDisabled } from "../../../../src/lib/crashReports";
import { interfaceErrorLog } from "../../../../src/lib/errorLog";
import { installFakeBridge, NEVER_ANSWER } from "../../../support/fakeBridge";
import { DEFAULT_CONFIG, configReply, ok, refuse } from "../../../support/fixtures";

afterEach(() => {
  vi.unstubAllGlobals();
  setCrashReportsDisabled(false);
});

async function show(config: Partial<AppConfig> = {}, fixtures: Record<string, string | string[]> = {}) {
  const shell = installFakeBridge(window, {
    get_config: configReply({ api_key: "key-1", ...config }),
    save_config: ok(null),
    set_tray_visible: ok(null),
    update_watch_wallets: ok(null),
    lock_wallet: ok(null),
    log_error: ok(null),
    biometric_available: ok(false),
    biometric_enrolled: ok(false),
    get_notification_status: ok("authorized"),
    "plugin:app|version": ok("1.0.5"),
    "plugin:opener|open_url": ok(null),
    ...fixtures,
  });
  const locked: number[] = [];
  const published: [BusTopic, unknown][] = [];
  const stops = (["currency-changed", "show-usd1-changed", "toast"] as BusTopic[]).map((topic) =>
    FrontendBus.subscribe(topic, (m) => published.push([topic, m.payload])),
  );
  render(
    <I18nProvider i18n={startI18n().i18n}>
      <SettingsPage onLock={() => locked.push(1)} isConnected isPaused={false} onTogglePause={() => {}} />
    </I18nProvider>,
  );
  await act(async () => {});
  const saved = () =>
    shell.calls.filter((c) => c.name === "save_config").map((c) => JSON.parse(c.args).config);
  const names = () => shell.calls.map((c) => c.name);
  const row = (name: string) => document.querySelector(`[data-setting="${name}"]`) as HTMLElement;
  const toggle = async (name: string) => {
    await act(async () => {
      fireEvent.click(row(name).querySelector('[role="switch"]')!);
    });
  };
  return { shell, locked, published, stops, saved, names, row, toggle };
}

describe("the settings page", () => {
  it("stays on its skeleton until the settings arrive", async () => {
    await show({}, { get_config: NEVER_ANSWER });
    expect(document.querySelector("[data-settings-skeleton]")).not.toBeNull();
    expect(document.querySelector("[data-settings-card]")).toBeNull();
  });

  it("saves each switch's key with the whole copy and then runs its follow-up", async () => {
    const cases: [string, keyof AppConfig, boolean, (p: Awaited<ReturnType<typeof show>>) => void][] = [
      [
        "show_usd1",
        "show_usd1",
        true,
        (p) => expect(p.published).toContainEqual(["show-usd1-changed", true]),
      ],
      [
        "show_tray_icon",
        "show_tray_icon",
        false,
        (p) => {
          expect(p.names().indexOf("save_config")).toBeLessThan(p.names().indexOf("set_tray_visible"));
          expect(p.shell.calls.find((c) => c.name === "set_tray_visible")?.args).toBe('{"visible":false}');
        },
      ],
      ["connect_on_startup", "connect_on_startup", false, () => {}],
      ["notification_sound", "notification_sound", false, () => {}],
      ["sentry_enabled", "sentry_enabled", false, () => expect(crashReportsDisabled()).toBe(true)],
      [
        "mirror_usd1",
        "mirror_usd1",
        true,
        (p) =>
          expect(p.shell.calls.find((c) => c.name === "update_watch_wallets")?.args).toBe(
            JSON.stringify({ wallets: [{ pubkey: "W1", buy_amount: 0.1 }] }),
          ),
      ],
    ];
    for (const [name, key, value, followUp] of cases) {
      const p = await show({ watch_wallets: [{ pubkey: "W1", buy_amount: 0.1 }] });
      await p.toggle(name);
      const last = p.saved().at(-1);
      expect(last?.[key], name).toBe(value);
      expect({ ...last, [key]: DEFAULT_CONFIG[key] }, name).toEqual({
        ...DEFAULT_CONFIG,
        api_key: "key-1",
        watch_wallets: [{ pubkey: "W1", buy_amount: 0.1 }],
      });
      followUp(p);
      p.stops.forEach((stop) => stop());
      cleanup();
    }
  });

  it("turning USD1 mirroring on with no watched wallets only saves", async () => {
    const p = await show();
    await p.toggle("mirror_usd1");
    expect(p.saved().at(-1)?.mirror_usd1).toBe(true);
    expect(p.names()).not.toContain("update_watch_wallets");
  });

  it("saves the selects at once and the fields when they lose focus", async () => {
    const p = await show({ rpc_url: "https://rpc.example.com/?api-key=s3cret", send_mode: "astralane" });
    await act(async () => {
      fireEvent.change(screen.getByRole("combobox", { name: "Currency" }), { target: { value: "jpy" } });
    });
    expect(p.saved().at(-1)?.currency).toBe("jpy");
    expect(p.published).toContainEqual(["currency-changed", "jpy"]);
    await act(async () => {
      fireEvent.change(screen.getByRole("combobox", { name: "Auto-Lock" }), { target: { value: "45" } });
    });
    expect(p.saved().at(-1)?.auto_lock_minutes).toBe(45);

    const rpc = document.querySelector("#settings-rpc-url") as HTMLInputElement;
    expect(rpc.value).toBe("https://rpc.example.com/••••••");
    await act(async () => fireEvent.focus(rpc));
    expect(rpc.value).toBe("https://rpc.example.com/?api-key=s3cret");
    const before = p.saved().length;
    await act(async () => fireEvent.change(rpc, { target: { value: "https://other.example.com/" } }));
    expect(p.saved().length).toBe(before);
    await act(async () => fireEvent.blur(rpc));
    expect(p.saved().at(-1)?.rpc_url).toBe("https://other.example.com/");
    expect(rpc.value).toBe("https://other.example.com/");

    const key = document.querySelector("#settings-api-key") as HTMLInputElement;
    expect(key.type).toBe("password");
    await act(async () => fireEvent.change(key, { target: { value: "" } }));
    await act(async () => fireEvent.blur(key));
    expect(p.saved().at(-1)?.api_key).toBeNull();

    await act(async () => fireEvent.click(document.querySelector("[data-advanced]")!));
    const tip = document.querySelector("#settings-tip") as HTMLInputElement;
    await act(async () => fireEvent.change(tip, { target: { value: "0" } }));
    expect(tip.value).toBe("0");
    await act(async () => fireEvent.blur(tip));
    expect(p.saved().at(-1)?.tip_lamports).toBe(200_000);
    expect(tip.value).toBe("0.0002");
    // Typed through a value below the minimum, the amount arrives whole.
    await act(async () => fireEvent.focus(tip));
    for (const typed of ["0", "0.", "0.0", "0.00", "0.001"]) {
      await act(async () => fireEvent.change(tip, { target: { value: typed } }));
    }
    await act(async () => fireEvent.blur(tip));
    expect(p.saved().at(-1)?.tip_lamports).toBe(1_000_000);
    expect(tip.value).toBe("0.001");
    // The stored region "default" is none of the ten: the first shows until one is picked.
    const region = screen.getByRole("combobox", { name: "Astralane API Key" }) as HTMLSelectElement;
    expect(region.value).toBe("fr");
    await act(async () => fireEvent.change(region, { target: { value: "jp" } }));
    expect(p.saved().at(-1)?.astralane_region).toBe("jp");
    await act(async () => fireEvent.click(document.querySelector('[data-send-mode="rpc"]')!));
    expect(p.saved().at(-1)?.send_mode).toBe("rpc");
    expect(document.querySelector("#settings-tip")).toBeNull();
    expect(p.saved().at(-1)?.tip_lamports).toBe(1_000_000);
  });

  it("shows a refused save with a toast and puts back what the backend answers, skipping the follow-up", async () => {
    const p = await show(
      {},
      {
        save_config: refuse("Write error: Permission denied"),
        get_config: [
          configReply({ api_key: "key-1" }),
          configReply({ api_key: "key-1", show_tray_icon: true }),
        ],
      },
    );
    const tray = p.row("show_tray_icon").querySelector('[role="switch"]')!;
    await p.toggle("show_tray_icon");
    expect(tray.getAttribute("aria-checked")).toBe("true");
    expect(p.names()).not.toContain("set_tray_visible");
    expect(
      p.published.filter(([topic]) => topic === "toast").map(([, m]) => (m as ToastMessage).message),
    ).toEqual(["Settings not saved: Write error: Permission denied"]);
    expect(interfaceErrorLog.map((e) => e.message)).toEqual([
      "Save settings failed: Write error: Permission denied",
    ]);

    // The trading card's slippage field shows the read-back value again too.
    const slippage = p.row("slippage").querySelector("input") as HTMLInputElement;
    await act(async () => fireEvent.change(slippage, { target: { value: "12" } }));
    expect(p.saved().at(-1)?.slippage_bps).toBe(1200);
    expect((p.row("slippage").querySelector("input") as HTMLInputElement).value).toBe("40");
  });

  it("adds and removes chips by their rules and saves each keystroke of the slippage", async () => {
    const p = await show({ quick_buy_amounts_sol: [0.1, 0.25, 1], quick_sell_pcts: [25, 50] });
    const chips = (name: string) =>
      Array.from(document.querySelectorAll(`[data-chips="${name}"] [data-chip]`)).map((c) =>
        c.getAttribute("data-chip"),
      );
    const type = async (name: string, text: string) => {
      const field = document.querySelector(`[data-chips="${name}"] input`) as HTMLInputElement;
      await act(async () => fireEvent.change(field, { target: { value: text } }));
      await act(async () => fireEvent.keyDown(field, { key: "Enter" }));
      return field;
    };
    expect((await type("quick_buy_amounts_sol", "0.25")).value).toBe("0.25");
    await type("quick_buy_amounts_sol", "0.5");
    expect(chips("quick_buy_amounts_sol")).toEqual(["0.1", "0.25", "0.5", "1"]);
    expect(document.querySelector('[data-chips="quick_buy_amounts_sol"] input')).toBeNull();
    await act(async () => fireEvent.click(screen.getByRole("button", { name: "0.25 SOL" })));
    expect(p.saved().at(-1)?.quick_buy_amounts_sol).toEqual([0.1, 0.5, 1]);
    expect(document.querySelector('[data-chips="quick_buy_amounts_sol"] input')).not.toBeNull();
    await type("quick_sell_pcts", "150");
    await type("quick_sell_pcts", "33.9");
    expect(p.saved().at(-1)?.quick_sell_pcts).toEqual([25, 33, 50]);

    const slippage = p.row("slippage").querySelector("input") as HTMLInputElement;
    const count = p.saved().length;
    for (const [typed, stored] of [
      ["0.5", null],
      ["1", 100],
      ["100", 10_000],
      ["101", null],
    ] as const) {
      const before = p.saved().length;
      await act(async () => fireEvent.change(slippage, { target: { value: typed } }));
      if (stored === null) expect(p.saved().length, typed).toBe(before);
      else expect(p.saved().at(-1)?.slippage_bps, typed).toBe(stored);
    }
    expect(p.saved().length).toBe(count + 2);
  });

  it("locks from the Lock and the Log Out buttons, keeping every setting", async () => {
    for (const selector of ["[data-lock]", "[data-logout]"]) {
      const p = await show();
      await act(async () => fireEvent.click(document.querySelector(selector)!));
      expect(p.names().filter((n) => n === "lock_wallet")).toHaveLength(1);
      expect(p.locked).toEqual([1]);
      expect(p.saved()).toEqual([]);
      cleanup();
    }
    const refused = await show({}, { lock_wallet: refuse("Lock failed") });
    await act(async () => fireEvent.click(document.querySelector("[data-logout]")!));
    expect(refused.locked).toEqual([]);
  });

  it("copies the error report of the page's log, and offers none when the log was empty", async () => {
    const none = await show();
    expect(document.querySelector("[data-copy-report]")).toBeNull();
    none.stops.forEach((stop) => stop());
    cleanup();

    const writes: string[] = [];
    vi.stubGlobal("navigator", {
      ...navigator,
      userAgent: navigator.userAgent,
      clipboard: { writeText: (text: string) => (writes.push(text), Promise.resolve()) },
    });
    interfaceErrorLog.push(
      { timestamp: Date.UTC(2026, 0, 1), source: "stream", message: "lost" },
      { timestamp: Date.UTC(2026, 0, 1, 0, 0, 1), source: "swap", message: "Sell failed", code: "tx_failed" },
    );
    await show();
    await act(async () => fireEvent.click(document.querySelector("[data-copy-report]")!));
    const lines = writes[0]!.split("\n");
    expect(lines).toHaveLength(9);
    expect(lines.slice(2, 7)).toEqual([
      "App Version: 1.0.5",
      "Platform: Linux",
      "Errors: 2",
      "",
      "--- Error Log ---",
    ]);
    expect(lines[8]).toBe("[2026-01-01T00:00:01.000Z] [swap] [tx_failed] Sell failed");
    expect(document.querySelector("[data-copy-report]")?.textContent).toBe("Copied!");
  });

  it("hides the Touch ID row on Linux and offers it where the system has the facility", async () => {
    await show({}, { biometric_available: ok(true), biometric_enrolled: ok(false) });
    expect(document.querySelector('[data-setting="touch_id"]')).toBeNull();
    cleanup();

    vi.stubGlobal("navigator", { ...navigator, userAgent: "Mozilla/5.0 (Macintosh; Intel Mac OS X 14_0)" });
    const p = await show(
      {},
      {
        biometric_available: ok(true),
        biometric_enrolled: ok(false),
        enable_biometric_unlock: [refuse("Failed to save to keychain: denied"), ok(null)],
      },
    );
    expect(document.querySelector("[data-platform]")?.textContent).toBe("macOS");
    await p.toggle("touch_id");
    const field = p.row("touch_id").querySelector('input[type="password"]') as HTMLInputElement;
    await act(async () => fireEvent.change(field, { target: { value: "pass phrase" } }));
    await act(async () => fireEvent.keyDown(field, { key: "Enter" }));
    expect(screen.getByText("Failed to save to keychain: denied")).toBeTruthy();
    await act(async () => fireEvent.click(screen.getByRole("button", { name: "Enable" })));
    expect(p.shell.calls.filter((c) => c.name === "enable_biometric_unlock").map((c) => c.args)).toEqual([
      '{"passphrase":"pass phrase"}',
      '{"passphrase":"pass phrase"}',
    ]);
    expect(p.row("touch_id").querySelector('[role="switch"]')?.getAttribute("aria-checked")).toBe("true");
  });

  it("warns when the system denies notifications, naming Linux there", async () => {
    await show({}, { get_notification_status: ok("denied") });
    expect(document.querySelector("[data-notifications-denied]")?.textContent).toContain("blocked on Linux");
    cleanup();
    await show({}, { get_notification_status: ok("not-determined") });
    expect(document.querySelector("[data-notifications-denied]")).toBeNull();
  });
});
