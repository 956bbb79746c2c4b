import type { TFunction } from "../../i18n/translate";
import type { StrategyProblem, StrategyThreshold } from "../../lib/strategy";

const THRESHOLD_LABELS: Record<StrategyThreshold, string> = {
  targetProfit: "strategy.targetProfit",
  stopLoss: "strategy.stopLoss",
  trailingStop: "strategy.trailingStop",
};

// The rule a strategy breaks, in the user's language.
export function problemText(t: TFunction, problem: StrategyProblem): string {
  if (problem.kind === "no-exit") return t("strategy.checkNoExit");
  const field = t(THRESHOLD_LABELS[problem.threshold]);
  return problem.kind === "negative"
    ? t("strategy.checkNegative", { field })
    : t("strategy.checkNotFinite", { field });
}
