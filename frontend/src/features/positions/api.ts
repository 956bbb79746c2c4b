import type { Int64, StrategyConfig } from "../../bridge/contract";
import { invoke, invokePlugin } from "../../bridge/invoke";
import { readSettings } from "../../lib/settings";

// The position views' calls to the backend, each with its arguments as the commands take them.
export const positionsApi = {
  readSettings,
  sellPercent: (positionId: Int64, pct: number) => invoke("partial_sell", { positionId, pct }),
  // The backend always buys more with SOL, so the amount is lamports whatever the position's quote asset.
  buyMoreLamports: (positionId: Int64, lamports: Int64) =>
    invoke("buy_more", { positionId, amountUnits: lamports }),
  applyPositionStrategy: (positionId: Int64, strategy: StrategyConfig, sellOnGraduation: boolean) =>
    invoke("update_position_strategy", { positionId, strategy, sellOnGraduation }),
  openInBrowser: (url: string) => invokePlugin("plugin:opener|open_url", { url }),
};
