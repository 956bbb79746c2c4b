import { QUOTE_ASSET_UNITS } from "../bridge/constants";
import type { Int64, NotificationStatus } from "../bridge/contract";
import { invoke } from "../bridge/invoke";
import type { ToastType } from "./bus";
import { recordError } from "./errorLog";
import { showToast } from "./toast";
import { readSettings } from "./settings";

export const EXPLORER_BASE_URL = "https://solscan.io";

export function explorerTxUrl(signature: string): string {
  return `${EXPLORER_BASE_URL}/tx/${signature}`;
}

export async function isNotificationSoundOn(): Promise<boolean> {
  try {
    const config = await readSettings();
    return config?.notification_sound !== false;
  } catch {
    return true;
  }
}

// Never fails: a failure is recorded and goes no further.
export async function sendNativeNotification(title: string, body: string, sound?: string): Promise<void> {
  try {
    const soundOn = await isNotificationSoundOn();
    await invoke("send_notification", { title, body, sound: soundOn ? (sound ?? null) : null });
  } catch (failure) {
    recordError("notification", `Failed to send "${title}": ${String(failure)}`, failure);
  }
}

function pageHasFocus(): boolean {
  try {
    return document.hasFocus();
  } catch {
    return false;
  }
}

// The toast always; the native notification besides only while the page lacks the focus.
export async function notifyUser(
  type: ToastType,
  title: string,
  message: string,
  sound: string,
  link?: string,
): Promise<void> {
  showToast(type, message, link);
  if (!pageHasFocus()) await sendNativeNotification(title, message, sound);
}

export async function getNotificationStatus(): Promise<NotificationStatus> {
  try {
    return await invoke("get_notification_status");
  } catch {
    return "unknown";
  }
}

// Exact division of base units, rounded half away from zero to four decimals, without grouping.
export function formatUnits4(units: Int64, scale: number): string {
  const value = toBigInt(units);
  const negative = value < 0n;
  const magnitude = negative ? -value : value;
  const big = BigInt(scale);
  const tenThousandths = (magnitude * 10_000n + big / 2n) / big;
  const whole = tenThousandths / 10_000n;
  const fraction = (tenThousandths % 10_000n).toString().padStart(4, "0");
  return `${negative && tenThousandths !== 0n ? "-" : ""}${whole}.${fraction}`;
}

function scaleFor(quoteAsset: string): number {
  return quoteAsset === "USD1" ? QUOTE_ASSET_UNITS.USD1 : QUOTE_ASSET_UNITS.SOL;
}

function positionLabel(positionId: Int64, tokenSymbol?: string): string {
  return tokenSymbol ? `$${tokenSymbol}` : `#${positionId}`;
}

export interface ExitNotice {
  positionId: Int64;
  profitUnits: Int64;
  tokenSymbol?: string;
  txSignature?: string;
  quoteAsset?: string;
}

function toBigInt(units: Int64): bigint {
  return typeof units === "bigint" ? units : BigInt(Number.isFinite(units) ? Math.round(units) : 0);
}

function exitParts({ positionId, profitUnits, tokenSymbol, txSignature, quoteAsset = "SOL" }: ExitNotice) {
  const units = toBigInt(profitUnits);
  return {
    label: positionLabel(positionId, tokenSymbol),
    magnitude: formatUnits4(units < 0n ? -units : units, scaleFor(quoteAsset)),
    quoteAsset,
    link: txSignature ? explorerTxUrl(txSignature) : undefined,
  };
}

export function notifyExitLoss(notice: ExitNotice): Promise<void> {
  const { label, magnitude, quoteAsset, link } = exitParts(notice);
  return notifyUser(
    "error",
    "Exit Signal",
    `${label} closed with ${magnitude} ${quoteAsset} lost`,
    "default",
    link,
  );
}

// Called for a profit above zero; the amount is written with its plus sign.
export function notifyExitProfit(notice: ExitNotice): Promise<void> {
  const { label, magnitude, quoteAsset, link } = exitParts(notice);
  const message = `${label} closed with +${magnitude} ${quoteAsset} profit`;
  return notifyUser("success", "Position Exited with Profit", message, "coin-sound", link);
}

export function notifyAchievement(name: string, rarity: string): Promise<void> {
  const shown = rarity.charAt(0).toUpperCase() + rarity.slice(1);
  return notifyUser("success", "Achievement Unlocked", `${name} (${shown})`, "coin-sound");
}

// An exit signal whose sell was never submitted: nothing closed, so neither a profit nor a loss is claimed.
export function notifyExitSignalled(notice: Omit<ExitNotice, "txSignature" | "profitUnits">): Promise<void> {
  const label = positionLabel(notice.positionId, notice.tokenSymbol);
  return notifyUser("error", "Exit Signal", `Exit signalled for ${label}, nothing was submitted`, "default");
}
