import type { AppConfig, Int64, StrategyConfig } from "../../bridge/contract";
import { invoke, invokePlugin } from "../../bridge/invoke";

// The backend calls of the position views.
export const readSettings = (): Promise<AppConfig> => invoke("get_config");

export const sellPercent = (positionId: Int64, pct: number) => invoke("partial_sell", { positionId, pct });

// The backend always buys more with SOL, so the amount is lamports whatever the position's quote asset.
export const buyMoreLamports = (positionId: Int64, lamports: Int64) =>
  invoke("buy_more", { positionId, amountUnits: lamports });

export const applyPositionStrategy = (
  positionId: Int64,
  strategy: StrategyConfig,
  sellOnGraduation: boolean,
) => invoke("update_position_strategy", { positionId, strategy, sellOnGraduation });

export const openInBrowser = (url: string) => invokePlugin("plugin:opener|open_url", { url });
