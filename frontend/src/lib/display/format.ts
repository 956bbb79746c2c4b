import { QUOTE_ASSET_UNITS } from "../../bridge/constants";
import type { Int64 } from "../../bridge/contract";
import { TOKEN_IMAGE_ORIGIN } from "../env";

// Rounds to n digits after the point on the exact value of the double, ties away from zero, without
// grouping or exponent; a small negative value that rounds to zero keeps its minus sign.
export function fixed(value: number, digits: number): string {
  if (!Number.isFinite(value)) return (0).toFixed(digits);
  if (Math.abs(value) < 1e21) return value.toFixed(digits);
  return BigInt(Math.trunc(value)).toString() + (digits > 0 ? "." + "0".repeat(digits) : "");
}

// A figure shown with its sign: "+" for zero or more, a negative value carries its own minus.
export function signed(value: number, digits: number): string {
  return `${value >= 0 ? "+" : ""}${fixed(value, digits)}`;
}

// Base units per whole unit of a position's quote asset; no asset, or one not known, counts as SOL.
export function quoteScale(quoteAsset?: string | null): number {
  return quoteAsset === "USD1" ? QUOTE_ASSET_UNITS.USD1 : QUOTE_ASSET_UNITS.SOL;
}

export function toAmount(units: Int64 | null | undefined, quoteAsset?: string | null): number {
  if (units === null || units === undefined) return 0;
  return Number(units) / quoteScale(quoteAsset);
}

export function formatUsdPrice(value: number | null | undefined): string {
  if (value === null || value === undefined || Number.isNaN(value)) return "--";
  if (value >= 1e6) return `$${fixed(value / 1e6, 2)}M`;
  if (value >= 1e3) return `$${fixed(value / 1e3, 2)}K`;
  if (value >= 1) return `$${fixed(value, 2)}`;
  if (value >= 0.01) return `$${fixed(value, 4)}`;
  if (value > 0) return `$${value < 1e-6 ? value.toExponential(2) : value.toPrecision(3)}`;
  return "$0.00";
}

export function formatUsdCompact(value: number | null | undefined): string {
  if (value === null || value === undefined || Number.isNaN(value)) return "--";
  if (value >= 1e9) return `$${fixed(value / 1e9, 2)}B`;
  if (value >= 1e6) return `$${fixed(value / 1e6, 2)}M`;
  if (value >= 1e3) return `$${fixed(value / 1e3, 1)}K`;
  return `$${fixed(value, 0)}`;
}

// A position's market cap or token price in base units of its quote asset (lamports when none is named); the
// caller names the asset.
export function formatQuoteCompact(units: Int64 | null | undefined, quoteAsset?: string | null): string {
  const v = units === null || units === undefined ? 0 : Number(units) / quoteScale(quoteAsset);
  if (v >= 1e6) return `${fixed(v / 1e6, 1)}M`;
  if (v >= 1e3) return `${fixed(v / 1e3, 1)}K`;
  if (v >= 1) return fixed(v, 2);
  if (v >= 0.001) return fixed(v, 4);
  if (v > 0) return significant(v, 3);
  return fixed(v, 6);
}

// A small positive figure written out without an exponent, to the given number of significant digits and
// without the zeros that end it, so that a price of a few lamports never reads as zero.
function significant(value: number, digits: number): string {
  const places = Math.min(100, digits - 1 - Math.floor(Math.log10(value)));
  return value.toFixed(places).replace(/\.?0+$/, "");
}

const DEX_LABELS: [string, string][] = [
  ["raydium-cpmm", "Raydium CPMM"],
  ["raydium-launchlab", "Raydium Launchlab"],
  ["raydium-clmm", "Raydium CLMM"],
  ["raydium", "Raydium"],
  ["pumpfun", "Pump.fun"],
  ["pumpswap", "PumpSwap"],
  ["meteora-dbc", "Meteora DBC"],
  ["meteora-damm-v2", "Meteora DAMM v2"],
  ["meteora-dlmm", "Meteora DLMM"],
  ["meteora-dyn", "Meteora DAMM v2"],
  ["meteora", "Meteora"],
  ["orca", "Orca"],
];

