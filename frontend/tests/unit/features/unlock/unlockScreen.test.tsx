import { act, fireEvent, render, screen } from "@testing-library/react";
import { I18nProvider } from "../../../../src/i18n/react";
import { describe, expect, it, vi } from "vitest";
import { UnlockScreen } from "../../../../src/features/unlock/UnlockScreen";
import { createI18n } from "../../../../src/i18n";
import { installFakeBridge, type FakeFixtures } from "../../../support/fakeBridge";
import { ok, refuse } from "../../../support/fixtures";

const A = "AAAAAAAAaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa1";
const B = "BBBBBBBBbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbb2";

async function show(fixtures: FakeFixtures) {
  Object.defineProperty(navigator, "languages", { value: ["en-US"], configurable: true });
  const shell = installFakeBridge(window, {
    biometric_available: ok(false),
    biometric_enrolled: ok(false),
    ...fixtures,
  });
  const onUnlocked = vi.fn();
  const i18n = await createI18n();
  render(
    <I18nProvider i18n={i18n}>
      <UnlockScreen onUnlocked={onUnlocked} />
    </I18nProvider>,
  );
  await act(async () => {});
  return { shell, onUnlocked };
}

async function unlockWith(passphrase: string) {
  fireEvent.change(screen.getByPlaceholderText("Enter your passphrase"), { target: { value: passphrase } });
  await act(async () => {
    fireEvent.click(screen.getByRole("button", { name: "Unlock" }));
  });
}

const unlockArgs = (shell: Awaited<ReturnType<typeof show>>["shell"]) =>
  shell.calls.filter((c) => c.name === "unlock_wallet").map((c) => JSON.parse(c.args));

describe("UnlockScreen", () => {
  it("unlocks with one passphrase and leaves", async () => {
    const { shell, onUnlocked } = await show({ unlock_wallet: ok({ unlocked: [A], still_locked: [] }) });
    await unlockWith("pass phrase");
    expect(unlockArgs(shell)).toEqual([{ passphrase: "pass phrase" }]);
    expect(onUnlocked).toHaveBeenCalledTimes(1);
  });

  it("shows the partial state for wallets under another passphrase, then unlocks the rest", async () => {
    const { onUnlocked } = await show({
      unlock_wallet: [ok({ unlocked: [A], still_locked: [B] }), ok({ unlocked: [A, B], still_locked: [] })],
    });
    await unlockWith("first");
    expect(screen.getByText("1 wallet still locked")).toBeTruthy();
    expect(screen.getByText("1 wallet unlocked.")).toBeTruthy();
    expect(screen.getByText("BBBBBBBB...bbbbb2")).toBeTruthy();
    expect(screen.getByText("Passphrase for Remaining Wallets")).toBeTruthy();
    expect(screen.getByRole("button", { name: "Skip — continue with 1 unlocked wallet" })).toBeTruthy();
    expect(onUnlocked).not.toHaveBeenCalled();
    await unlockWith("second");
    expect(onUnlocked).toHaveBeenCalledTimes(1);
  });

  it("lets the user skip with what is unlocked", async () => {
    const { onUnlocked } = await show({ unlock_wallet: ok({ unlocked: [A, B], still_locked: [A + "x"] }) });
    await unlockWith("first");
    fireEvent.click(screen.getByRole("button", { name: "Skip — continue with 2 unlocked wallets" }));
    expect(onUnlocked).toHaveBeenCalledTimes(1);
  });

  it.each([
    ["Invalid passphrase or no matching wallets", "Wrong passphrase. Please try again."],
    ["No wallets found. Import or generate one first.", "No wallets found. Import or generate one first."],
  ])("words the refusal %s", async (refusal, shown) => {
    const { onUnlocked } = await show({ unlock_wallet: refuse(refusal) });
    await unlockWith("wrong");
    expect(screen.getByRole("alert").textContent).toBe(shown);
    expect((screen.getByPlaceholderText("Enter your passphrase") as HTMLInputElement).value).toBe("wrong");
    expect(onUnlocked).not.toHaveBeenCalled();
  });

  it("asks for a passphrase when Enter is pressed on an empty field", async () => {
    const { shell } = await show({});
    await act(async () => {
      fireEvent.keyDown(screen.getByPlaceholderText("Enter your passphrase"), { key: "Enter" });
    });
    expect(screen.getByRole("alert").textContent).toBe("Enter your passphrase");
    expect(unlockArgs(shell)).toEqual([]);
  });

  it("starts Touch ID at once when available and enrolled, and stays silent when it is cancelled", async () => {
    const { shell, onUnlocked } = await show({
      biometric_available: ok(true),
      biometric_enrolled: ok(true),
      biometric_unlock: [refuse("Authentication cancelled"), ok({ unlocked: [A], still_locked: [] })],
    });
    expect(shell.calls.filter((c) => c.name === "biometric_unlock")).toHaveLength(1);
    expect(screen.queryByRole("alert")).toBeNull();
    await act(async () => {
      fireEvent.click(screen.getByRole("button", { name: "Use Touch ID" }));
    });
    expect(onUnlocked).toHaveBeenCalledTimes(1);
  });

  it("offers Touch ID after a full passphrase unlock when available but not enrolled", async () => {
    const { shell, onUnlocked } = await show({
      biometric_available: ok(true),
      unlock_wallet: ok({ unlocked: [A], still_locked: [] }),
      enable_biometric_unlock: refuse("Failed to save to keychain: locked"),
    });
    expect(screen.queryByRole("button", { name: "Use Touch ID" })).toBeNull();
    await unlockWith("pass");
    expect(screen.getByText("Enable Touch ID for faster unlock?")).toBeTruthy();
    await act(async () => {
      fireEvent.click(screen.getByRole("button", { name: "Enable Touch ID" }));
    });
    expect(shell.calls.filter((c) => c.name === "enable_biometric_unlock").map((c) => c.args)).toEqual([
      '{"passphrase":"pass"}',
    ]);
    expect(onUnlocked).toHaveBeenCalledTimes(1);
  });
});
