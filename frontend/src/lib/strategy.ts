import type { AppConfig, StrategyConfig, TakeProfitLevel } from "../bridge/contract";

export const LADDER_MIN_LEVELS = 2;
export const LADDER_MAX_LEVELS = 10;
const LADDER_STEPS = [50, 100, 200, 300, 500, 750, 1000, 1500, 2000, 3000];

// The level that "Add level" appends: the next step above the last trigger, or 100 above it past the steps.
export function nextTakeProfitLevel(levels: readonly TakeProfitLevel[]): TakeProfitLevel {
  const last = levels.at(-1)?.profit_pct ?? 0;
  const profit = LADDER_STEPS.find((step) => step > last) ?? last + 100;
  return { profit_pct: profit, sell_pct: 30, trailing_stop_pct: 5 };
}

export function ladderDotColour(index: number): string {
  return `hsl(${140 + 30 * index}, 70%, ${55 - 5 * index}%)`;
}

export function ladderTotalSell(levels: readonly TakeProfitLevel[]): number {
  return levels.reduce((sum, level) => sum + level.sell_pct, 0);
}

export interface LadderNotices {
  notAscending: boolean;
  totalAbove100: boolean;
}

export function ladderNotices(levels: readonly TakeProfitLevel[]): LadderNotices {
  return {
    notAscending: levels.some((level, i) => i > 0 && !(level.profit_pct > (levels[i - 1]?.profit_pct ?? 0))),
    totalAbove100: ladderTotalSell(levels) > 100,
  };
}

export type StrategyThreshold = "targetProfit" | "stopLoss" | "trailingStop";

// Why the running session would refuse a strategy, as the key of the text that says so.
export type StrategyProblem =
  | { kind: "not-finite"; threshold: StrategyThreshold }
  | { kind: "negative"; threshold: StrategyThreshold }
  | { kind: "no-exit" };

type StrategySettings = Pick<AppConfig, "strategy" | "deadline_timeout_enabled" | "deadline_timeout_sec">;

// The backend sends a switched-off trigger as 0 and checks what it sends: each threshold finite and not
// negative, and one of them or the deadline above 0. A strategy it would refuse stops the automatic exits
// and the next stream connection, so the editor keeps it from being saved.
export function strategyProblem(settings: StrategySettings): StrategyProblem | null {
  const s: StrategyConfig = settings.strategy;
  const sent: [StrategyThreshold, number][] = [
    ["targetProfit", s.target_profit_enabled !== false ? s.target_profit_pct : 0],
    ["stopLoss", s.stop_loss_enabled !== false ? s.stop_loss_pct : 0],
    ["trailingStop", s.trailing_stop_enabled === true ? s.trailing_stop_pct : 0],
  ];
  for (const [threshold, value] of sent) {
    if (typeof value !== "number" || !Number.isFinite(value)) return { kind: "not-finite", threshold };
    if (value < 0) return { kind: "negative", threshold };
  }
  const deadline = settings.deadline_timeout_enabled ? Number(settings.deadline_timeout_sec) : 0;
  if (deadline > 0 || sent.some(([, value]) => value > 0)) return null;
  return { kind: "no-exit" };
}
