import { fixed, formatUsdPrice, signed } from "../../lib/display/format";

const known = (value: number | null | undefined): value is number =>
  typeof value === "number" && !Number.isNaN(value);

// A result row's market cap or liquidity in USD; the thresholds are tested before rounding.
export function formatResultMoney(value: number | null | undefined): string {
  if (!known(value)) return "";
  if (value >= 1e9) return `$${fixed(value / 1e9, 1)}B`;
  if (value >= 1e6) return `$${fixed(value / 1e6, 1)}M`;
  if (value >= 1e3) return `$${fixed(value / 1e3, 0)}K`;
  return `$${fixed(value, 0)}`;
}

// A result row's USD price as the price figures elsewhere, but an unknown or non-positive price stays blank.
export function formatResultPrice(value: number | null | undefined): string {
  if (!known(value) || value <= 0) return "";
  return formatUsdPrice(value);
}

// The day's change in percent with its sign and one decimal; blank when unknown.
export function formatDayChange(value: number | null | undefined): string {
  return known(value) ? `${signed(value, 1)}%` : "";
}

export const RISE_COLOUR = "#30D158";
export const FALL_COLOUR = "#FF453A";

export const changeColour = (value: number): string => (value >= 0 ? RISE_COLOUR : FALL_COLOUR);

// The amount typed in the card's amount fields: a decimal number greater than 0 (".5" and "1." count, a lone
// point does not).
export function typedAmount(text: string): number | null {
  if (text === "" || text === ".") return null;
  const value = Number(text);
  return Number.isFinite(value) && value > 0 ? value : null;
}

// SOL lamports of a typed amount, rounded to the nearest; 0 when the amount is not valid.
export function typedLamports(text: string): bigint {
  const value = typedAmount(text);
  return value === null ? 0n : BigInt(Math.round(value * 1e9));
}

// The first two characters of a symbol in upper case, whole characters even outside the basic plane.
export function symbolInitials(symbol: string): string {
  return Array.from(symbol).slice(0, 2).join("").toUpperCase();
}

// A quote's output in whole tokens with thousands separators and at most four fraction digits, as US English
// writes them; "?" without an output amount or without the token's decimals.
export function formatReceived(outAmount: string, decimals: number | null): string {
  if (outAmount === "" || decimals === null) return "?";
  const value = Number(outAmount) / 10 ** decimals;
  if (!Number.isFinite(value)) return "?";
  return value.toLocaleString("en-US", { maximumFractionDigits: 4 });
}
