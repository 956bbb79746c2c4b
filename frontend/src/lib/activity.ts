import { QUOTE_ASSET_UNITS } from "../bridge/constants";
import type { Int64 } from "../bridge/contract";
import { fixed } from "./display/format";

export type ActivityType = "buy" | "sell" | "exit_signal" | "send" | "swap" | "receive";

// One record of the user's activity journal, kept in the page and stored by the backend as it is. Members
// without a value are left out, never written as null.
export interface ActivityLogEntry {
  id: number;
  timestamp: number;
  type: ActivityType | string;
  positionId: Int64;
  mint: string;
  tokenSymbol?: string;
  entryQuoteUnits: Int64;
  profitUnits?: Int64;
  reason?: string;
  marketType?: string;
  launchPlatform?: string;
  walletPubkey?: string;
  quoteAsset?: string;
  tokens?: Int64;
  watched?: boolean;
  mirrorSource?: string;
  txSignature?: string;
  positionTokens?: Int64;
  sellTokens?: Int64;
  levelIndex?: number;
  transferAmount?: string;
}

// Copies only the members that hold a value.
export function compact<T extends object>(entry: T): T {
  return Object.fromEntries(
    Object.entries(entry).filter(([, value]) => value !== undefined && value !== null),
  ) as T;
}

// The next sequence number after a stored list: its largest id plus one, an entry without an id counting 0.
export function nextIdAfter(entries: readonly unknown[]): number {
  let largest = -1;
  for (const entry of entries) {
    const id = typeof entry === "object" && entry !== null ? (entry as { id?: unknown }).id : undefined;
    const value =
      typeof id === "number" && Number.isFinite(id) ? id : typeof id === "bigint" ? Number(id) : 0;
    if (value > largest) largest = value;
  }
  return largest + 1;
}

// The trade history names markets in PascalCase ("PumpSwap"); the log keeps them in snake case ("pump_swap").
export function marketKindToSnake(kind: string): string {
  return kind.replace(/([a-z])([A-Z])/g, "$1_$2").toLowerCase();
}

export function unitOf(entry: Pick<ActivityLogEntry, "quoteAsset">): number {
  return entry.quoteAsset === "USD1" ? QUOTE_ASSET_UNITS.USD1 : QUOTE_ASSET_UNITS.SOL;
}

export function assetOf(entry: Pick<ActivityLogEntry, "quoteAsset">): string {
  return entry.quoteAsset || "SOL";
}

function toBig(value: Int64): bigint {
  if (typeof value === "bigint") return value;
  return Number.isFinite(value) ? BigInt(Math.round(value)) : 0n;
}

// An integer amount as its exact value, or undefined for anything else. The bridge reads integers beyond 2^53
// as bigint, so none of their digits is lost on the way to the screen.
export function exactInteger(value: unknown): bigint | undefined {
  if (typeof value === "bigint") return value;
  if (typeof value === "number" && Number.isInteger(value)) return BigInt(value);
  if (typeof value === "string" && /^-?\d+$/.test(value)) return BigInt(value);
  return undefined;
}

const groupings = new Map<string, Intl.NumberFormat>();

// An integer with the language's digit grouping, formatted from its exact value.
export function groupedInteger(value: unknown, locale: string | undefined): string {
  const exact = exactInteger(value);
  if (exact === undefined) return String(value);
  const key = locale ?? "";
  let format = groupings.get(key);
  if (!format) {
    format = new Intl.NumberFormat(locale, { maximumFractionDigits: 0 });
    groupings.set(key, format);
  }
  return format.format(exact);
}

// part / whole x 100 rounded half up to a whole percent, exactly; "?" without a positive whole.
export function wholePercent(part: unknown, whole: unknown): string {
  const p = exactInteger(part);
  const w = exactInteger(whole);
  if (p === undefined || w === undefined || w <= 0n) return "?";
  const negative = p < 0n;
  const magnitude = ((negative ? -p : p) * 200n + w) / (2n * w);
  return `${negative && magnitude !== 0n ? "-" : ""}${magnitude}`;
}

