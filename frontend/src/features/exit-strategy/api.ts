import type { AppConfig } from "../../bridge/contract";
import { readSettings, saveSettings, saveStrategy } from "../../lib/settings";

// The exit-rule editor's calls to the backend.
export const exitStrategyApi = {
  readSettings,
  // The settings file first, then the running session, which learns of the strategy (and of the graduation
  // and deadline rules saved beside it) only through the second call.
  saveStrategySettings: async (config: AppConfig): Promise<void> => {
    await saveSettings(config);
    await saveStrategy(config.strategy);
  },
};
