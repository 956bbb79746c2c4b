import { describe, expect, it } from "vitest";
import {
  errorReport,
  maskedRpcUrl,
  slippageBps,
  tipLamports,
  withAmount,
  withPercent,
  without,
} from "../../../../src/features/settings/model";

describe("the settings page's rules", () => {
  it("clamps the tip to 0.0002..0.1 SOL and stores whole lamports", () => {
    const cases: [string, number][] = [
      ["5", 100_000_000],
      ["0", 200_000],
      ["", 200_000],
      ["abc", 200_000],
      ["-1", 200_000],
      ["0.001", 1_000_000],
      ["0.1", 100_000_000],
      ["0.00123456789", 1_234_568],
      ["0.0002", 200_000],
    ];
    for (const [typed, lamports] of cases) expect(tipLamports(typed), typed).toBe(lamports);
  });

  it("masks an RPC address that carries a path or a query, and only that", () => {
    const cases: [string, string][] = [
      ["", ""],
      ["https://mainnet.helius-rpc.com/?api-key=secret", "https://mainnet.helius-rpc.com/••••••"],
      ["https://rpc.example.com/v1/secret", "https://rpc.example.com/••••••"],
      ["https://rpc.example.com/", "https://rpc.example.com/"],
      ["https://rpc.example.com", "https://rpc.example.com"],
      ["not a url", "not a url"],
    ];
    for (const [stored, shown] of cases) expect(maskedRpcUrl(stored), stored).toBe(shown);
  });

  it("adds a quick-buy amount only when it is new, positive and there is room, keeping the list sorted", () => {
    const cases: [number[], string, number[] | null][] = [
      [[0.1, 0.25, 1], "0.5", [0.1, 0.25, 0.5, 1]],
      [[0.1, 0.25, 1], "0.25", null],
      [[0.1, 0.25, 1], "-1", null],
      [[0.1, 0.25, 1], "0", null],
      [[0.1, 0.25, 1], "", null],
      [[0.1, 0.25, 0.5, 1], "2", null],
      [[], "3abc", [3]],
      [[10], "5", [5, 10]],
    ];
    for (const [list, typed, next] of cases)
      expect(withAmount(list, typed), `${list} + ${typed}`).toEqual(next);
  });

  it("adds a sell percentage as a whole number from 1 to 100", () => {
    const cases: [number[], string, number[] | null][] = [
      [[25, 50], "33.9", [25, 33, 50]],
      [[25, 50], "150", null],
      [[25, 50], "0", null],
      [[25, 50], "100", [25, 50, 100]],
      [[25, 50], "50", null],
      [[25, 50], "x", null],
    ];
    for (const [list, typed, next] of cases)
      expect(withPercent(list, typed), `${list} + ${typed}`).toEqual(next);
    expect(without([25, 50, 75], 50)).toEqual([25, 75]);
  });

  it("reads the slippage as a percentage from 1 to 100 in whole basis points", () => {
    const cases: [string, number | null][] = [
      ["0.5", null],
      ["1", 100],
      ["100", 10_000],
      ["101", null],
      ["2.75", 275],
      ["", null],
      ["40", 4000],
    ];
    for (const [typed, bps] of cases) expect(slippageBps(typed), typed).toBe(bps);
  });

  it("writes the error report with seven header lines and one line per entry, the code only where there is one", () => {
    const report = errorReport(
      [
        { timestamp: Date.UTC(2026, 0, 2, 3, 4, 5, 6), source: "stream", message: "Connection lost" },
        {
          timestamp: Date.UTC(2026, 0, 2, 3, 4, 6, 0),
          source: "swap",
          message: "Sell failed",
          code: "tx_failed",
        },
      ],
      "1.0.5",
      "Linux",
      Date.UTC(2026, 0, 3, 0, 0, 0, 0),
    );
    expect(report.split("\n")).toEqual([
      "Quindarex Error Report",
      "Generated: 2026-01-03T00:00:00.000Z",
      "App Version: 1.0.5",
      "Platform: Linux",
      "Errors: 2",
      "",
      "--- Error Log ---",
      "[2026-01-02T03:04:05.006Z] [stream] Connection lost",
      "[2026-01-02T03:04:06.000Z] [swap] [tx_failed] Sell failed",
    ]);
  });
});
