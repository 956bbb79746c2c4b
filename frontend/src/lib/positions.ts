import type { Int64, PnlDataPoint, PositionInfo } from "../bridge/contract";
import { fixed, quoteScale, shortAddress, signed } from "./display/format";

// A position as the dashboard keeps it: the backend's record, or one built from its opening event (which
// lacks the running figures' bookkeeping members).
export type PositionRecord = Pick<
  PositionInfo,
  | "position_id"
  | "mint"
  | "tokens"
  | "entry_quote_units"
  | "current_profit_units"
  | "current_proceeds_units"
  | "pnl_history"
> &
  Partial<Omit<PositionInfo, "watched">> & { watched?: boolean };

// Ids cross as numbers or, beyond 2^53, as bigint; their decimal text is the one key both agree on.
export function positionKey(id: Int64): string {
  return String(id);
}

function toBig(value: Int64 | null | undefined): bigint {
  if (value === null || value === undefined) return 0n;
  return typeof value === "bigint" ? value : BigInt(Math.trunc(value));
}

export function compareUnits(a: Int64 | null | undefined, b: Int64 | null | undefined): number {
  // Two numbers compare as they are, without the cost of two bigints: a double's whole part is exact.
  if (typeof a === "number" && typeof b === "number") {
    const x = Math.trunc(a);
    const y = Math.trunc(b);
    return x < y ? -1 : x > y ? 1 : 0;
  }
  const x = toBig(a);
  const y = toBig(b);
  return x < y ? -1 : x > y ? 1 : 0;
}

export type PositionSortKey = "time" | "pnl" | "size";

export const positionSortKeys: readonly { key: PositionSortKey; labelKey: string }[] = [
  { key: "time", labelKey: "positions.time" },
  { key: "pnl", labelKey: "positions.pnl" },
  { key: "size", labelKey: "positions.size" },
];

// Descending by the key's raw base units, whatever the asset; equal keys keep the order they came in.
export function sortPositions(positions: readonly PositionRecord[], key: PositionSortKey): PositionRecord[] {
  const value = (p: PositionRecord): Int64 | undefined =>
    key === "time" ? p.opened_at_ms : key === "pnl" ? p.current_profit_units : p.entry_quote_units;
  return positions
    .map((position, index) => ({ position, index, value: value(position) }))
    .sort((a, b) => compareUnits(b.value, a.value) || a.index - b.index)
    .map(({ position }) => position);
}

const SPARK_POINTS = 24;
const SPARK_WIDTH = 40;
const SPARK_HEIGHT = 16;

// The row's small curve of the last 24 profit points; none for two points or fewer.
export function sparklinePoints(history: readonly PnlDataPoint[]): string | undefined {
  if (history.length <= 2) return undefined;
  const points = history.slice(-SPARK_POINTS).map((p) => Number(p.profit_units));
  const min = Math.min(...points);
  const max = Math.max(...points);
  const range = max - min || 1;
  const step = SPARK_WIDTH / Math.max(points.length - 1, 1);
  return points
    .map((profit, i) => {
      const x = i * step;
      const y = SPARK_HEIGHT - ((profit - min) / range) * 14 - 1;
      return `${x.toFixed(1)},${y.toFixed(1)}`;
    })
    .join(" ");
}

export function isProfitNonNegative(position: PositionRecord): boolean {
  return compareUnits(position.current_profit_units, 0) >= 0;
}

export function profitText(position: PositionRecord): string {
  return signed(Number(position.current_profit_units) / quoteScale(position.quote_asset), 4);
}

// (proceeds - entry) / entry in percent with one decimal, 0 without an entry. A position that has had no
// profit update yet carries proceeds of 0, which would read as a total loss: it shows 0 until the first
// update. The plus sign follows the profit, and never stands before a minus.
export function pnlPercentText(position: PositionRecord): string {
  const scale = quoteScale(position.quote_asset);
  const entry = Number(position.entry_quote_units) / scale;
  const proceeds = Number(position.current_proceeds_units) / scale;
  const awaitingUpdate = proceeds === 0 && position.pnl_history.length === 0;
  const percent = entry === 0 || awaitingUpdate ? 0 : ((proceeds - entry) / entry) * 100;
  const text = fixed(percent, 1);
  return `${isProfitNonNegative(position) && !text.startsWith("-") ? "+" : ""}${text}%`;
}

export function positionTitle(position: PositionRecord): string {
  return position.token_name || position.token_symbol || shortAddress(position.mint, 4, 4);
}

export function positionTicker(position: PositionRecord): string {
  return `$${position.token_symbol || shortAddress(position.mint, 4, 4)}`;
}
