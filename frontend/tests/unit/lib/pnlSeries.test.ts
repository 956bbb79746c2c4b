import { describe, expect, it } from "vitest";
import type { PnlDataPoint } from "../../../src/bridge/contract";
import { bucketPnlHistory, onlyNewestChanged } from "../../../src/lib/pnlSeries";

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

describe("what a chart redraws of a new series", () => {
  const series = (...pairs: [number, number][]) => pairs.map(([time, value]) => ({ time, value }));
  it.each([
    [
      "a new value in the newest bucket",
      series([5, 1], [10, 2]),
      series([5, 1], [10, 3]),
      { time: 10, value: 3 },
    ],
    [
      "one bucket more at the end",
      series([5, 1], [10, 2]),
      series([5, 1], [10, 2], [15, 4]),
      { time: 15, value: 4 },
    ],
    ["an older bucket changed", series([5, 1], [10, 2]), series([5, 9], [10, 3]), undefined],
    ["the oldest bucket gone", series([5, 1], [10, 2]), series([10, 2], [15, 4]), undefined],
    ["a newest bucket of another time", series([5, 1], [10, 2]), series([5, 1], [15, 2]), undefined],
    ["two buckets more", series([5, 1]), series([5, 1], [10, 2], [15, 3]), undefined],
    ["nothing shown before", [], series([5, 1]), undefined],
  ])("%s", (_name, before, next, newest) => {
    expect(onlyNewestChanged(before, next)).toEqual(newest);
  });
});
