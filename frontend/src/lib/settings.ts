import type { AppConfig, StrategyConfig, WatchWalletConfig } from "../bridge/contract";
import { invoke } from "../bridge/invoke";

// The one place the page reads and writes the settings file.
export const readSettings = (): Promise<AppConfig> => invoke("get_config");

export const saveSettings = (config: AppConfig): Promise<null> => invoke("save_config", { config });

// Reads the settings afresh, so that what another view or the backend wrote stays, and writes them back whole
// only when the change returns new settings.
export async function changeSettings(change: (config: AppConfig) => AppConfig | null): Promise<boolean> {
  const changed = change(await readSettings());
  if (changed === null) return false;
  await saveSettings(changed);
  return true;
}

// The watched wallets are written with a command of their own, which also passes them to a running session.
export const saveWatchWallets = (wallets: WatchWalletConfig[]): Promise<null> =>
  invoke("update_watch_wallets", { wallets });

// The exit rules are written with a command of their own, which also passes them to a running session.
export const saveStrategy = (strategy: StrategyConfig): Promise<null> =>
  invoke("update_strategy", { strategy });
