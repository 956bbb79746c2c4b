import { act, cleanup, fireEvent, render } from "@testing-library/react";
import { I18nProvider } from "../../../../src/i18n/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { UpdateControl } from "../../../../src/features/settings/UpdateControl";
import { startI18n } from "../../../../src/i18n";
import { FrontendBus, type ToastMessage } from "../../../../src/lib/bus";
import { interfaceErrorLog } from "../../../../src/lib/errorLog";
import { installFakeBridge, NEVER_ANSWER } from "../../../support/fakeBridge";
import { ok, refuse } from "../../../support/fixtures";

const OFFER = { rid: 4, currentVersion: "1.0.5", version: "1.0.6" };

beforeEach(() => {
  vi.useFakeTimers();
});
afterEach(() => {
  vi.useRealTimers();
});

function show(fixtures: Record<string, string | string[]>) {
  const shell = installFakeBridge(window, { log_error: ok(null), ...fixtures });
  const toasts: ToastMessage[] = [];
  const stop = FrontendBus.subscribe("toast", (m) => toasts.push(m.payload));
  render(
    <I18nProvider i18n={startI18n().i18n}>
      <UpdateControl />
    </I18nProvider>,
  );
  const control = () => document.querySelector("[data-update-control]") as HTMLButtonElement;
  const state = () => control().dataset.updateControl;
  const press = async () => {
    await act(async () => {
      fireEvent.click(control());
    });
  };
  const count = (name: string) => shell.calls.filter((c) => c.name === name).length;
  return { shell, toasts, stop, control, state, press, count };
}

const elapse = (ms: number) =>
  act(async () => {
    await vi.advanceTimersByTimeAsync(ms);
  });

describe("the About card's update control", () => {
  it("reads up to date for three seconds when nothing newer is offered, and runs one check for two quick presses", async () => {
    const c = show({ "plugin:updater|check": ok(null) });
    expect(c.state()).toBe("idle");
    expect(c.control().textContent).toBe("Check for updates");
    await act(async () => {
      fireEvent.click(c.control());
      fireEvent.click(c.control());
    });
    expect(c.count("plugin:updater|check")).toBe(1);
    expect(c.state()).toBe("up-to-date");
    expect(c.control().textContent).toBe("Up to date");
    await c.press();
    expect(c.count("plugin:updater|check")).toBe(1);
    await elapse(2_999);
    expect(c.state()).toBe("up-to-date");
    await elapse(1);
    expect(c.state()).toBe("idle");
    c.stop();
  });

  it("is disabled while it checks", async () => {
    const c = show({ "plugin:updater|check": NEVER_ANSWER });
    await c.press();
    expect(c.state()).toBe("checking");
    expect(c.control().disabled).toBe(true);
    expect(c.control().textContent).toBe("Checking for updates...");
    c.stop();
  });

  it("shows a failed check as a failure with its reason, and checks again when pressed", async () => {
    const c = show({
      "plugin:updater|check": [refuse("Updates are not available for a development build"), ok(OFFER)],
    });
    await c.press();
    expect(c.state()).toBe("failed");
    expect(c.control().textContent).toContain("Update check failed");
    expect(c.control().textContent).toContain("Updates are not available for a development build");
    // A failure does not go away by itself.
    await elapse(10_000);
    expect(c.state()).toBe("failed");
    await c.press();
    expect(c.state()).toBe("available");
    expect(c.control().textContent).toBe("Update to 1.0.6");
    c.stop();
  });

  it("installs what a fresh check offers and relaunches", async () => {
    const good = show({
      "plugin:updater|check": ok(OFFER),
      "plugin:updater|download_and_install": ok(null),
      "plugin:process|restart": NEVER_ANSWER,
    });
    await good.press();
    await good.press();
    expect(good.state()).toBe("installing");
    expect(good.control().textContent).toBe("Installing...");
    expect(good.count("plugin:updater|check")).toBe(2);
    expect(good.shell.calls.filter((c) => c.name === "plugin:updater|download_and_install")[0]?.args).toBe(
      '{"rid":4}',
    );
    expect(good.count("plugin:process|restart")).toBe(1);
    good.stop();
  });

  it("reports a refused package and the manifest that stopped offering the update", async () => {
    const cases: [string, Record<string, string | string[]>, string][] = [
      [
        "a bad signature",
        {
          "plugin:updater|check": ok(OFFER),
          "plugin:updater|download_and_install": refuse("The update's signature is not valid"),
        },
        "The update's signature is not valid",
      ],
      ["no longer offered", { "plugin:updater|check": [ok(OFFER), ok(null)] }, "No update available"],
    ];
    for (const [name, fixtures, reason] of cases) {
      interfaceErrorLog.length = 0;
      const c = show(fixtures);
      await c.press();
      await c.press();
      expect(c.state(), name).toBe("idle");
      expect(c.toasts, name).toEqual([
        { type: "error", message: `Update failed: ${reason}`, link: undefined },
      ]);
      expect(
        interfaceErrorLog.map((e) => [e.source, e.message]),
        name,
      ).toEqual([["updater", `Update failed: ${reason}`]]);
      expect(c.count("plugin:process|restart"), name).toBe(0);
      c.stop();
      cleanup();
    }
  });
});
