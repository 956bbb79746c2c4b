import { describe, expect, it } from "vitest";
import {
  formatDayChange,
  formatReceived,
  formatResultMoney,
  formatResultPrice,
  symbolInitials,
  typedAmount,
  typedLamports,
} from "../../../../src/features/search/format";
import { dexBadge, websiteKind } from "../../../../src/features/search/CoinLinks";
import { dexScreenerUrl, isRiskyDex } from "../../../../src/features/search/CoinCard";
import { buySlippageBps, quickBuyAmounts } from "../../../../src/features/search/QuickBuy";
import { DEXSCREENER_ORIGIN } from "../../../../src/lib/env";
import { DEFAULT_CONFIG } from "../../../support/fixtures";

describe("the result row's figures", () => {
  it.each([
    [null, ""],
    [undefined, ""],
    [Number.NaN, ""],
    [0, "$0"],
    [999.4, "$999"],
    [999.6, "$1000"], // the threshold is tested before rounding
    [1_000, "$1K"],
    [45_678, "$46K"],
    [999_999, "$1000K"],
    [1_000_000, "$1.0M"],
    [12_345_678, "$12.3M"],
    [1_250_000_000, "$1.3B"],
  ])("money %s reads %s", (value, text) => {
    expect(formatResultMoney(value)).toBe(text);
  });

  it.each([
    [null, ""],
    [0, ""],
    [-1, ""],
    [4.567e-7, "$4.57e-7"],
    [0.004567, "$0.00457"],
    [0.5, "$0.5000"],
    [1, "$1.00"],
    [1234.5, "$1.23K"],
    [2_500_000, "$2.50M"],
  ])("price %s reads %s", (value, text) => {
    expect(formatResultPrice(value)).toBe(text);
  });

  it.each([
    [null, ""],
    [0, "+0.0%"],
    [12.345, "+12.3%"],
    [-3.26, "-3.3%"],
  ])("day change %s reads %s", (value, text) => {
    expect(formatDayChange(value)).toBe(text);
  });

  it.each([
    ["bonk", "BO"],
    ["x", "X"],
    ["", ""],
    ["\u{1F436}dog", "\u{1F436}D"],
  ])("the fallback picture of %s reads %s", (symbol, text) => {
    expect(symbolInitials(symbol)).toBe(text);
  });
});

describe("the coin card's amounts", () => {
  it.each([
    ["", null, 0n],
    [".", null, 0n],
    ["0", null, 0n],
    ["0.0", null, 0n],
    [".5", 0.5, 500_000_000n],
    ["1.", 1, 1_000_000_000n],
    ["0.25", 0.25, 250_000_000n],
    ["0.0000000001", 1e-10, 0n], // valid, but no whole lamport
    ["0.0000000005", 5e-10, 1n],
  ])("%j is the amount %s and %s lamports", (text, amount, lamports) => {
    expect(typedAmount(text)).toBe(amount);
    expect(typedLamports(text)).toBe(lamports);
  });

  it.each([
    ["1234567", 6, "1.2346"],
    ["123456789012", 6, "123,456.789"],
    ["5", 0, "5"],
    ["", 6, "?"],
    ["1000", null, "?"],
  ])("a quote of %s units at %s decimals reads %s", (out, decimals, text) => {
    expect(formatReceived(out, decimals)).toBe(text);
  });

  it("buys with the settings' amounts and slippage, and with the defaults before they are known", () => {
    expect(quickBuyAmounts(null)).toEqual([0.1, 0.25, 0.5, 1]);
    expect(buySlippageBps(null)).toBe(4000);
    const config = { ...DEFAULT_CONFIG, quick_buy_amounts_sol: [], slippage_bps: 150 };
    expect(quickBuyAmounts(config)).toEqual([]);
    expect(buySlippageBps(config)).toBe(150);
  });
});

describe("the coin card's markets and links", () => {
  it.each([
    ["meteora-dlmm", true],
    ["raydium-clmm", true],
    ["raydium-cpmm", false],
    [null, false],
  ])("the market %s is risky: %s", (dexId, risky) => {
    expect(isRiskyDex(dexId)).toBe(risky);
  });

  it.each([
    ["pumpswap", "/pump.svg", "#53D38E"],
    ["meteora-damm-v2", "/meteora.svg", "#FF2189"],
    ["raydium-launchlab", "/launchlab.svg", "#4BBCCF"],
  ])("the market %s has the badge %s", (dexId, picture, ring) => {
    expect(dexBadge(dexId)).toEqual({ picture, ring });
  });

  it.each([["orca"], [null]])("the market %s has no badge", (dexId) => {
    expect(dexBadge(dexId)).toBeNull();
  });

  it.each([
    ["https://github.com/bonk-inu", "github", "GitHub"],
    ["https://www.instagram.com/x", "instagram", "Instagram"],
    ["https://tiktok.com/@x", "tiktok", "TikTok"],
    ["https://youtu.be/abc", "youtube", "YouTube"],
    ["https://www.youtube.com/watch?v=1", "youtube", "YouTube"],
    ["https://truthsocial.com/@x", "truthsocial", "Truth Social"],
    // The first site in the order wins, wherever its domain stands in the address.
    ["https://youtube.com/redirect?to=github.com", "github", "GitHub"],
    ["https://bonk.example", "website", "Website"],
  ])("%s is shown as %s", (url, kind, title) => {
    expect(websiteKind(url)).toEqual({ kind, title });
  });

  it("links the token's page on the market-data site", () => {
    expect(dexScreenerUrl("Mint111")).toBe(`${DEXSCREENER_ORIGIN}/solana/Mint111`);
  });
});
