import { afterEach, describe, expect, it, vi } from "vitest";
import { FrontendBus, type ToastMessage } from "../../../src/lib/bus";
import { interfaceErrorLog } from "../../../src/lib/errorLog";
import {
  explorerTxUrl,
  getNotificationStatus,
  notifyAchievement,
  notifyExitLoss,
  notifyExitProfit,
} from "../../../src/lib/notifications";
import { installFakeBridge } from "../../support/fakeBridge";
import { configReply, ok, refuse } from "../../support/fixtures";

function capture() {
  const toasts: ToastMessage[] = [];
  const remove = FrontendBus.subscribe("toast", ({ payload }) => toasts.push(payload));
  return { toasts, remove };
}

const notifications = (shell: ReturnType<typeof installFakeBridge>) =>
  shell.calls.filter((c) => c.name === "send_notification").map((c) => JSON.parse(c.args));

describe("notifications", () => {
  let remove = () => {};
  afterEach(() => remove());

  it.each([
    [
      () => notifyExitLoss({ positionId: 42, profitUnits: -12_345_678 }),
      "error",
      "#42 closed with 0.0123 SOL lost",
      undefined,
    ],
    [
      () => notifyExitLoss({ positionId: 42, profitUnits: 0 }),
      "error",
      "#42 closed with 0.0000 SOL lost",
      undefined,
    ],
    [
      () =>
        notifyExitProfit({
          positionId: 7,
          profitUnits: 2_500_000,
          tokenSymbol: "WIF",
          quoteAsset: "USD1",
          txSignature: "sig1",
        }),
      "success",
      "$WIF closed with +2.5000 USD1 profit",
      "https://solscan.io/tx/sig1",
    ],
    [
      () => notifyExitProfit({ positionId: 7n, profitUnits: 18446744073709551615n }),
      "success",
      "#7 closed with +18446744073.7096 SOL profit",
      undefined,
    ],
    [() => notifyAchievement("First Blood", "rare"), "success", "First Blood (Rare)", undefined],
    [() => notifyAchievement("Quiet", ""), "success", "Quiet ()", undefined],
  ])("builds the toast text (%#)", async (build, type, message, link) => {
    installFakeBridge(window, { get_config: configReply(), send_notification: ok(null) });
    vi.spyOn(document, "hasFocus").mockReturnValue(true);
    const c = capture();
    remove = c.remove;
    await build();
    expect(c.toasts).toEqual([{ type, message, link }]);
  });

  it("sends the native notification only while the page lacks the focus, with the title and sound", async () => {
    const shell = installFakeBridge(window, { get_config: configReply(), send_notification: ok(null) });
    const c = capture();
    remove = c.remove;
    const focus = vi.spyOn(document, "hasFocus").mockReturnValue(true);
    await notifyExitLoss({ positionId: 1, profitUnits: -1 });
    expect(notifications(shell)).toEqual([]);
    focus.mockReturnValue(false);
    await notifyExitProfit({ positionId: 1, profitUnits: 1_000_000_000, tokenSymbol: "BONK" });
    expect(notifications(shell)).toEqual([
      {
        title: "Position Exited with Profit",
        body: "$BONK closed with +1.0000 SOL profit",
        sound: "coin-sound",
      },
    ]);
  });

  it("sends a null sound when the sound is off and records a failed send", async () => {
    const shell = installFakeBridge(window, {
      get_config: configReply({ notification_sound: false }),
      send_notification: [ok(null), refuse("no daemon")],
    });
    vi.spyOn(document, "hasFocus").mockReturnValue(false);
    const c = capture();
    remove = c.remove;
    await notifyExitLoss({ positionId: 3, profitUnits: -5 });
    expect(notifications(shell)[0].sound).toBeNull();
    await notifyAchievement("Streak", "epic");
    expect(interfaceErrorLog.at(-1)).toMatchObject({
      source: "notification",
      message: 'Failed to send "Achievement Unlocked": no daemon',
    });
  });

  it("counts the sound as on when the settings cannot be read", async () => {
    const shell = installFakeBridge(window, { get_config: refuse("x"), send_notification: ok(null) });
    vi.spyOn(document, "hasFocus").mockReturnValue(false);
    const c = capture();
    remove = c.remove;
    await notifyExitLoss({ positionId: 3, profitUnits: -5 });
    expect(notifications(shell)[0].sound).toBe("default");
  });

  it("answers the notification status, or unknown on failure", async () => {
    installFakeBridge(window, {
      get_notification_status: [ok("denied"), refuse("Timeout getting notification status")],
    });
    expect(await getNotificationStatus()).toBe("denied");
    expect(await getNotificationStatus()).toBe("unknown");
    expect(explorerTxUrl("abc")).toBe("https://solscan.io/tx/abc");
  });
});
