import { afterEach, describe, expect, it, vi } from "vitest";
import type { TokenSearchResult } from "../../../../src/bridge/contract";
import {
  INITIAL_SEARCH,
  SEARCH_DELAY_MS,
  TokenSearch,
  type SearchState,
} from "../../../../src/features/dashboard/tokenSearch";

function result(mint: string, extra: Partial<TokenSearchResult> = {}): TokenSearchResult {
  return {
    mint,
    name: `${mint} token`,
    symbol: mint.toUpperCase(),
    price_usd: 1,
    price_change_24h: 0,
    market_cap: 1,
    volume_24h: 1,
    liquidity_usd: 1,
    image_url: null,
    dex_id: "pumpswap",
    labels: [],
    quindarex_supported: true,
    website: null,
    socials: [],
    ...extra,
  };
}

function run() {
  const asked: { query: string; answer: (r: TokenSearchResult[]) => void; fail: (e: unknown) => void }[] = [];
  let state: SearchState = { ...INITIAL_SEARCH };
  const search = new TokenSearch(
    (query) => new Promise((answer, fail) => asked.push({ query, answer, fail })),
    (change) => {
      state = { ...state, ...change };
    },
  );
  return { search, asked, state: () => state };
}

afterEach(() => vi.useRealTimers());

describe("the dashboard's token search", () => {
  it("searches the trimmed text once, 300 ms after the last edit, and keeps the box's text as typed", async () => {
    vi.useFakeTimers();
    const r = run();
    r.search.change("b");
    await vi.advanceTimersByTimeAsync(SEARCH_DELAY_MS - 1);
    r.search.change(" bonk ");
    expect(r.state()).toMatchObject({ searchQuery: " bonk ", searching: true });
    await vi.advanceTimersByTimeAsync(SEARCH_DELAY_MS - 1);
    expect(r.asked).toHaveLength(0);
    await vi.advanceTimersByTimeAsync(1);
    expect(r.asked.map((a) => a.query)).toEqual(["bonk"]);
    r.asked[0]!.answer([result("b2"), result("b1")]);
    await vi.advanceTimersByTimeAsync(0);
    expect(r.state().searchResults.map((x) => x.mint)).toEqual(["b2", "b1"]);
    expect(r.state().searching).toBe(false);
  });

  it("sends nothing for blanks and empties the results", async () => {
    vi.useFakeTimers();
    const r = run();
    r.search.change("wif");
    await vi.advanceTimersByTimeAsync(SEARCH_DELAY_MS);
    r.asked[0]!.answer([result("w")]);
    await vi.advanceTimersByTimeAsync(0);
    r.search.change("   ");
    expect(r.state()).toMatchObject({ searchQuery: "   ", searchResults: [], searching: false });
    await vi.advanceTimersByTimeAsync(SEARCH_DELAY_MS * 3);
    expect(r.asked).toHaveLength(1);
  });

  it("keeps an older query's answer from replacing a newer one's, in whatever order they come", async () => {
    vi.useFakeTimers();
    const r = run();
    r.search.change("bo");
    await vi.advanceTimersByTimeAsync(SEARCH_DELAY_MS);
    r.search.change("bonk");
    await vi.advanceTimersByTimeAsync(SEARCH_DELAY_MS);
    expect(r.asked.map((a) => a.query)).toEqual(["bo", "bonk"]);
    r.asked[1]!.answer([result("bonk")]);
    await vi.advanceTimersByTimeAsync(0);
    r.asked[0]!.answer([result("bo1"), result("bo2")]);
    r.asked[0]!.fail(new Error("late"));
    await vi.advanceTimersByTimeAsync(0);
    expect(r.state()).toMatchObject({ searchQuery: "bonk", searching: false });
    expect(r.state().searchResults.map((x) => x.mint)).toEqual(["bonk"]);

    // An answer that comes while a newer query waits for its turn leaves the searching state alone.
    r.search.change("bonkk");
    await vi.advanceTimersByTimeAsync(SEARCH_DELAY_MS);
    r.search.change("bonk");
    r.asked[2]!.answer([result("x")]);
    await vi.advanceTimersByTimeAsync(0);
    expect(r.state()).toMatchObject({ searching: true });
    expect(r.state().searchResults.map((x) => x.mint)).toEqual(["bonk"]);
  });

  it("reads a failed search as no tokens", async () => {
    vi.useFakeTimers();
    const r = run();
    r.search.change("wif");
    await vi.advanceTimersByTimeAsync(SEARCH_DELAY_MS);
    r.asked[0]!.fail(new Error("DexScreener search failed: timeout"));
    await vi.advanceTimersByTimeAsync(0);
    expect(r.state()).toMatchObject({ searchResults: [], searching: false });
  });

  it("closes the coin card on typing but not on emptying the box, and leaving drops what is still to come", async () => {
    vi.useFakeTimers();
    const r = run();
    r.search.change("wif");
    await vi.advanceTimersByTimeAsync(SEARCH_DELAY_MS);
    r.asked[0]!.answer([result("w")]);
    await vi.advanceTimersByTimeAsync(0);
    r.search.select(result("w"));
    r.search.change("");
    expect(r.state().selectedCoin?.mint).toBe("w");
    r.search.change("w");
    expect(r.state().selectedCoin).toBeNull();

    await vi.advanceTimersByTimeAsync(SEARCH_DELAY_MS);
    r.search.change("wi");
    r.search.clear();
    expect(r.state()).toEqual(INITIAL_SEARCH);
    r.asked[1]!.answer([result("late")]);
    await vi.advanceTimersByTimeAsync(SEARCH_DELAY_MS * 2);
    expect(r.asked).toHaveLength(2);
    expect(r.state()).toEqual(INITIAL_SEARCH);
  });
});
