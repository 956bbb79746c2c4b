import { describe, expect, it } from "vitest";
import {
  TRADES_KEPT,
  groupedNumber,
  percentText,
  positionFigures,
  positionLabel,
  presetText,
  solToLamports,
  tradeAmount,
  tradeTime,
  tradeTokens,
  withTrade,
  type TradeTick,
} from "../../../../src/features/positions/figures";
import { customLamports } from "../../../../src/features/positions/TradeArea";
import { formatQuoteCompact } from "../../../../src/lib/display/format";
import type { PositionRecord } from "../../../../src/lib/positions";

const MINT = "7xKXtg2CW87d97TXJSDpbD5jBkheTqA83TZRuJosgAsU";

function position(members: Partial<PositionRecord> = {}): PositionRecord {
  return {
    position_id: 7,
    mint: MINT,
    tokens: 1000,
    entry_quote_units: 1_000_000_000,
    current_profit_units: 0,
    current_proceeds_units: 1_000_000_000,
    pnl_history: [],
    ...members,
  };
}

const tick = (position_id: number, n: number): TradeTick => ({
  position_id,
  time_ms: n,
  side: "buy",
  token_amount: n,
  quote_amount: n,
  price_quote: 0,
  maker: null,
  tx_signature: null,
});

describe("the trade table", () => {
  it("keeps this position's trades only, newest first, at most 200", () => {
    let list: TradeTick[] = [];
    for (let n = 1; n <= 201; n++) list = withTrade(list, tick(7, n), 7);
    list = withTrade(list, tick(8, 999), 7);
    expect(list).toHaveLength(TRADES_KEPT);
    expect(list[0]?.time_ms).toBe(201);
    expect(list.at(-1)?.time_ms).toBe(2);
  });

  it("matches ids that crossed as bigint", () => {
    expect(withTrade([], tick(7, 1), 7n)).toHaveLength(1);
    expect(withTrade([], tick(7, 1), "7")).toHaveLength(1);
  });

  it("writes token amounts short from a thousand up", () => {
    const cases: [number | bigint, string][] = [
      [1_500_000_000, "1.5B"],
      [12_345_678_901_234_567n, "12345678.9B"],
      [2_340_000, "2.3M"],
      [1_000, "1.0K"],
      [999, "999"],
      [0, "0"],
    ];
    for (const [amount, text] of cases) expect(tradeTokens(amount, "en-US")).toBe(text);
    expect(tradeTokens(999_999, "C")).toBe("1000.0K");
    expect(tradeTokens(999, "C")).toBe("999");
  });

  it("writes quote amounts with fewer decimals the larger they are, in the position's own asset", () => {
    const cases: [number, string | undefined, string][] = [
      [123_456_789, "SOL", "0.1235"],
      [5_000, "SOL", "0.000005"],
      [1_234_567_890, undefined, "1.235"],
      [150_000_000_000, "SOL", "150.0"],
      [10_000_000, "SOL", "0.0100"],
      [5_000_000, "USD1", "5.000"],
      [123_456_789, "USD1", "123.5"],
      [5_000, "USD1", "0.005000"],
    ];
    for (const [units, quote, text] of cases) expect(tradeAmount(units, quote)).toBe(text);
  });
});

it("writes a trade's local time on the 24-hour clock with two-digit hours, minutes and seconds", () => {
  const at = new Date(2026, 0, 2, 7, 5, 9).getTime();
  expect(tradeTime(at, "en-US")).toBe("07:05:09");
  expect(tradeTime(new Date(2026, 0, 2, 19, 0, 0).getTime(), "en-US")).toBe("19:00:00");
  expect(tradeTime(at, "ar-EG")).toMatch(/^07.05.09$/);
  // A system language the formatters refuse falls back to the page's.
  expect(tradeTime(at, "C")).toBe("07:05:09");
});

describe("the position figures", () => {
  it("use the position's quote asset for profit, entry, price and market cap", () => {
    const usd1 = position({
      quote_asset: "USD1",
      entry_quote_units: 10_000_000,
      current_profit_units: 2_500_000,
      current_proceeds_units: 12_500_000,
    });
    expect(positionFigures(usd1)).toMatchObject({ quote: "USD1", profit: 2.5, entry: 10, current: 12.5 });
    expect(percentText(positionFigures(usd1))).toBe("+25.00%");
    expect(formatQuoteCompact(2_500_000_000, "USD1")).toBe("2.5K");
    expect(formatQuoteCompact(2_500_000_000)).toBe("2.50");
  });

  it("show 0 % without an entry and a loss with a single minus", () => {
    expect(percentText(positionFigures(position({ entry_quote_units: 0 })))).toBe("+0.00%");
    const loss = position({ current_profit_units: -100_000_000, current_proceeds_units: 900_000_000 });
    expect(percentText(positionFigures(loss))).toBe("-10.00%");
    expect(positionFigures(loss).gain).toBe(false);
  });

  it("group token counts by the locale in Latin digits, also under a system language the formatter refuses", () => {
    expect(groupedNumber(7_000_000, "en")).toBe("7,000,000");
    expect(groupedNumber(7_000_000, "C")).toBe("7,000,000");
    expect(groupedNumber(7_000_000, "ar")).toMatch(/^7.000.000$/);
    expect(groupedNumber(12_345_678_901_234_567_890n, "en")).toBe("12,345,678,901,234,567,890");
  });

  it("label a position by symbol, else name, else the short mint", () => {
    expect(positionLabel(position({ token_symbol: "WIF", token_name: "Dog" }))).toBe("$WIF");
    expect(positionLabel(position({ token_name: "Dog" }))).toBe("Dog");
    expect(positionLabel(position())).toBe("7xKXtg...gAsU");
  });
});

describe("Buy More amounts", () => {
  it("are exact lamports of the SOL amount, rounded at the ninth decimal", () => {
    const cases: [string, number | bigint | null][] = [
      ["0.1234567891", 123_456_789],
      ["0.1234567895", 123_456_790],
      ["0.25", 250_000_000],
      ["5", 5_000_000_000],
      [".5", 500_000_000],
      ["10000000", 10_000_000_000_000_000n],
      ["", null],
      ["-1", null],
      ["1e-3", null],
      ["abc", null],
    ];
    for (const [text, lamports] of cases) expect(solToLamports(text)).toBe(lamports);
  });

  it("take presets in their shortest form and refuse custom amounts below one lamport", () => {
    expect(solToLamports(presetText(0.1))).toBe(100_000_000);
    expect(presetText(1e-7)).toBe("0.0000001");
    expect(customLamports("1e-3")).toBe(1_000_000);
    expect(customLamports("0.0000000001")).toBeNull();
    expect(customLamports("0")).toBeNull();
    expect(customLamports("")).toBeNull();
  });
});
