import { describe, expect, it } from "vitest";
import {
  activityCsv,
  activityExportName,
  csvField,
  formatActivityAmount,
  formatProfitPercent,
  groupedInteger,
  marketKindToSnake,
  nextIdAfter,
  unitsToFixed,
  wholePercent,
  type ActivityLogEntry,
} from "../../../src/lib/activity";

const MINT = "So1aMintAbcdefghijkmnopqrstuvwxyz12345678";
const T0 = Date.UTC(2026, 0, 2, 3, 4, 5, 678);

function entry(members: Partial<ActivityLogEntry>): ActivityLogEntry {
  return { id: 0, timestamp: T0, type: "buy", positionId: 1, mint: MINT, entryQuoteUnits: 0, ...members };
}

describe("the activity export", () => {
  it("writes the header and one line per entry, byte for byte", () => {
    const rows: [Partial<ActivityLogEntry>, string][] = [
      [
        { type: "buy", tokenSymbol: "WIF", entryQuoteUnits: 1_500_000_000, txSignature: "sig1" },
        "2026-01-02 03:04:05,buy,WIF,1.500000,,sig1",
      ],
      // A USD1 position is divided by 10^6 though the column says SOL.
      [
        { type: "buy", tokenSymbol: "USDX", quoteAsset: "USD1", entryQuoteUnits: 5_000_000 },
        "2026-01-02 03:04:05,buy,USDX,5.000000,,",
      ],
      [
        { type: "sell", tokenSymbol: "BONK", entryQuoteUnits: 1_000_000_000, profitUnits: -250_000_000 },
        "2026-01-02 03:04:05,sell,BONK,1.000000,-0.250000,",
      ],
      [
        { type: "exit_signal", entryQuoteUnits: 2_000_000_000, profitUnits: 0, txSignature: "s2" },
        `2026-01-02 03:04:05,exit,${MINT.slice(0, 8)},2.000000,0.000000,s2`,
      ],
      // A swap's arrow is no reason to quote; its amount is its zero entry, its typed amount is not written.
      [
        { type: "swap", tokenSymbol: "SOL -> WIF", transferAmount: "0.5", txSignature: "s3" },
        "2026-01-02 03:04:05,swap,SOL -> WIF,0.000000,,s3",
      ],
      [
        { type: "send", tokenSymbol: "SOL", mint: "SOL", transferAmount: "0.25" },
        "2026-01-02 03:04:05,send,SOL,0.25,,",
      ],
      [{ type: "send", tokenSymbol: "SOL", mint: "SOL" }, "2026-01-02 03:04:05,send,SOL,,,"],
      [{ type: "receive", tokenSymbol: "WIF", transferAmount: "12" }, "2026-01-02 03:04:05,receive,WIF,12,,"],
      [{ tokenSymbol: "A,B" }, '2026-01-02 03:04:05,buy,"A,B",0.000000,,'],
      [{ tokenSymbol: 'say "hi"' }, '2026-01-02 03:04:05,buy,"say ""hi""",0.000000,,'],
      [{ tokenSymbol: "two\nlines" }, '2026-01-02 03:04:05,buy,"two\nlines",0.000000,,'],
      // Symbols a spreadsheet would run as a formula are written as text.
      [{ tokenSymbol: "=HYPERLINK(1)" }, "2026-01-02 03:04:05,buy,'=HYPERLINK(1),0.000000,,"],
      [{ tokenSymbol: "+1" }, "2026-01-02 03:04:05,buy,'+1,0.000000,,"],
      [{ tokenSymbol: "-1" }, "2026-01-02 03:04:05,buy,'-1,0.000000,,"],
      [{ tokenSymbol: "@SUM(A1)" }, "2026-01-02 03:04:05,buy,'@SUM(A1),0.000000,,"],
      [{ tokenSymbol: "\tTAB" }, "2026-01-02 03:04:05,buy,'\tTAB,0.000000,,"],
      [{ tokenSymbol: "\rCR" }, "2026-01-02 03:04:05,buy,'\rCR,0.000000,,"],
      [{ tokenSymbol: '=A1,"x"' }, `2026-01-02 03:04:05,buy,"'=A1,""x""",0.000000,,`],
      [{ mint: "=cmd|calc", tokenSymbol: undefined }, "2026-01-02 03:04:05,buy,'=cmd|cal,0.000000,,"],
    ];
    for (const [members, line] of rows) {
      expect(activityCsv([entry(members)])).toBe(`Date,Type,Token,Amount (SOL),P&L (SOL),Signature\n${line}`);
    }
    const whole = activityCsv(rows.map(([members]) => entry(members)));
    expect(whole.split("\n")[0]).toBe("Date,Type,Token,Amount (SOL),P&L (SOL),Signature");
    expect(whole.endsWith("\n")).toBe(false);
    expect(whole.charCodeAt(0)).not.toBe(0xfeff);
    expect(activityCsv([])).toBe("Date,Type,Token,Amount (SOL),P&L (SOL),Signature");
  });

  it("leaves other fields as the quoting rules have them", () => {
    expect(csvField("-0.250000")).toBe("-0.250000");
    expect(csvField("plain")).toBe("plain");
    expect(csvField('a"b')).toBe('"a""b"');
  });

  it("proposes a file named by today's UTC date", () => {
    expect(activityExportName(new Date(Date.UTC(2026, 11, 31, 23, 59, 59)))).toBe(
      "quindarex-activity-2026-12-31.csv",
    );
  });
});

