import { afterEach, describe, expect, it, vi } from "vitest";
import {
  CURRENCY_GROUPS,
  CURRENCY_SYMBOLS,
  SOL_PRICE_INTERVAL_MS,
  currencySymbolFor,
  fetchSolPrice,
  formatPortfolioFigure,
  portfolioValue,
  priceRequestUrl,
  ratesFromAnswer,
  startSolPriceFeed,
} from "../../../src/lib/currency";
import { PRICE_API_ORIGIN } from "../../../src/lib/env";
import en from "../../../src/i18n/locales/en.json";

const answer = (status: number, body: unknown) =>
  Promise.resolve(new Response(JSON.stringify(body), { status }));

describe("the display currencies", () => {
  it("lists 20 currencies in four groups, each with a label and a symbol", () => {
    const codes = CURRENCY_GROUPS.flatMap((g) => g.currencies.map((c) => c.code));
    expect(codes).toEqual([
      "usd",
      "cad",
      "eur",
      "gbp",
      "chf",
      "jpy",
      "cny",
      "krw",
      "inr",
      "sgd",
      "hkd",
      "aud",
      "nzd",
      "aed",
      "sar",
      "kwd",
      "bhd",
      "qar",
      "omr",
      "egp",
    ]);
    expect(Object.keys(CURRENCY_SYMBOLS).sort()).toEqual([...codes].sort());
    const labels = en.currencies as Record<string, string>;
    for (const g of CURRENCY_GROUPS) {
      expect(labels[g.groupKey.replace("currencies.", "")]).toBeTruthy();
      for (const c of g.currencies) expect(labels[c.labelKey.replace("currencies.", "")]).toBeTruthy();
    }
  });

  it.each([
    ["usd", "$"],
    ["jpy", "¥"],
    ["cny", "¥"],
    ["chf", "CHF "],
    ["omr", "ر.ع."],
    ["EUR", "€"],
    ["xyz", "XYZ "],
    ["Xyz", "XYZ "],
  ])("%s is written %j", (code, symbol) => {
    expect(currencySymbolFor(code)).toBe(symbol);
  });

  it.each([
    ["usd", 1234.5, "$1,234.50"],
    ["chf", 0.005, "CHF 0.01"],
    ["eur", 1234567.891, "€1,234,567.89"],
    ["xyz", 0, "XYZ 0.00"],
  ])("the figure in %s of %d reads %s", (code, value, text) => {
    expect(formatPortfolioFigure(code, value)).toBe(text);
  });
});

describe("the SOL price", () => {
  it.each([
    ["usd", `${PRICE_API_ORIGIN}/api/v3/simple/price?ids=solana&vs_currencies=usd`],
    ["EUR", `${PRICE_API_ORIGIN}/api/v3/simple/price?ids=solana&vs_currencies=usd,eur`],
  ])("asks for %s", (code, url) => {
    expect(priceRequestUrl(code)).toBe(url);
  });

  it.each([
    ["usd", { solana: { usd: 150 } }, { solPrice: 150, usdToLocalRate: 1 }],
    ["eur", { solana: { usd: 150, eur: 135 } }, { solPrice: 135, usdToLocalRate: 0.9 }],
    ["xyz", { solana: { usd: 150 } }, { solPrice: 0, usdToLocalRate: 0 }],
    ["eur", { solana: { eur: 135 } }, { solPrice: 135, usdToLocalRate: 1 }],
    ["usd", { solana: {} }, { solPrice: 0, usdToLocalRate: 1 }],
    ["usd", [], { solPrice: 0, usdToLocalRate: 1 }],
  ])("in %s, %j gives %j", (code, body, rates) => {
    expect(ratesFromAnswer(code, body)).toEqual(rates);
  });

  it("adds SOL at its price and USD1 at the dollar rate", () => {
    const value = portfolioValue(2_500_000_000, 10_000_000, { solPrice: 135, usdToLocalRate: 0.9 });
    expect(value).toBeCloseTo(2.5 * 135 + 10 * 0.9, 10);
  });

  it.each([
    ["a refusal", () => answer(429, { status: "rate limited" })],
    ["an unreadable body", () => Promise.resolve(new Response("<html>", { status: 200 }))],
    ["a network failure", () => Promise.reject(new TypeError("Failed to fetch"))],
  ])("gives nothing after %s", async (_name, reply) => {
    expect(await fetchSolPrice("usd", reply as typeof fetch)).toBeUndefined();
  });

  describe("on its schedule", () => {
    afterEach(() => {
      vi.useRealTimers();
    });

    it("asks at once and every minute, and drops an answer that arrives after it stopped", async () => {
      vi.useFakeTimers();
      let release: (r: Response) => void = () => {};
      const asked: string[] = [];
      const fetcher = vi.fn((url: string) => {
        asked.push(url);
        if (asked.length === 2) return new Promise<Response>((resolve) => (release = resolve));
        return answer(200, { solana: { usd: 100 + asked.length } });
      });
      const prices: number[] = [];
      const stop = startSolPriceFeed(
        "usd",
        (p) => prices.push(p.solPrice),
        fetcher as unknown as typeof fetch,
      );
      await vi.advanceTimersByTimeAsync(0);
      expect(prices).toEqual([101]);
      await vi.advanceTimersByTimeAsync(SOL_PRICE_INTERVAL_MS);
      expect(asked).toHaveLength(2);
      stop();
      release(new Response(JSON.stringify({ solana: { usd: 999 } }), { status: 200 }));
      await vi.advanceTimersByTimeAsync(SOL_PRICE_INTERVAL_MS * 3);
      expect(prices).toEqual([101]);
      expect(asked).toHaveLength(2);
    });
  });
});
