import { PRICE_API_ORIGIN } from "./env";

export interface CurrencyGroup {
  groupKey: string;
  currencies: { code: string; labelKey: string }[];
}

const group = (groupKey: string, codes: string[]): CurrencyGroup => ({
  groupKey,
  currencies: codes.map((code) => ({ code, labelKey: `currencies.${code}` })),
});

// The settings page's selector, in its order.
export const CURRENCY_GROUPS: readonly CurrencyGroup[] = [
  group("currencies.americas", ["usd", "cad"]),
  group("currencies.europe", ["eur", "gbp", "chf"]),
  group("currencies.asiaPacific", ["jpy", "cny", "krw", "inr", "sgd", "hkd", "aud", "nzd"]),
  group("currencies.middleEast", ["aed", "sar", "kwd", "bhd", "qar", "omr", "egp"]),
];

// The Swiss franc's symbol ends with a blank so that it stands apart from the amount.
export const CURRENCY_SYMBOLS: Readonly<Record<string, string>> = {
  usd: "$",
  cad: "CA$",
  eur: "€",
  gbp: "£",
  chf: "CHF ",
  jpy: "¥",
  cny: "¥",
  krw: "₩",
  inr: "₹",
  sgd: "S$",
  hkd: "HK$",
  aud: "A$",
  nzd: "NZ$",
  aed: "د.إ",
  sar: "﷼",
  kwd: "د.ك",
  bhd: "د.ب",
  qar: "ر.ق",
  omr: "ر.ع.",
  egp: "E£",
};

export function currencySymbolFor(code: string): string {
  const lower = code.toLowerCase();
  return Object.prototype.hasOwnProperty.call(CURRENCY_SYMBOLS, lower)
    ? CURRENCY_SYMBOLS[lower]!
    : `${code.toUpperCase()} `;
}

export interface SolPrice {
  solPrice: number;
  usdToLocalRate: number;
}

export function priceRequestUrl(code: string): string {
  const lower = code.toLowerCase();
  const list = lower === "usd" ? "usd" : `usd,${lower}`;
  return `${PRICE_API_ORIGIN}/api/v3/simple/price?ids=solana&vs_currencies=${list}`;
}

function numberAt(body: unknown, key: string): number {
  if (typeof body !== "object" || body === null) return 0;
  const solana = (body as Record<string, unknown>).solana;
  if (typeof solana !== "object" || solana === null) return 0;
  const value = (solana as Record<string, unknown>)[key];
  return typeof value === "number" && Number.isFinite(value) ? value : 0;
}

// The rates an answer gives for a display currency: a missing price counts as 0, and without a dollar price
// USD1 is counted one to one.
export function ratesFromAnswer(code: string, body: unknown): SolPrice {
  const lower = code.toLowerCase();
  const usd = numberAt(body, "usd");
  const local = lower === "usd" ? usd : numberAt(body, lower);
  return { solPrice: local, usdToLocalRate: usd > 0 ? local / usd : 1 };
}

// One cycle: the rates, or undefined when the request, its status or its body failed.
export async function fetchSolPrice(
  code: string,
  fetcher: typeof fetch = fetch,
): Promise<SolPrice | undefined> {
  try {
    const response = await fetcher(priceRequestUrl(code));
    if (response.status < 200 || response.status > 299) return undefined;
    return ratesFromAnswer(code, await response.json());
  } catch {
    return undefined;
  }
}

export const SOL_PRICE_INTERVAL_MS = 60_000;

// Runs a cycle at once and every minute, handing each good answer on; after stop() no answer is handed on.
export function startSolPriceFeed(
  code: string,
  onPrice: (price: SolPrice) => void,
  fetcher: typeof fetch = fetch,
): () => void {
  let stopped = false;
  const cycle = () => {
    void fetchSolPrice(code, fetcher).then((price) => {
      if (!stopped && price) onPrice(price);
    });
  };
  cycle();
  const timer = setInterval(cycle, SOL_PRICE_INTERVAL_MS);
  return () => {
    stopped = true;
    clearInterval(timer);
  };
}

const grouped2 = new Intl.NumberFormat("en-US", { minimumFractionDigits: 2, maximumFractionDigits: 2 });

export function portfolioValue(solLamports: number, usd1Units: number, price: SolPrice): number {
  return (solLamports / 1e9) * price.solPrice + (usd1Units / 1e6) * price.usdToLocalRate;
}

// The sidebar's figure: the symbol right before the amount, grouped the en-US way with two decimals.
export function formatPortfolioFigure(code: string, value: number): string {
  return `${currencySymbolFor(code)}${grouped2.format(value)}`;
}
