import type { AppConfig } from "../../bridge/contract";
import { strategyProblem, type StrategyProblem } from "../../lib/strategy";

export const SAVE_DELAY_MS = 500;

export interface DelayedSaveHooks {
  save: (config: AppConfig) => Promise<void>;
  refused: (problem: StrategyProblem) => void;
  failed: (failure: unknown) => void;
  saved: () => void;
}

// Saves the settings half a second after the last change. A strategy the running session would refuse is
// never saved; saves run one after the other, and closing the editor saves at once what is still waiting.
export class DelayedSave {
  private timer: ReturnType<typeof setTimeout> | undefined;
  private pending: AppConfig | null = null;
  private queue: Promise<void> = Promise.resolve();

  constructor(private readonly hooks: DelayedSaveHooks) {}

  change(config: AppConfig): void {
    clearTimeout(this.timer);
    this.pending = config;
    this.timer = setTimeout(() => this.flush(), SAVE_DELAY_MS);
  }

  hasPending(): boolean {
    return this.pending !== null;
  }

  // Runs the waiting save now; the answer settles when it has been written (or refused).
  flush(): Promise<void> {
    clearTimeout(this.timer);
    this.timer = undefined;
    const config = this.pending;
    this.pending = null;
    if (!config) return this.queue;
    const problem = strategyProblem(config);
    if (problem) {
      this.hooks.refused(problem);
      return this.queue;
    }
    this.queue = this.queue.then(() =>
      this.hooks.save(config).then(
        () => this.hooks.saved(),
        (failure) => this.hooks.failed(failure),
      ),
    );
    return this.queue;
  }
}