// Exact division of base units by the unit, rounded half away from zero to the given decimals.
export function unitsToFixed(units: Int64, unit: number, digits: number): string {
  const value = toBig(units);
  const negative = value < 0n;
  const magnitude = negative ? -value : value;
  const big = BigInt(unit);
  const scale = 10n ** BigInt(digits);
  const scaled = (magnitude * scale * 2n + big) / (big * 2n);
  const whole = scaled / scale;
  const fraction = digits > 0 ? "." + (scaled % scale).toString().padStart(digits, "0") : "";
  return `${negative && scaled !== 0n ? "-" : ""}${whole}${fraction}`;
}

// The short form of an amount: its magnitude with 2 decimals from 1 up, 3 from 0.01, else 4.
export function formatActivityAmount(units: Int64, unit: number): string {
  const value = Math.abs(Number(units)) / unit;
  if (value >= 1) return fixed(value, 2);
  if (value >= 0.01) return fixed(value, 3);
  return fixed(value, 4);
}

export function formatProfitPercent(profit: Int64, entry: Int64): string {
  const base = Number(entry);
  if (base === 0) return "0%";
  const percent = (Number(profit) / base) * 100;
  return `${percent >= 0 ? "+" : ""}${fixed(percent, 1)}%`;
}

export const REASON_KEYS: Record<string, string> = {
  target_profit: "activityLog.reasonTarget",
  stop_loss: "activityLog.reasonStopLoss",
  trailing_stop: "activityLog.reasonTrailing",
  graduation: "activityLog.reasonGraduation",
  deadline: "activityLog.reasonDeadline",
  chained_tp: "activityLog.reasonChainedTp",
};

export function reasonWords(code: string): string {
  return code.replace(/_/g, " ");
}

// A spreadsheet runs a cell that starts with one of these as a formula; the quote mark keeps it text.
const FORMULA_STARTS = ["=", "+", "-", "@", "\t", "\r"];

export function neutraliseFormula(text: string): string {
  return FORMULA_STARTS.some((start) => text.startsWith(start)) ? `'${text}` : text;
}

export function csvField(text: string): string {
  if (/[",\n]/.test(text)) return `"${text.replace(/"/g, '""')}"`;
  return text;
}

function csvDate(timestamp: number): string {
  const date = new Date(timestamp);
  if (Number.isNaN(date.getTime())) return "";
  return date
    .toISOString()
    .replace("T", " ")
    .replace(/\.\d+Z$/, "")
    .replace(/Z$/, "");
}

export const CSV_HEADER = "Date,Type,Token,Amount (SOL),P&L (SOL),Signature";

function csvLine(entry: ActivityLogEntry): string {
  const unit = unitOf(entry);
  const transfer = entry.type === "send" || entry.type === "receive";
  // The symbol and the mint come from the token's own metadata, which anyone may choose.
  const token = neutraliseFormula(entry.tokenSymbol || String(entry.mint ?? "").slice(0, 8));
  const amount = transfer ? (entry.transferAmount ?? "") : unitsToFixed(entry.entryQuoteUnits ?? 0, unit, 6);
  const profit = entry.profitUnits === undefined ? "" : unitsToFixed(entry.profitUnits, unit, 6);
  return [
    csvDate(entry.timestamp),
    entry.type === "exit_signal" ? "exit" : String(entry.type),
    token,
    amount,
    profit,
    entry.txSignature ?? "",
  ]
    .map(csvField)
    .join(",");
}

// The whole list in insertion order; lines joined by a line feed, none after the last.
export function activityCsv(entries: readonly ActivityLogEntry[]): string {
  return [CSV_HEADER, ...entries.map(csvLine)].join("\n");
}

export function activityExportName(now: Date): string {
  return `quindarex-activity-${now.toISOString().slice(0, 10)}.csv`;
}