export function dexLabel(id: string | null | undefined): string {
  if (!id) return "--";
  return DEX_LABELS.find(([known]) => known === id)?.[1] ?? id;
}

// Markets whose tokens the coin card warns about.
export const riskyDexIds: readonly string[] = ["raydium-clmm", "meteora-dlmm"];

interface Platform {
  icon: string;
  color: string;
}

// The launch platform wins over the venue; venues are matched by the start of their name.
function platformOf(marketType?: string | null, launchPlatform?: string | null): Platform | undefined {
  if (launchPlatform === "bags_fm") return { icon: "/bags.svg", color: "#00D52B" };
  if (launchPlatform === "bonk_fun") return { icon: "/bonk.svg", color: "#E78C19" };
  if (!marketType) return undefined;
  if (marketType.startsWith("pump")) return { icon: "/pump.svg", color: "#53D38E" };
  if (marketType.startsWith("meteora")) return { icon: "/meteora.svg", color: "#FF2189" };
  if (marketType.startsWith("raydium")) return { icon: "/launchlab.svg", color: "#4BBCCF" };
  return undefined;
}

export function platformIcon(marketType?: string | null, launchPlatform?: string | null): string | undefined {
  return platformOf(marketType, launchPlatform)?.icon;
}

export function platformColor(
  marketType?: string | null,
  launchPlatform?: string | null,
): string | undefined {
  return platformOf(marketType, launchPlatform)?.color;
}

export type AgeForm = "compact" | "detail" | "elapsed";

// The age of a position at the moment of drawing; nothing redraws it on a timer.
export function formatAge(
  openedAtMs: Int64 | null | undefined,
  form: AgeForm,
  nowMs: number = Date.now(),
): string {
  const opened = openedAtMs === null || openedAtMs === undefined ? 0 : Number(openedAtMs);
  if (!opened) return form === "compact" ? "" : "—";
  const s = Math.max(0, Math.floor((nowMs - opened) / 1000));
  const m = Math.floor(s / 60);
  const h = Math.floor(s / 3600);
  const d = Math.floor(s / 86400);
  const minutesOfHour = Math.floor((s % 3600) / 60);
  const ago = form === "elapsed" ? " ago" : "";
  if (s < 60) return `${s}s${ago}`;
  if (s < 3600) return form === "compact" ? `${m}m` : `${m}m ${s % 60}s${ago}`;
  if (s < 86400 || form === "elapsed") return `${h}h ${minutesOfHour}m${ago}`;
  return `${d}d ${h % 24}h`;
}

export function shortAddress(address: string, head: number, tail: number, separator = "..."): string {
  return `${address.slice(0, head)}${separator}${address.slice(Math.max(0, address.length - tail))}`;
}

// A mint from a search answer is an outside text: it stays one segment of the image host's path.
export function tokenImageUrl(mint: string): string {
  return `${TOKEN_IMAGE_ORIGIN}/coin-image/${encodeURIComponent(mint)}`;
}

export function cssVar(name: string, root: Element = document.documentElement): string {
  return getComputedStyle(root).getPropertyValue(name).trim();
}

export function hexToRgba(hex: string, alpha: number): string {
  const digits = hex.replace(/^#/, "");
  const channel = (i: number) => parseInt(digits.slice(i, i + 2), 16);
  return `rgba(${channel(0)}, ${channel(2)}, ${channel(4)}, ${alpha})`;
}

// A token balance in few characters: millions and thousands with two decimals, whole amounts grouped with up
// to four decimals, small ones with four significant digits.
export function formatTokenAmountCompact(amount: string | bigint, decimals: number): string {
  const v = Number(amount) / 10 ** decimals;
  if (!Number.isFinite(v)) return "0";
  if (v >= 1e6) return `${fixed(v / 1e6, 2)}M`;
  if (v >= 1e3) return `${fixed(v / 1e3, 2)}K`;
  if (v >= 1) return v.toLocaleString("en-US", { maximumFractionDigits: 4 });
  if (v > 0) return v < 1e-6 ? v.toExponential(3) : v.toPrecision(4);
  return "0";
}
