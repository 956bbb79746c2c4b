import { describe, expect, it } from "vitest";
import type { PnlDataPoint } from "../../../src/bridge/contract";
import {
  pnlPercentText,
  positionTicker,
  positionTitle,
  profitText,
  sortPositions,
  sparklinePoints,
  type PositionRecord,
} from "../../../src/lib/positions";

const MINT = "7xKXtg2CW87d97TXJSDpbD5jBkheTqA83TZRuJosgAsU";

function position(id: number, members: Partial<PositionRecord> = {}): PositionRecord {
  return {
    position_id: id,
    mint: MINT,
    tokens: 1000,
    entry_quote_units: 1_000_000_000,
    current_profit_units: 0,
    current_proceeds_units: 1_000_000_000,
    pnl_history: [],
    ...members,
  };
}

const points = (...profits: number[]): PnlDataPoint[] =>
  profits.map((profit_units, i) => ({ time_ms: i, profit_units, proceeds_units: 0 }));

describe("the sparkline's points", () => {
  it.each([
    ["two points", points(1, 2), undefined],
    ["three points", points(0, 5, 10), "0.0,15.0 20.0,8.0 40.0,1.0"],
    ["a flat history", points(7, 7, 7), "0.0,15.0 20.0,15.0 40.0,15.0"],
    ["a falling one", points(-3, -6, -9, -12), "0.0,1.0 13.3,5.7 26.7,10.3 40.0,15.0"],
  ])("for %s is %s", (_name, history, expected) => {
    expect(sparklinePoints(history)).toBe(expected);
  });

  it("draws only the last 24 points", () => {
    const history = points(...Array.from({ length: 30 }, (_, i) => (i < 6 ? 1000 : i)));
    const drawn = sparklinePoints(history)!.split(" ");
    expect(drawn).toHaveLength(24);
    expect(drawn[0]).toBe("0.0,15.0");
    expect(drawn[23]).toBe("40.0,1.0");
  });
});

describe("the row's figures", () => {
  it.each([
    ["no profit", {}, "+0.0000", "+0.0%"],
    [
      "a SOL profit",
      { current_profit_units: 250_000_000, current_proceeds_units: 1_250_000_000 },
      "+0.2500",
      "+25.0%",
    ],
    [
      "a loss",
      { current_profit_units: -500_000_000, current_proceeds_units: 500_000_000 },
      "-0.5000",
      "-50.0%",
    ],
    [
      "a USD1 profit",
      {
        quote_asset: "USD1" as const,
        entry_quote_units: 1_000_000,
        current_profit_units: 2_500_000,
        current_proceeds_units: 3_500_000,
      },
      "+2.5000",
      "+250.0%",
    ],
    ["no entry", { entry_quote_units: 0, current_proceeds_units: 5 }, "+0.0000", "+0.0%"],
    ["no update since the opening", { current_proceeds_units: 0 }, "+0.0000", "+0.0%"],
    [
      "proceeds of 0 after an update",
      { current_proceeds_units: 0, pnl_history: [{ time_ms: 1, profit_units: 0, proceeds_units: 0 }] },
      "+0.0000",
      "-100.0%",
    ],
  ])("%s", (_name, members, profit, percent) => {
    const p = position(1, members);
    expect(profitText(p)).toBe(profit);
    expect(pnlPercentText(p)).toBe(percent);
  });

  it.each([
    [{ token_name: "Dog Wif Hat", token_symbol: "WIF" }, "Dog Wif Hat", "$WIF"],
    [{ token_symbol: "WIF" }, "WIF", "$WIF"],
    [{}, "7xKX...gAsU", "$7xKX...gAsU"],
    [{ token_name: "", token_symbol: "" }, "7xKX...gAsU", "$7xKX...gAsU"],
  ])("names %j as %s, %s", (members, title, ticker) => {
    expect(positionTitle(position(1, members))).toBe(title);
    expect(positionTicker(position(1, members))).toBe(ticker);
  });
});

describe("sorting", () => {
  const ids = (list: PositionRecord[]) => list.map((p) => p.position_id);

  it("by time puts the newest first and positions without a time last, in the order held", () => {
    const list = [
      position(1),
      position(2, { opened_at_ms: 100 }),
      position(3),
      position(4, { opened_at_ms: 300 }),
      position(5, { opened_at_ms: 100 }),
    ];
    expect(ids(sortPositions(list, "time"))).toEqual([4, 2, 5, 1, 3]);
  });

  it("by P&L and by size compare raw base units, whatever the asset", () => {
    const list = [
      position(1, { quote_asset: "USD1", entry_quote_units: 500_000, current_profit_units: -1 }),
      position(2, { entry_quote_units: 10_000_000, current_profit_units: 5 }),
      position(3, { entry_quote_units: 18_446_744_073_709_551_615n, current_profit_units: 5 }),
    ];
    expect(ids(sortPositions(list, "size"))).toEqual([3, 2, 1]);
    expect(ids(sortPositions(list, "pnl"))).toEqual([2, 3, 1]);
    // The input keeps its order.
    expect(ids(list)).toEqual([1, 2, 3]);
  });
});
