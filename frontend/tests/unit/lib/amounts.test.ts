import { describe, expect, it } from "vitest";
import {
  BASE58_ADDRESS_PATTERN,
  cleanAmountInput,
  formatBaseUnits,
  isPublicKey,
  maxSolText,
  maxTokenText,
  parseBaseUnits,
  SOL_DOMAIN_PATTERN,
} from "../../../src/lib/amounts";

const U64_MAX = 18_446_744_073_709_551_615n;

describe("parseBaseUnits", () => {
  it.each<[string, number, bigint | null]>([
    ["0", 9, 0n],
    ["", 9, 0n],
    [".", 9, 0n],
    ["0.000000001", 9, 1n],
    ["1.5", 9, 1_500_000_000n],
    [".5", 6, 500_000n],
    ["2.", 6, 2_000_000n],
    // Digits beyond the token's decimals are dropped, not rounded.
    ["0.0000000019", 9, 1n],
    ["1.999", 0, 1n],
    ["1.23456789", 2, 123n],
    ["000012.30", 6, 12_300_000n],
    ["1.000000000000000001", 18, 1_000_000_000_000_000_001n],
    ["18446744073.709551615", 9, U64_MAX],
    ["18446744073709551615", 0, U64_MAX],
    // One unit more than 64 bits hold cannot be sent.
    ["18446744073709551616", 0, null],
    ["9007199254740993", 0, 9_007_199_254_740_993n],
    ["1,5", 9, null],
    ["1.2.3", 9, null],
    ["-1", 9, null],
    ["1e9", 0, null],
    ["1E-3", 9, null],
    [" 1", 9, null],
    ["+1", 9, null],
    ["0x10", 0, null],
  ])("%j with %i decimals gives %s", (text, decimals, expected) => {
    expect(parseBaseUnits(text, decimals)).toBe(expected);
  });
});

describe("formatBaseUnits", () => {
  it.each<[bigint, number, string]>([
    [0n, 9, "0"],
    [1n, 9, "0.000000"],
    [1_000_000_001n, 9, "1.000000"],
    [1_234_567_890_000n, 9, "1,234.56789"],
    [1_500_000n, 6, "1.5"],
    [1_000_000_000_000_000n, 6, "1,000,000,000"],
    [123_456_789n, 0, "123,456,789"],
    [1_234_567_891_234_567_891n, 18, "1.234567"],
    [U64_MAX, 0, "18,446,744,073,709,551,615"],
    [U64_MAX, 9, "18,446,744,073.709551"],
  ])("%s with %i decimals is %s", (amount, decimals, expected) => {
    expect(formatBaseUnits(amount, decimals)).toBe(expected);
  });
});

describe("Max", () => {
  it.each<[bigint, string]>([
    [12_300_000n, "0.0073"],
    [4_000_000n, "0"],
    [5_000_000n, "0"],
    [0n, "0"],
    [1_005_000_000n, "1"],
    [2_005_000_001n, "2.000000001"],
  ])("leaves the reserve of a SOL balance of %s lamports: %s", (lamports, expected) => {
    expect(maxSolText(lamports)).toBe(expected);
  });

  it("fills a token's whole balance as far as six decimals go, without grouping", () => {
    expect(maxTokenText(12_345_678_900n, 6)).toBe("12345.6789");
    expect(parseBaseUnits(maxTokenText(12_345_678_900n, 6), 6)).toBe(12_345_678_900n);
    expect(maxTokenText(1_234_567_891n, 9)).toBe("1.234567");
    expect(maxTokenText(U64_MAX, 0)).toBe("18446744073709551615");
  });
});

describe("the amount field", () => {
  it.each<[string, string | null]>([
    ["1.5", "1.5"],
    ["1,5", "15"],
    ["abc1.2x", "1.2"],
    ["1.2.", null],
    ["-3", "3"],
  ])("keeps %j as %j", (typed, kept) => {
    expect(cleanAmountInput(typed)).toBe(kept);
  });
});

describe("the recipient patterns", () => {
  const KEY = "7xKXtg2CW87d97TXJSDpbD5jBkheTqA83TZRuJosgAsU";
  it.each<[string, boolean, boolean]>([
    [KEY, true, false],
    ["11111111111111111111111111111111", true, false],
    ["0xKXtg2CW87d97TXJSDpbD5jBkheTqA83TZRuJosgAsU", false, false],
    ["7xKXtg2CW87d97TXJSDpbD5jBkheTqA83TZRuJosgAsUabc", false, false],
    ["short", false, false],
    ["bonfida.sol", false, true],
    ["my_name-1.sol", false, true],
    ["name.SOL", false, false],
    ["na me.sol", false, false],
    [".sol", false, false],
    ["sub.name.sol", false, false],
  ])("%j: address %s, domain %s", (text, address, domain) => {
    expect(BASE58_ADDRESS_PATTERN.test(text)).toBe(address);
    expect(SOL_DOMAIN_PATTERN.test(text)).toBe(domain);
  });

  it("takes as a public key only a base58 text of exactly 32 bytes", () => {
    expect(isPublicKey(KEY)).toBe(true);
    expect(isPublicKey("11111111111111111111111111111111")).toBe(true);
    expect(isPublicKey("So11111111111111111111111111111111111111112")).toBe(true);
    // Right alphabet and length, but 33 bytes or 24 bytes once decoded.
    expect(isPublicKey("zzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzz")).toBe(false);
    expect(isPublicKey("2222222222222222222222222222222222")).toBe(false);
    expect(isPublicKey("")).toBe(false);
  });
});
