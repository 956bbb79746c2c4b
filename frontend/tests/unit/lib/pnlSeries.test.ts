import { describe, expect, it } from "vitest";
import type { PnlDataPoint } from "../../../src/bridge/contract";
import { bucketPnlHistory } from "../../../src/lib/pnlSeries";

const point = (time_ms: number, profit_units: number): PnlDataPoint => ({
  time_ms,
  profit_units,
  proceeds_units: 0,
});

describe("the PnL chart's 5-second buckets", () => {
  it("keeps the last point of a bucket, in seconds at the bucket's start", () => {
    const history = [
      point(1_700_000_000_000, 1e9),
      point(1_700_000_002_500, 2e9),
      point(1_700_000_004_999, 3e9),
    ];
    expect(bucketPnlHistory(history)).toEqual([{ time: 1_700_000_000, value: 3 }]);
  });

  it("sorts buckets by time whatever the history's order, and skips points without a time", () => {
    const history = [point(12_000, 5e8), point(0, 9e9), point(3_000, -2.5e8), point(7_400, 1e8)];
    expect(bucketPnlHistory(history)).toEqual([
      { time: 0, value: -0.25 },
      { time: 5, value: 0.1 },
      { time: 10, value: 0.5 },
    ]);
  });

  it("divides by the quote asset's own scale", () => {
    expect(bucketPnlHistory([point(5_000, 5_000_000)], "USD1")).toEqual([{ time: 5, value: 5 }]);
    expect(bucketPnlHistory([point(5_000, 5_000_000)], "SOL")).toEqual([{ time: 5, value: 0.005 }]);
  });

  it("gives nothing for an empty history", () => {
    expect(bucketPnlHistory([])).toEqual([]);
  });
});
