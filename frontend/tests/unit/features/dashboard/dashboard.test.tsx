import { act, fireEvent, render, screen } from "@testing-library/react";
import { I18nProvider } from "../../../../src/i18n/react";
import { describe, expect, it, vi } from "vitest";
import { Dashboard } from "../../../../src/features/dashboard/Dashboard";
import { startI18n } from "../../../../src/i18n";
import { installFakeBridge } from "../../../support/fakeBridge";
import { configReply, ok } from "../../../support/fixtures";

function show() {
  vi.stubGlobal(
    "fetch",
    vi.fn(() => new Promise(() => {})),
  );
  const shell = installFakeBridge(window, {
    get_config: configReply(),
    get_wallet_pubkey: ok(null),
    connect_stream: ok(null),
    get_positions: ok([]),
    lock_wallet: ok(null),
    log_error: ok(null),
    "plugin:event|unlisten": ok(null),
  });
  const locked: number[] = [];
  render(
    <I18nProvider i18n={startI18n().i18n}>
      <Dashboard onLock={() => locked.push(1)} />
    </I18nProvider>,
  );
  const count = (name: string) => shell.calls.filter((c) => c.name === name).length;
  return { shell, locked, count };
}

const press = async (init: KeyboardEventInit) => {
  await act(async () => {
    fireEvent.keyDown(document, init);
  });
};

describe("the dashboard's shortcuts", () => {
  it("answer to Ctrl and to Meta, but not to a shifted letter", async () => {
    const { locked, count } = show();
    await act(async () => {});
    expect(count("connect_stream")).toBe(1);
    await screen.findByText("Waiting for positions...");

    await press({ key: "R", ctrlKey: true, shiftKey: true });
    expect(count("connect_stream")).toBe(1);
    await press({ key: "r", ctrlKey: true });
    expect(count("connect_stream")).toBe(2);
    await press({ key: "r", metaKey: true });
    expect(count("connect_stream")).toBe(3);
    // Without a modifier a letter is only a letter.
    await press({ key: "l" });
    expect(count("lock_wallet")).toBe(0);

    await press({ key: ",", metaKey: true });
    expect(document.querySelector("[data-active-view]")?.getAttribute("data-active-view")).toBe("settings");
    await press({ key: "L", ctrlKey: true, shiftKey: true });
    expect(count("lock_wallet")).toBe(0);
    await press({ key: "l", ctrlKey: true });
    expect(count("lock_wallet")).toBe(1);
    expect(locked).toEqual([1]);
    vi.unstubAllGlobals();
  });
});
