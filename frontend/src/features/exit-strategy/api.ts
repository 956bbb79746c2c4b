import type { AppConfig } from "../../bridge/contract";
import { invoke } from "../../bridge/invoke";

export const readSettings = (): Promise<AppConfig> => invoke("get_config");

// The settings file first, then the running session, which learns of the strategy (and of the graduation and
// deadline rules saved beside it) only through the second call.
export async function saveStrategySettings(config: AppConfig): Promise<void> {
  await invoke("save_config", { config });
  await invoke("update_strategy", { strategy: config.strategy });
}
