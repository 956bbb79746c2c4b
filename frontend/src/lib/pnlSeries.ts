import type { PnlDataPoint } from "../bridge/contract";
import { quoteScale } from "./display/format";

export const PNL_BUCKET_SECONDS = 5;

export interface PnlSeriesPoint {
  // Seconds since the Unix epoch, the start of the point's 5-second bucket.
  time: number;
  value: number;
}

// One point per 5-second bucket, the last of the history's points in it winning; points without a time are
// left out. Values are whole units of the quote asset, times in seconds, ascending.
export function bucketPnlHistory(
  history: readonly PnlDataPoint[],
  quoteAsset?: string | null,
): PnlSeriesPoint[] {
  const scale = quoteScale(quoteAsset);
  const buckets = new Map<number, number>();
  for (const point of history) {
    const timeMs = Number(point.time_ms);
    if (!timeMs || point.profit_units === undefined || point.profit_units === null) continue;
    const seconds = Math.floor(timeMs / 1000);
    const bucket = seconds - (seconds % PNL_BUCKET_SECONDS);
    buckets.set(bucket, Number(point.profit_units) / scale);
  }
  return Array.from(buckets, ([time, value]) => ({ time, value })).sort((a, b) => a.time - b.time);
}

// The newest point of `next` when it is all that differs from `before`: the same buckets with a new value in
// the last, or one bucket more at the end. Otherwise undefined.
export function onlyNewestChanged(
  before: readonly PnlSeriesPoint[],
  next: readonly PnlSeriesPoint[],
): PnlSeriesPoint | undefined {
  const newest = next[next.length - 1];
  if (!newest || before.length === 0) return undefined;
  const kept =
    next.length === before.length ? next.length - 1 : next.length - 1 === before.length ? before.length : -1;
  if (kept < 0) return undefined;
  for (let i = 0; i < kept; i++) {
    if (before[i]!.time !== next[i]!.time || before[i]!.value !== next[i]!.value) return undefined;
  }
  if (kept === before.length - 1 && before[kept]!.time !== newest.time) return undefined;
  if (kept === before.length && before[kept - 1]!.time >= newest.time) return undefined;
  return newest;
}
