import type { Events, Int64 } from "../../bridge/contract";
import { fixed, quoteScale, shortAddress, signed } from "../../lib/display/format";
import type { PositionRecord } from "../../lib/positions";

export type TradeTick = Events["trade-tick"];

export const TRADES_KEPT = 200;

const LAMPORTS_PER_SOL_DIGITS = 9;

// The figures both position views draw, from the record as it is now.
export interface PositionFigures {
  quote: string;
  profit: number;
  entry: number;
  current: number;
  percent: number;
  gain: boolean;
}

export function positionFigures(position: PositionRecord): PositionFigures {
  const quote = position.quote_asset || "SOL";
  const scale = quoteScale(quote);
  const profit = Number(position.current_profit_units) / scale;
  const entry = Number(position.entry_quote_units) / scale;
  const current = Number(position.current_proceeds_units) / scale;
  return {
    quote,
    profit,
    entry,
    current,
    percent: entry === 0 ? 0 : ((current - entry) / entry) * 100,
    gain: profit >= 0,
  };
}

// The percentage with the sign the profit chooses; a minus already in the figure is never doubled.
export function percentText(figures: PositionFigures): string {
  const text = fixed(figures.percent, 2);
  return `${figures.gain && !text.startsWith("-") ? "+" : ""}${text}%`;
}

export function profitLine(figures: PositionFigures): string {
  return signed(figures.profit, 4);
}

export function quoteAmount(value: number, quote: string): string {
  return `${fixed(value, 4)} ${quote}`;
}

export function positionLabel(position: PositionRecord): string {
  if (position.token_symbol) return `$${position.token_symbol}`;
  return position.token_name || shortAddress(position.mint, 6, 4);
}

// Newest first, this position's trades only, at most 200.
export function withTrade(
  trades: readonly TradeTick[],
  tick: TradeTick,
  positionId: Int64 | string,
): TradeTick[] {
  if (String(tick.position_id) !== String(positionId)) return trades as TradeTick[];
  return [tick, ...trades].slice(0, TRADES_KEPT);
}

// A language tag the number and date formatters take: the system may name one they refuse (such as "C"), and
// then the page's own language stands in.
function formatterLocale(locale?: string): string {
  try {
    return Intl.getCanonicalLocales(locale ?? [])[0] ?? "en";
  } catch {
    return "en";
  }
}

// Figures keep Latin digits in every language, as the rest of the trading screens do; the grouping follows
// the locale.
export function groupedNumber(value: Int64, locale?: string): string {
  return new Intl.NumberFormat(formatterLocale(locale), { numberingSystem: "latn" }).format(value);
}

export function tradeTokens(amount: Int64, locale?: string): string {
  const n = Number(amount);
  if (n >= 1e9) return `${fixed(n / 1e9, 1)}B`;
  if (n >= 1e6) return `${fixed(n / 1e6, 1)}M`;
  if (n >= 1e3) return `${fixed(n / 1e3, 1)}K`;
  return groupedNumber(n, locale);
}

// A trade's amount in whole units of the position's quote asset.
export function tradeAmount(units: Int64, quoteAsset?: string | null): string {
  const a = Number(units) / quoteScale(quoteAsset);
  if (a >= 100) return fixed(a, 1);
  if (a >= 1) return fixed(a, 3);
  if (a >= 0.01) return fixed(a, 4);
  return fixed(a, 6);
}

// The system's own time format, on the 24-hour clock.
export function tradeTime(
  timeMs: Int64,
  locale: string | undefined = globalThis.navigator?.language,
): string {
  return new Date(Number(timeMs)).toLocaleTimeString(formatterLocale(locale), {
    hour: "2-digit",
    minute: "2-digit",
    second: "2-digit",
    hour12: false,
    numberingSystem: "latn",
  });
}

// Exact lamports of a decimal SOL amount, rounded half up at the ninth decimal; null for anything that is not
// a plain non-negative decimal. Working on the digits keeps 0.1234567891 SOL at 123456789 lamports.
export function solToLamports(text: string): Int64 | null {
  const match = /^\s*(\d*)(?:\.(\d*))?\s*$/.exec(text);
  if (!match || (match[1] === "" && (match[2] ?? "") === "")) return null;
  const whole = match[1] || "0";
  const fraction = (match[2] ?? "").padEnd(LAMPORTS_PER_SOL_DIGITS + 1, "0");
  let lamports =
    BigInt(whole) * 10n ** BigInt(LAMPORTS_PER_SOL_DIGITS) +
    BigInt(fraction.slice(0, LAMPORTS_PER_SOL_DIGITS));
  if (fraction.charCodeAt(LAMPORTS_PER_SOL_DIGITS) >= "5".charCodeAt(0)) lamports += 1n;
  return lamports <= BigInt(Number.MAX_SAFE_INTEGER) ? Number(lamports) : lamports;
}

// A preset as the settings hold it, written in its shortest decimal form without an exponent.
export function presetText(value: number): string {
  const text = String(value);
  if (!/e/i.test(text)) return text;
  return value.toFixed(20).replace(/\.?0+$/, "");
}
