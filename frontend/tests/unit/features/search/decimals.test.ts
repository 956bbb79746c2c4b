import { afterEach, describe, expect, it } from "vitest";
import { lookUpDecimals } from "../../../../src/features/search/api";
import { installFakeBridge, type FakeFixtures } from "../../../support/fakeBridge";
import { ok, refuse } from "../../../support/fixtures";

const MINT = "DLmmQ2ChCdvY7pSv6qDnZJxnK5N5PqR4bEk6qT1mAycS";
const meta = (decimals: unknown, mint = MINT) =>
  ok([{ mint, name: "C", symbol: "C", decimals, logo_uri: null }]);
const listed = (decimals: unknown, address = MINT) =>
  ok([{ address, name: "C", symbol: "C", decimals, logoURI: null }]);

afterEach(() => {
  delete (window as unknown as { quindarex?: unknown }).quindarex;
});

describe("the decimals of a token the wallet does not hold", () => {
  it.each<[string, FakeFixtures, number | null, string[]]>([
    ["the metadata's", { get_token_metadata: meta(9), search_tokens: listed(6) }, 9, ["get_token_metadata"]],
    [
      "the swap list's when the metadata lacks the mint",
      { get_token_metadata: meta(9, "Other"), search_tokens: listed(8) },
      8,
      ["get_token_metadata", "search_tokens"],
    ],
    [
      "the swap list's when the metadata fails",
      { get_token_metadata: refuse("Jupiter token list failed: timeout"), search_tokens: listed(0) },
      0,
      ["get_token_metadata", "search_tokens"],
    ],
    [
      "none when neither names the mint with sound decimals",
      { get_token_metadata: meta(-1), search_tokens: listed(6, "Other") },
      null,
      ["get_token_metadata", "search_tokens"],
    ],
    [
      "none when both fail",
      { get_token_metadata: refuse("x"), search_tokens: refuse("Token search failed: x") },
      null,
      ["get_token_metadata", "search_tokens"],
    ],
  ])("are %s", async (_, fixtures, decimals, asked) => {
    const shell = installFakeBridge(window, fixtures);
    expect(await lookUpDecimals(MINT)).toBe(decimals);
    expect(shell.calls.map((c) => c.name)).toEqual(asked);
    expect(JSON.parse(shell.calls[0]!.args)).toEqual({ mints: [MINT] });
    if (asked.length > 1) expect(JSON.parse(shell.calls[1]!.args)).toEqual({ query: MINT });
  });
});
