import { describe, expect, it } from "vitest";
import { initialWallet, selectionDiffers, toggleWallet } from "../../../../src/features/wallet/selection";
import { newWalletPassphraseProblem } from "../../../../src/features/wallet/AddWalletPanel";

describe("the pending selection of active wallets", () => {
  it("removes a wallet that is on and appends one that is off", () => {
    expect(toggleWallet(["a", "b", "c"], "b")).toEqual(["a", "c"]);
    expect(toggleWallet(["a"], "b")).toEqual(["a", "b"]);
    // Switching every other wallet off first makes the one switched on the first active wallet.
    expect(toggleWallet(toggleWallet(toggleWallet(["a", "b"], "a"), "b"), "b")).toEqual(["b"]);
  });

  it.each<[string[] | null, string[], boolean]>([
    [["a", "b"], ["a", "b"], false],
    [["a", "b"], ["b", "a"], false],
    [["a", "b"], ["a"], true],
    [["a"], ["b"], true],
    [[], [], false],
    [null, ["a"], false],
  ])("saved %j and pending %j differ: %s", (saved, pending, differs) => {
    expect(selectionDiffers(saved, pending)).toBe(differs);
  });

  it("starts a tab on the first active wallet, else the first listed", () => {
    expect(initialWallet(["a", "b"], ["b"])).toBe("b");
    expect(initialWallet(["a", "b"], [])).toBe("a");
    expect(initialWallet([], [])).toBe("");
  });

  it.each<[string, string, string | null]>([
    ["", "", "walletManage.passphraseRequired"],
    ["Ab1", "x", "walletManage.passphraseMinLength"],
    ["password", "password", "walletManage.passphraseWeak"],
    ["correct-Horse", "correct-horse", "walletManage.passphraseMismatch"],
    ["correct-Horse", "correct-Horse", null],
  ])("checks the new passphrase %j in its order", (passphrase, confirmation, problem) => {
    expect(newWalletPassphraseProblem(passphrase, confirmation)).toBe(problem);
  });
});
