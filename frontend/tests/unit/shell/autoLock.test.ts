import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { startAutoLock } from "../../../src/shell/autoLock";
import { installFakeBridge } from "../../support/fakeBridge";
import { configReply, refuse } from "../../support/fixtures";

const settle = () => vi.advanceTimersByTimeAsync(0);

describe("auto-lock", () => {
  beforeEach(() => vi.useFakeTimers());
  afterEach(() => vi.useRealTimers());

  function start(minutes: number) {
    const onLock = vi.fn();
    const onMinutes = vi.fn();
    const stop = startAutoLock({ minutes, onMinutes, onLock });
    return { onLock, onMinutes, stop };
  }

  it("starts the timer as soon as the minutes arrive, without waiting for input", async () => {
    installFakeBridge(window, { get_config: configReply({ auto_lock_minutes: 15 }) });
    const { onLock, onMinutes } = start(0);
    await settle();
    expect(onMinutes).toHaveBeenCalledWith(15);
    await vi.advanceTimersByTimeAsync(899_999);
    expect(onLock).not.toHaveBeenCalled();
    await vi.advanceTimersByTimeAsync(1);
    expect(onLock).toHaveBeenCalledTimes(1);
  });

  it("restarts on every mouse movement, key press and click", async () => {
    installFakeBridge(window, { get_config: configReply({ auto_lock_minutes: 1 }) });
    const { onLock } = start(0);
    await settle();
    for (const type of ["mousemove", "keydown", "click"]) {
      await vi.advanceTimersByTimeAsync(50_000);
      document.dispatchEvent(new Event(type));
    }
    await vi.advanceTimersByTimeAsync(59_999);
    expect(onLock).not.toHaveBeenCalled();
    await vi.advanceTimersByTimeAsync(1);
    expect(onLock).toHaveBeenCalledTimes(1);
  });

  it("never locks with 0 minutes, takes 120 when the settings lack the value", async () => {
    installFakeBridge(window, { get_config: configReply({ auto_lock_minutes: 0 }) });
    const never = start(0);
    await settle();
    await vi.advanceTimersByTimeAsync(24 * 3_600_000);
    expect(never.onLock).not.toHaveBeenCalled();
    never.stop();

    installFakeBridge(window, { get_config: '{"ok":{"api_key":"k"}}' });
    const fallback = start(0);
    await settle();
    expect(fallback.onMinutes).toHaveBeenCalledWith(120);
    await vi.advanceTimersByTimeAsync(120 * 60_000);
    expect(fallback.onLock).toHaveBeenCalledTimes(1);
  });

  it("uses the minutes known from before when the settings cannot be read", async () => {
    installFakeBridge(window, { get_config: refuse("x") });
    const { onLock, onMinutes } = start(2);
    await settle();
    expect(onMinutes).not.toHaveBeenCalled();
    await vi.advanceTimersByTimeAsync(120_000);
    expect(onLock).toHaveBeenCalledTimes(1);
  });

  it("stops listening and timing when the dashboard goes away", async () => {
    installFakeBridge(window, { get_config: configReply({ auto_lock_minutes: 1 }) });
    const { onLock, stop } = start(1);
    stop();
    await settle();
    document.dispatchEvent(new Event("click"));
    await vi.advanceTimersByTimeAsync(10 * 60_000);
    expect(onLock).not.toHaveBeenCalled();
  });
});
