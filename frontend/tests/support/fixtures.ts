import type { AppConfig } from "../../src/bridge/contract";

// The settings object as the backend answers it for a first start (every member at its default).
export const DEFAULT_CONFIG: AppConfig = {
  api_key: null,
  rpc_url: "",
  wallet_pubkeys: [],
  strategy: {
    target_profit_enabled: true,
    target_profit_pct: 25,
    stop_loss_enabled: true,
    stop_loss_pct: 5,
    trailing_stop_enabled: false,
    trailing_stop_pct: 0,
    take_profit_levels: [],
    liquidity_guard: false,
    breakeven_trail_enabled: false,
    breakeven_trail_pct: 20,
  },
  send_mode: "helius_sender",
  tip_lamports: 1000000,
  astralane_api_key: null,
  astralane_region: "default",
  sell_on_graduation: true,
  deadline_timeout_enabled: true,
  deadline_timeout_sec: 120,
  currency: "usd",
  show_usd1: false,
  show_tray_icon: true,
  notification_sound: true,
  connect_on_startup: true,
  sentry_enabled: true,
  auto_lock_minutes: 0,
  quick_buy_amounts_sol: [0.1, 0.25, 0.5, 1.0],
  quick_buy_amounts_usd1: [5, 10, 25, 50],
  quick_sell_pcts: [25, 50, 75],
  slippage_bps: 4000,
  mirror_usd1: false,
  separate_mirror: false,
  watch_wallets: [],
};

export const ok = (value: unknown): string => JSON.stringify({ ok: value ?? null });
export const refuse = (text: string): string => JSON.stringify({ err: text });

export function configReply(overrides: Partial<AppConfig> = {}): string {
  return ok({ ...DEFAULT_CONFIG, ...overrides });
}

// What a first start with no settings file, no wallet and nothing logged answers.
export function defaultFixtures(): Record<string, string> {
  return {
    get_error_log: ok([]),
    log_error: ok(null),
    load_config: configReply(),
    get_config: configReply(),
    has_wallet: ok(false),
    lock_wallet: ok(null),
    biometric_available: ok(false),
    biometric_enrolled: ok(false),
    save_api_key: ok(null),
    send_notification: ok(null),
    get_notification_status: ok("authorized"),
    // No activity file yet reads as an empty log.
    load_activity_log: ok([]),
    save_activity_log: ok(null),
    "plugin:event|unlisten": ok(null),
    "plugin:deep-link|get_current": ok(null),
    "plugin:app|version": ok("1.0.5"),
    "plugin:opener|open_url": ok(null),
    "plugin:window|start_dragging": ok(null),
  };
}

// The page's storage of a user who went through the whole onboarding: the RPC step passed and the crash-report
// question answered (the settings alone cannot tell either).
export const ONBOARDED_STORAGE: Record<string, string> = {
  quindarex_rpc_step_done: "1",
  quindarex_crash_reports_answered: "1",
};
