import { describe, expect, it } from "vitest";
import { SOL_MINT } from "../../../src/bridge/constants";
import type { TokenMetadata, TokenPrice } from "../../../src/bridge/contract";
import { formatTokenAmountCompact } from "../../../src/lib/display/format";
import {
  buildPortfolio,
  isArmed,
  sortPortfolio,
  totalValueUsd,
  type PortfolioToken,
} from "../../../src/lib/portfolio";

const A = "AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA";
const B = "BBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBB";
const C = "CCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCC";

function price(mint: string, usd: number | null, extra: Partial<TokenPrice> = {}): TokenPrice {
  return {
    mint,
    price_usd: usd,
    price_change_24h: 1.5,
    volume_24h: 10,
    liquidity_usd: 20,
    market_cap: 30,
    fdv: null,
    dex_id: "pumpswap",
    labels: [],
    pair_address: null,
    image_url: `https://img/${mint}`,
    quindarex_supported: true,
    ...extra,
  };
}

const row = (mint: string, value: number | null): PortfolioToken => ({
  mint,
  name: mint,
  symbol: mint,
  decimals: 6,
  logo_uri: null,
  amount: "1",
  price_usd: null,
  price_change_24h: null,
  value_usd: value,
  market_cap: null,
  volume_24h: null,
  liquidity_usd: null,
  dex_id: null,
  quindarex_supported: false,
  is_armed: false,
});

describe("the portfolio", () => {
  it("keeps SOL first, then sorts by value with unknown values last and ties in balance order", () => {
    const sorted = sortPortfolio([row("x", null), row(SOL_MINT, 0.5), row("y", 5), row("z", 5), row("w", 0)]);
    expect(sorted.map((r) => r.mint)).toEqual([SOL_MINT, "y", "z", "w", "x"]);
  });

  it("arms a token only while the dashboard tracks a position in its mint, never SOL", () => {
    const tracked = new Set([A, SOL_MINT]);
    expect(isArmed(A, tracked)).toBe(true);
    expect(isArmed(B, tracked)).toBe(false);
    expect(isArmed(SOL_MINT, tracked)).toBe(false);
  });

  it("builds the rows from balances, prices and metadata", () => {
    const metadata = new Map<string, TokenMetadata>([
      [A, { mint: A, name: "Alpha", symbol: "ALP", decimals: 6, logo_uri: null }],
    ]);
    const prices = new Map([
      [SOL_MINT, price(SOL_MINT, 100, { quindarex_supported: true })],
      [A, price(A, 2)],
    ]);
    const rows = buildPortfolio(
      {
        sol_lamports: 0,
        tokens: [
          { mint: SOL_MINT, amount: "7000000000", decimals: 9 },
          { mint: B, amount: "5", decimals: 2, symbol: "BEE" },
          { mint: C, amount: "9", decimals: 0 },
          { mint: A, amount: "2500000", decimals: 9 },
        ],
      },
      prices,
      metadata,
      new Set([A]),
    );
    expect(rows.map((r) => [r.mint, r.symbol, r.name, r.amount, r.value_usd, r.is_armed])).toEqual([
      // The wrapped-SOL account adds nothing to the native balance.
      [SOL_MINT, "SOL", "Solana", "0", 0, false],
      [A, "ALP", "Alpha", "2500000", 5, true],
      [B, "BEE", "BEE", "5", null, false],
      [C, "???", C.slice(0, 8), "9", null, false],
    ]);
    expect(rows[0]).toMatchObject({ logo_uri: "/solana.svg", quindarex_supported: false, dex_id: null });
    expect(rows[1]).toMatchObject({ decimals: 6, logo_uri: `https://img/${A}`, dex_id: "pumpswap" });
    expect(totalValueUsd(rows)).toBe(5);
  });

  it.each<[string, number, string]>([
    ["1500000", 6, "1.5"],
    ["2500000000000", 6, "2.50M"],
    ["5", 6, "0.000005000"],
    ["1", 9, "1.000e-9"],
    ["12345678", 3, "12.35K"],
    ["98765432", 5, "987.6543"],
    ["999999", 3, "999.999"],
    ["0", 9, "0"],
  ])("writes %s base units with %i decimals as %s", (amount, decimals, text) => {
    expect(formatTokenAmountCompact(amount, decimals)).toBe(text);
  });
});