describe("the activity figures", () => {
  it("shortens amounts by their size and states profit against entry", () => {
    const cases: [number, number, string][] = [
      [1_500_000_000, 1e9, "1.50"],
      [50_000_000, 1e9, "0.050"],
      [5_000_000, 1e9, "0.0050"],
      [-1_500_000_000, 1e9, "1.50"],
      [5_000_000, 1e6, "5.00"],
    ];
    for (const [units, unit, text] of cases) expect(formatActivityAmount(units, unit)).toBe(text);
    expect(formatProfitPercent(100, 0)).toBe("0%");
    expect(formatProfitPercent(250_000_000, 1_000_000_000)).toBe("+25.0%");
    expect(formatProfitPercent(0, 1_000_000_000)).toBe("+0.0%");
    expect(formatProfitPercent(-125_000_000, 1_000_000_000)).toBe("-12.5%");
  });

  it("divides base units exactly, also beyond 2^53", () => {
    expect(unitsToFixed(1n, 1e9, 6)).toBe("0.000000");
    expect(unitsToFixed(500n, 1e9, 6)).toBe("0.000001");
    expect(unitsToFixed(-500, 1e9, 6)).toBe("-0.000001");
    expect(unitsToFixed(9_007_199_254_740_993n, 1e9, 6)).toBe("9007199.254741");
  });

  it("groups integers from their exact digits, also beyond 2^53, and takes exact shares", () => {
    const grouped: [unknown, string | undefined, string][] = [
      [18_446_744_073_709_551_615n, "en-US", "18,446,744,073,709,551,615"],
      [9_007_199_254_740_993n, "en-US", "9,007,199,254,740,993"],
      [1_000_000, "en-US", "1,000,000"],
      [18_446_744_073_709_551_615n, "de-DE", "18.446.744.073.709.551.615"],
      [18_446_744_073_709_551_615n, "ar", new Intl.NumberFormat("ar").format(18_446_744_073_709_551_615n)],
      ["12345678901234567890", "en-US", "12,345,678,901,234,567,890"],
    ];
    for (const [value, locale, text] of grouped)
      expect(groupedInteger(value, locale), String(value)).toBe(text);
    const shares: [unknown, unknown, string][] = [
      [500_000, 1_000_000, "50"],
      [9_223_372_036_854_775_807n, 18_446_744_073_709_551_615n, "50"],
      // 1 of 3 is 33.3%, 2 of 3 66.7%, 1 of 200 exactly half a percent, rounded up.
      [1, 3, "33"],
      [2, 3, "67"],
      [1, 200, "1"],
      [18_446_744_073_709_551_615n, 18_446_744_073_709_551_615n, "100"],
      [5, undefined, "?"],
      [5, 0, "?"],
    ];
    for (const [part, whole, text] of shares)
      expect(wholePercent(part, whole), `${part}/${whole}`).toBe(text);
  });

  it("numbers after the largest stored id and snake-cases market kinds", () => {
    expect(nextIdAfter([{ id: 3 }, { id: 7 }, { id: 5 }])).toBe(8);
    expect(nextIdAfter([{}, { type: "buy" }])).toBe(1);
    expect(nextIdAfter([])).toBe(0);
    expect(marketKindToSnake("PumpSwap")).toBe("pump_swap");
    expect(marketKindToSnake("MeteoraDammV2")).toBe("meteora_damm_v2");
    expect(marketKindToSnake("pumpfun")).toBe("pumpfun");
  });
});
