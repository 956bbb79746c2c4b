import type { AppConfig, StrategyConfig } from "../../bridge/contract";
import { invoke } from "../../bridge/invoke";

// Each step changes one part of the settings: it reads them afresh, so that what an earlier step or the
// backend wrote stays, and writes them back whole only when its change returns new settings.
export async function changeSettings(change: (config: AppConfig) => AppConfig | null): Promise<boolean> {
  const config = await invoke("get_config");
  const changed = change(config);
  if (changed === null) return false;
  await invoke("save_config", { config: changed });
  return true;
}

// The exit rules are written with a command of their own, which also passes them to a running session.
export async function changeStrategy(change: (strategy: StrategyConfig) => StrategyConfig): Promise<void> {
  const config = await invoke("get_config");
  await invoke("update_strategy", { strategy: change(config.strategy) });
}
