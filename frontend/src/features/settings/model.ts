import type { AppConfig } from "../../bridge/contract";
import type { InterfaceErrorEntry } from "../../lib/errorLog";

// Keys the page reads with a fallback, for a settings object that lacks them.
export function withFallbacks(config: AppConfig): AppConfig {
  return {
    ...config,
    currency: config.currency ?? "usd",
    show_usd1: config.show_usd1 ?? false,
    show_tray_icon: config.show_tray_icon ?? true,
    connect_on_startup: config.connect_on_startup ?? true,
    notification_sound: config.notification_sound ?? true,
    auto_lock_minutes: config.auto_lock_minutes ?? 120,
    sentry_enabled: config.sentry_enabled ?? true,
    quick_buy_amounts_sol: config.quick_buy_amounts_sol ?? [],
    quick_buy_amounts_usd1: config.quick_buy_amounts_usd1 ?? [],
    quick_sell_pcts: config.quick_sell_pcts ?? [],
    slippage_bps: config.slippage_bps ?? 4000,
    mirror_usd1: config.mirror_usd1 ?? false,
  };
}

export const TIP_MIN_SOL = 0.0002;
export const TIP_MAX_SOL = 0.1;

// The tip typed in SOL as lamports, always within the bounds; an unreadable text counts as 0.
export function tipLamports(text: string): number {
  const typed = Number.parseFloat(text);
  const value = Number.isFinite(typed) ? typed : 0;
  return Math.round(1e9 * Math.min(TIP_MAX_SOL, Math.max(TIP_MIN_SOL, value)));
}

// An address that carries a key in its path or query shows only its origin; anything else shows as stored.
export function maskedRpcUrl(text: string): string {
  if (text === "") return "";
  let url: URL;
  try {
    url = new URL(text);
  } catch {
    return text;
  }
  if (url.search !== "" || url.pathname.length > 1) return `${url.origin}/${"\u2022".repeat(6)}`;
  return text;
}

export const CHIP_LIMIT = 4;

// The leading number of a text, as the number fields read it; none when nothing readable starts it.
function leadingDecimal(text: string): number | null {
  const value = Number.parseFloat(text);
  return Number.isFinite(value) ? value : null;
}

function leadingInteger(text: string): number | null {
  const value = Number.parseInt(text, 10);
  return Number.isFinite(value) ? value : null;
}

// The list with the typed amount added and sorted, or null when the amount is refused.
export function withAmount(list: readonly number[], text: string): number[] | null {
  const value = leadingDecimal(text);
  if (value === null || value <= 0 || list.length >= CHIP_LIMIT || list.includes(value)) return null;
  return [...list, value].sort((a, b) => a - b);
}

// The same for a sell percentage: a whole number from 1 to 100.
export function withPercent(list: readonly number[], text: string): number[] | null {
  const value = leadingInteger(text);
  if (value === null || value > 100) return null;
  return withAmount(list, String(value));
}

export function without(list: readonly number[], value: number): number[] {
  return list.filter((entry) => entry !== value);
}

// Basis points for a typed percentage from 1 to 100; null for anything else.
export function slippageBps(text: string): number | null {
  const value = leadingDecimal(text);
  if (value === null || value < 1 || value > 100) return null;
  return Math.round(100 * value);
}

const iso = (ms: number) => new Date(ms).toISOString();

// The text "Copy Error Report" puts on the clipboard for support.
export function errorReport(
  entries: readonly InterfaceErrorEntry[],
  appVersion: string,
  platform: string,
  now: number,
): string {
  const lines = [
    "Quindarex Error Report",
    `Generated: ${iso(now)}`,
    `App Version: ${appVersion}`,
    `Platform: ${platform}`,
    `Errors: ${entries.length}`,
    "",
    "--- Error Log ---",
    ...entries.map(
      (entry) =>
        `[${iso(entry.timestamp)}] [${entry.source}]${entry.code !== undefined ? ` [${entry.code}]` : ""} ${entry.message}`,
    ),
  ];
  return lines.join("\n");
}

export const ASTRALANE_REGIONS = [
  ["fr", "connectionPage.frankfurt"],
  ["fr2", "connectionPage.frankfurt2"],
  ["ams", "connectionPage.amsterdam"],
  ["ams2", "connectionPage.amsterdam2"],
  ["ny", "connectionPage.newYork"],
  ["la", "connectionPage.sanFrancisco"],
  ["jp", "connectionPage.tokyo"],
  ["sg", "connectionPage.singapore"],
  ["lim", "connectionPage.limburg"],
  ["lit", "connectionPage.lithuania"],
] as const;

export const AUTO_LOCK_CHOICES = [
  [15, "settings.15min"],
  [30, "settings.30min"],
  [45, "settings.45min"],
  [60, "settings.1hour"],
  [120, "settings.2hours"],
  [360, "settings.6hours"],
  [0, "settings.disabled"],
] as const;

export const SEND_MODES = [
  ["helius_sender", "Helius"],
  ["rpc", "RPC"],
  ["astralane", "Astralane"],
] as const;

export function sendModeDescriptionKey(mode: string): string {
  if (mode === "helius_sender") return "connectionPage.heliusDesc";
  if (mode === "rpc") return "connectionPage.rpcDesc";
  return "connectionPage.astralaneDesc";
}

// How long a "copied" mark stays on a button.
export const COPIED_MS = 2_000;

export const DOCS_URL = "https://docs.quindarex.io";
