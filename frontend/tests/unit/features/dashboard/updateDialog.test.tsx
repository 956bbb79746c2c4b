import { act, fireEvent, render, screen } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { UpdateDialog } from "../../../../src/features/dashboard/UpdateDialog";
import { startI18n } from "../../../../src/i18n";
import { I18nProvider } from "../../../../src/i18n/react";
import { interfaceErrorLog } from "../../../../src/lib/errorLog";
import { installFakeBridge, NEVER_ANSWER } from "../../../support/fakeBridge";
import { ok, refuse } from "../../../support/fixtures";

const OFFER = { rid: 2, currentVersion: "1.0.5", version: "1.0.6" };

beforeEach(() => {
  vi.useFakeTimers();
});
afterEach(() => {
  vi.useRealTimers();
});

function show(fixtures: Record<string, string | string[]>) {
  const shell = installFakeBridge(window, {
    log_error: ok(null),
    "plugin:event|unlisten": ok(null),
    ...fixtures,
  });
  // The dialog's texts come from the English table, as on the page.
  const view = render(
    <I18nProvider i18n={startI18n().i18n}>
      <UpdateDialog />
    </I18nProvider>,
  );
  const state = () =>
    document.querySelector("[data-update-dialog]")?.getAttribute("data-update-dialog") ?? "hidden";
  const count = (name: string) => shell.calls.filter((c) => c.name === name).length;
  const menu = async () => {
    await act(async () => {
      shell.emit("menu-check-updates");
    });
  };
  return { shell, view, state, count, menu };
}

const elapse = (ms: number) =>
  act(async () => {
    await vi.advanceTimersByTimeAsync(ms);
  });

describe("the dashboard's update dialog", () => {
  it("looks once five seconds after it is shown and opens only when an update is offered", async () => {
    const cases: [string, string, string][] = [
      ["an offer", ok(OFFER), "available"],
      ["nothing newer", ok(null), "hidden"],
      ["a failed check", refuse("The update manifest could not be fetched: timeout"), "hidden"],
    ];
    for (const [name, reply, after] of cases) {
      const d = show({ "plugin:updater|check": reply });
      await elapse(4_999);
      expect(d.count("plugin:updater|check"), name).toBe(0);
      await elapse(1);
      expect(d.count("plugin:updater|check"), name).toBe(1);
      expect(d.state(), name).toBe(after);
      d.view.unmount();
    }
  });

  it("does not look when it goes away first", async () => {
    const d = show({ "plugin:updater|check": ok(OFFER) });
    await elapse(1_000);
    d.view.unmount();
    await elapse(10_000);
    expect(d.count("plugin:updater|check")).toBe(0);
  });

  it("walks the app menu's check through its states", async () => {
    const d = show({
      "plugin:updater|check": [
        ok(null), // the first look
        NEVER_ANSWER,
      ],
    });
    await elapse(5_000);
    d.shell.setFixture("plugin:updater|check", [
      ok(null),
      refuse("Updates are not available for a development build"),
      ok(OFFER),
    ]);

    await d.menu();
    expect(d.state()).toBe("up-to-date");
    expect(screen.getByText("You're up to date")).toBeTruthy();
    expect(screen.getByText("Quindarex is running the latest version.")).toBeTruthy();
    await elapse(2_999);
    expect(d.state()).toBe("up-to-date");
    await elapse(1);
    expect(d.state()).toBe("hidden");

    await d.menu();
    expect(d.state()).toBe("failed");
    expect(screen.getByText("Update check failed")).toBeTruthy();
    expect(screen.getByText("Updates are not available for a development build")).toBeTruthy();
    await elapse(10_000);
    expect(d.state()).toBe("failed");
    await act(async () => fireEvent.click(screen.getByRole("button", { name: "Close" })));
    expect(d.state()).toBe("hidden");

    await d.menu();
    expect(d.state()).toBe("available");
    expect(screen.getByText("Version 1.0.6 is ready to install.")).toBeTruthy();
    await act(async () => fireEvent.click(screen.getByRole("button", { name: "Later" })));
    expect(d.state()).toBe("hidden");
  });

  it("shows checking until the answer comes, also over an installation under way", async () => {
    const d = show({
      "plugin:updater|check": ok(OFFER),
      "plugin:updater|download_and_install": NEVER_ANSWER,
    });
    await elapse(5_000);
    expect(d.state()).toBe("available");
    await act(async () => fireEvent.click(screen.getByRole("button", { name: "Install & Restart" })));
    expect(d.state()).toBe("installing");
    expect(screen.getByText("Installing update...")).toBeTruthy();
    expect(screen.getByText("Quindarex will restart automatically.")).toBeTruthy();
    d.shell.setFixture("plugin:updater|check", NEVER_ANSWER);
    await d.menu();
    expect(d.state()).toBe("checking");
    expect(screen.getByText("Checking for updates...")).toBeTruthy();
  });

  it("shows a failed install with its reason and records it; the app is not relaunched", async () => {
    const d = show({
      "plugin:updater|check": ok(OFFER),
      "plugin:updater|download_and_install": refuse(
        "The update could not be downloaded: response body larger than the limit",
      ),
    });
    await elapse(5_000);
    await act(async () => fireEvent.click(screen.getByRole("button", { name: "Install & Restart" })));
    expect(d.state()).toBe("failed");
    expect(screen.getByText("Update failed")).toBeTruthy();
    expect(document.querySelector("[data-update-failure]")?.textContent).toBe(
      "The update could not be downloaded: response body larger than the limit",
    );
    expect(interfaceErrorLog.map((e) => e.source)).toEqual(["updater"]);
    expect(d.count("plugin:process|restart")).toBe(0);
  });
});
