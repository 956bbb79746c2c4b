import { describe, expect, it } from "vitest";
import { COMMAND_NAMES, EVENT_NAMES } from "../../../src/bridge/contract";
import { QUOTE_ASSET_UNITS, SOL_MINT } from "../../../src/bridge/constants";

describe("the bridge contract", () => {
  it("names the 61 commands and 14 backend events once each", () => {
    expect(new Set(COMMAND_NAMES).size).toBe(61);
    expect(COMMAND_NAMES).toHaveLength(61);
    expect(new Set(EVENT_NAMES).size).toBe(14);
    expect(EVENT_NAMES).toHaveLength(14);
  });

  it("holds the shared constants", () => {
    expect(QUOTE_ASSET_UNITS).toEqual({ SOL: 1_000_000_000, USD1: 1_000_000 });
    expect(SOL_MINT).toBe("So11111111111111111111111111111111111111112");
  });
});
