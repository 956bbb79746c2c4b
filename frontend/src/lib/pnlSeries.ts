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
