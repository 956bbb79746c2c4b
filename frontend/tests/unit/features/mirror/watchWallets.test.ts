import { describe, expect, it } from "vitest";
import type { WatchWalletConfig } from "../../../../src/bridge/contract";
import { MIRROR_SLOTS, planAdd, planResolved, withLabel } from "../../../../src/features/mirror/watchWallets";

const ADDRESS = "7xKXtg2CW87d97TXJSDpbD5jBkheTqA83TZRuJosgAsU";
const wallet = (i: number): WatchWalletConfig => ({
  pubkey: `${"1".repeat(40)}${String(i).padStart(4, "2")}`,
});

describe("adding a watched wallet", () => {
  it("follows the add rules in their order", () => {
    const one = [{ pubkey: ADDRESS }];
    const cases: [string, WatchWalletConfig[], unknown][] = [
      ["   ", [], { kind: "none" }],
      [
        `  ${ADDRESS} `,
        [],
        { kind: "add", wallet: { pubkey: ADDRESS, buy_amount: 0.1, buy_amount_usd1: 5, enabled: true } },
      ],
      [ADDRESS, one, { kind: "error", error: "mirror.alreadyWatching" }],
      // The comparison is exact: another casing is another address.
      [ADDRESS.toLowerCase().replace(/l/g, "k"), one, { kind: "add", wallet: expect.anything() }],
      ["not-an-address", [], { kind: "error", error: "mirror.invalidAddress" }],
      ["bonfida.SOL", [], { kind: "error", error: "mirror.invalidAddress" }],
      [" bonfida.sol ", [], { kind: "resolve", name: "bonfida.sol" }],
    ];
    for (const [text, list, plan] of cases) expect(planAdd(text, list)).toEqual(plan);
  });

  it("refuses a wallet beyond the 25 slots, by name or by address", () => {
    const full = Array.from({ length: MIRROR_SLOTS }, (_, i) => wallet(i));
    expect(MIRROR_SLOTS).toBe(25);
    expect(planAdd(ADDRESS, full)).toEqual({ kind: "error", error: "mirror.slotsFull" });
    expect(planAdd("bonfida.sol", full)).toEqual({ kind: "error", error: "mirror.slotsFull" });
    expect(planAdd(ADDRESS, full.slice(1))).toMatchObject({ kind: "add" });
  });

  it("adds a resolved name with the name as its label, unless it is watched already or did not resolve", () => {
    expect(planResolved("bonfida.sol", ADDRESS, [])).toEqual({
      kind: "add",
      wallet: { pubkey: ADDRESS, label: "bonfida.sol", buy_amount: 0.1, buy_amount_usd1: 5, enabled: true },
    });
    expect(planResolved("bonfida.sol", ADDRESS, [{ pubkey: ADDRESS }])).toEqual({
      kind: "error",
      error: "mirror.alreadyWatching",
    });
    expect(planResolved("bonfida.sol", null, [])).toEqual({ kind: "error", error: "mirror.domainNotFound" });
  });

  it("sets a trimmed nickname and drops an empty one", () => {
    const named = { pubkey: ADDRESS, label: "old", enabled: false };
    expect(withLabel(named, "  Whale ")).toEqual({ pubkey: ADDRESS, label: "Whale", enabled: false });
    expect(withLabel(named, "  ")).toEqual({ pubkey: ADDRESS, enabled: false });
    expect("label" in withLabel(named, "")).toBe(false);
  });
});
