import { describe, expect, it } from "vitest";
import { isWeakPassphrase, passphraseProblem } from "../../../../src/features/onboarding/passphrase";

describe("passphrase rules", () => {
  it.each([
    ["aaaaaaaaaaaa", true],
    ["abababababab", true],
    ["1a1a1a1a1a", true],
    ["98765432101", true],
    ["lowercaseonly", true],
    ["PASSWORD1", true],
    ["sunshine", true],
    ["correct7horse", false],
    ["Mixed Case", false],
    ["пароль-пароль", true],
    ["пароль-2024", false],
  ])("%s weak: %s", (passphrase, weak) => {
    expect(isWeakPassphrase(passphrase)).toBe(weak);
  });

  it("checks emptiness, then the confirmation, then the length, then the strength", () => {
    expect(passphraseProblem("", "")).toBe("onboarding.passphraseRequired");
    expect(passphraseProblem("abc1234", "abc1235")).toBe("onboarding.passphraseMismatch");
    expect(passphraseProblem("abc1234", "abc1234")).toBe("onboarding.passphraseMinLength");
    expect(passphraseProblem("aaaaaaaa", "aaaaaaaa")).toBe("onboarding.passphraseWeak");
    expect(passphraseProblem("correct7horse", "correct7horse")).toBeNull();
  });
});
