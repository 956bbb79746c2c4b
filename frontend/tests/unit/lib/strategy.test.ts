import { describe, expect, it } from "vitest";
import type { AppConfig, StrategyConfig, TakeProfitLevel } from "../../../src/bridge/contract";
import {
  ladderDotColour,
  ladderNotices,
  nextTakeProfitLevel,
  strategyProblem,
  type StrategyProblem,
} from "../../../src/lib/strategy";
import { DEFAULT_CONFIG } from "../../support/fixtures";

const level = (profit_pct: number, sell_pct = 30): TakeProfitLevel => ({
  profit_pct,
  sell_pct,
  trailing_stop_pct: 5,
});

describe("the exit ladder", () => {
  it("steps through the fixed triggers, then by 100", () => {
    const cases: [number[], number][] = [
      [[], 50],
      [[50], 100],
      [[100], 200],
      [[120], 200],
      [[2000], 3000],
      [[3000], 3100],
      [[3100], 3200],
      [[50, 40], 50],
    ];
    for (const [triggers, next] of cases) {
      expect(nextTakeProfitLevel(triggers.map((p) => level(p)))).toEqual({
        profit_pct: next,
        sell_pct: 30,
        trailing_stop_pct: 5,
      });
    }
  });

  it("names a ladder that does not ascend and one that sells more than everything", () => {
    const cases: [TakeProfitLevel[], boolean, boolean][] = [
      [[level(50), level(100)], false, false],
      [[level(50), level(40)], true, false],
      [[level(50), level(50)], true, false],
      [[level(50, 40), level(100, 40), level(200, 40)], false, true],
      [[level(50, 50), level(100, 50)], false, false],
      [[level(50, 60), level(10, 60)], true, true],
    ];
    for (const [levels, notAscending, totalAbove100] of cases) {
      expect(ladderNotices(levels)).toEqual({ notAscending, totalAbove100 });
    }
  });

  it("colours the dots from green onwards", () => {
    expect(ladderDotColour(0)).toBe("hsl(140, 70%, 55%)");
    expect(ladderDotColour(3)).toBe("hsl(230, 70%, 40%)");
  });
});

function settings(strategy: Partial<StrategyConfig>, deadline: Partial<AppConfig> = {}) {
  return {
    ...DEFAULT_CONFIG,
    deadline_timeout_enabled: false,
    ...deadline,
    strategy: { ...DEFAULT_CONFIG.strategy, ...strategy },
  };
}

const allOff = {
  target_profit_enabled: false,
  stop_loss_enabled: false,
  trailing_stop_enabled: false,
};

describe("the strategy check before a save", () => {
  it("refuses what the running session would refuse, naming the rule", () => {
    const cases: [AppConfig, StrategyProblem][] = [
      [settings(allOff), { kind: "no-exit" }],
      [settings({ ...allOff, take_profit_levels: [level(50), level(100)] }), { kind: "no-exit" }],
      [settings({ stop_loss_pct: 0, target_profit_pct: 0 }), { kind: "no-exit" }],
      [settings(allOff, { deadline_timeout_enabled: false, deadline_timeout_sec: 120 }), { kind: "no-exit" }],
      [settings({ stop_loss_pct: -5 }), { kind: "negative", threshold: "stopLoss" }],
      [settings({ target_profit_pct: -1 }), { kind: "negative", threshold: "targetProfit" }],
      [
        settings({ trailing_stop_enabled: true, trailing_stop_pct: -0.5 }),
        { kind: "negative", threshold: "trailingStop" },
      ],
      [settings({ target_profit_pct: Number.NaN }), { kind: "not-finite", threshold: "targetProfit" }],
      [settings({ stop_loss_pct: Infinity }), { kind: "not-finite", threshold: "stopLoss" }],
    ];
    for (const [config, problem] of cases) expect(strategyProblem(config)).toEqual(problem);
  });

  it("accepts a strategy with one working exit, counting switched-off thresholds as 0", () => {
    const cases: AppConfig[] = [
      DEFAULT_CONFIG,
      settings({ ...allOff, stop_loss_enabled: true, stop_loss_pct: 5 }),
      settings(allOff, { deadline_timeout_enabled: true, deadline_timeout_sec: 60 }),
      settings({ ...allOff, trailing_stop_enabled: true, trailing_stop_pct: 2 }),
      // A switched-off negative threshold travels as 0, which the session accepts.
      settings({ stop_loss_enabled: false, stop_loss_pct: -5 }),
    ];
    for (const config of cases) expect(strategyProblem(config)).toBeNull();
  });
});
