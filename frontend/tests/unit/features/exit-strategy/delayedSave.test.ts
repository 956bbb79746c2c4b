import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import type { AppConfig } from "../../../../src/bridge/contract";
import { DelayedSave, SAVE_DELAY_MS } from "../../../../src/features/exit-strategy/delayedSave";
import type { StrategyProblem } from "../../../../src/lib/strategy";
import { DEFAULT_CONFIG } from "../../../support/fixtures";

function saver(save: (config: AppConfig) => Promise<void> = () => Promise.resolve()) {
  const saved: AppConfig[] = [];
  const refused: StrategyProblem[] = [];
  const failed: unknown[] = [];
  const delayed = new DelayedSave({
    save: (config) => {
      saved.push(config);
      return save(config);
    },
    refused: (problem) => refused.push(problem),
    failed: (failure) => failed.push(failure),
    saved: () => {},
  });
  return { delayed, saved, refused, failed };
}

const withStopLoss = (stop_loss_pct: number): AppConfig => ({
  ...DEFAULT_CONFIG,
  strategy: { ...DEFAULT_CONFIG.strategy, stop_loss_pct },
});

describe("the delayed save of the exit strategy", () => {
  beforeEach(() => vi.useFakeTimers());
  afterEach(() => vi.useRealTimers());

  it("saves once, 500 ms after the last of several changes", async () => {
    const { delayed, saved } = saver();
    delayed.change(withStopLoss(6));
    await vi.advanceTimersByTimeAsync(300);
    delayed.change(withStopLoss(7));
    await vi.advanceTimersByTimeAsync(SAVE_DELAY_MS - 1);
    expect(saved).toHaveLength(0);
    await vi.advanceTimersByTimeAsync(1);
    expect(saved.map((c) => c.strategy.stop_loss_pct)).toEqual([7]);
  });

  it("saves what is waiting at once when the editor closes, and nothing twice", async () => {
    const { delayed, saved } = saver();
    delayed.change(withStopLoss(8));
    await delayed.flush();
    expect(saved.map((c) => c.strategy.stop_loss_pct)).toEqual([8]);
    await vi.advanceTimersByTimeAsync(SAVE_DELAY_MS * 2);
    await delayed.flush();
    expect(saved).toHaveLength(1);
  });

  it("never saves a strategy the session would refuse, and says why", async () => {
    const { delayed, saved, refused } = saver();
    delayed.change({
      ...DEFAULT_CONFIG,
      deadline_timeout_enabled: false,
      strategy: { ...DEFAULT_CONFIG.strategy, target_profit_enabled: false, stop_loss_enabled: false },
    });
    await vi.advanceTimersByTimeAsync(SAVE_DELAY_MS);
    await delayed.flush();
    expect(saved).toHaveLength(0);
    expect(refused).toEqual([{ kind: "no-exit" }]);
  });

  it("reports a failed save and lets the next change try again, one save after the other", async () => {
    let reject: (failure: unknown) => void = () => {};
    const answers = [new Promise<void>((_, r) => (reject = r)), Promise.resolve()];
    const { delayed, saved, failed } = saver(() => answers.shift() ?? Promise.resolve());
    delayed.change(withStopLoss(9));
    await vi.advanceTimersByTimeAsync(SAVE_DELAY_MS);
    delayed.change(withStopLoss(10));
    await vi.advanceTimersByTimeAsync(SAVE_DELAY_MS);
    // The second save waits for the first to end.
    expect(saved).toHaveLength(1);
    reject("Write error: disk full");
    await delayed.flush();
    expect(failed).toEqual(["Write error: disk full"]);
    expect(saved.map((c) => c.strategy.stop_loss_pct)).toEqual([9, 10]);
  });
});
