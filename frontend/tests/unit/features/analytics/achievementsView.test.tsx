import { act, render, screen } from "@testing-library/react";
import { I18nProvider } from "../../../../src/i18n/react";
import { afterEach, describe, expect, it, vi } from "vitest";
import type { AchievementItem, AchievementsResponse } from "../../../../src/bridge/contract";
import { ACHIEVEMENTS_POLL_MS, AchievementsView } from "../../../../src/features/analytics/AchievementsView";
import { startI18n } from "../../../../src/i18n";
import { FrontendBus, type ToastMessage } from "../../../../src/lib/bus";
import { installFakeBridge } from "../../../support/fakeBridge";
import { configReply, ok, refuse } from "../../../support/fixtures";

const item = (id: string, unlocked: boolean, rarity = "rare"): AchievementItem => ({
  id,
  category: "trades",
  name: `Badge ${id}`,
  description: `About ${id}`,
  rarity,
  icon: "",
  hidden: false,
  unlocked,
});

const answer = (achievements: AchievementItem[]): AchievementsResponse => ({
  achievements,
  streak: { current: 150, longest: 200, last_trade_date: null },
  summary: { total: achievements.length, unlocked: achievements.filter((a) => a.unlocked).length },
});

afterEach(() => vi.useRealTimers());

describe("the achievements tab", () => {
  it("raises one notification for an achievement unlocked between two polls, and none for the first answer", async () => {
    vi.useFakeTimers();
    const first = answer([item("a", true), item("b", true), item("c", true), item("d", false)]);
    const second = answer([item("a", true), item("b", true), item("c", true), item("d", true, "legendary")]);
    const shell = installFakeBridge(window, {
      fetch_achievements: [ok(first), refuse("Request failed: timed out"), ok(second)],
      get_config: configReply(),
      send_notification: ok(null),
      log_error: ok(null),
    });
    const toasts: ToastMessage[] = [];
    const drop = FrontendBus.subscribe("toast", ({ payload }) => toasts.push(payload));
    const view = render(
      <I18nProvider i18n={startI18n().i18n}>
        <AchievementsView />
      </I18nProvider>,
    );
    await act(() => vi.advanceTimersByTimeAsync(0));
    expect(screen.getByText("99+")).toBeTruthy();
    expect(screen.getByText("3")).toBeTruthy();
    expect(toasts).toEqual([]);
    // A failed poll keeps what is shown and says nothing.
    await act(() => vi.advanceTimersByTimeAsync(ACHIEVEMENTS_POLL_MS));
    expect(toasts).toEqual([]);
    expect(screen.getByText("3")).toBeTruthy();
    await act(() => vi.advanceTimersByTimeAsync(ACHIEVEMENTS_POLL_MS));
    expect(toasts).toEqual([{ type: "success", message: "Badge d (Legendary)" }]);
    await act(() => vi.advanceTimersByTimeAsync(ACHIEVEMENTS_POLL_MS));
    expect(toasts).toHaveLength(1);
    expect(shell.calls.filter((c) => c.name === "fetch_achievements")).toHaveLength(4);
    // Closed, it asks no more.
    view.unmount();
    await act(() => vi.advanceTimersByTimeAsync(3 * ACHIEVEMENTS_POLL_MS));
    expect(shell.calls.filter((c) => c.name === "fetch_achievements")).toHaveLength(4);
    drop();
  });
});
