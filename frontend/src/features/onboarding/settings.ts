import type { StrategyConfig } from "../../bridge/contract";
import { readSettings, saveStrategy } from "../../lib/settings";

// Each step changes one part of the settings: it reads them afresh, so that what an earlier step or the
// backend wrote stays, and writes them back whole only when its change returns new settings.
export { changeSettings } from "../../lib/settings";

// The exit rules are written with a command of their own, which also passes them to a running session.
export async function changeStrategy(change: (strategy: StrategyConfig) => StrategyConfig): Promise<void> {
  const config = await readSettings();
  await saveStrategy(change(config.strategy));
}
