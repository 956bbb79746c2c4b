// The wallet's swap waits 600 ms for its inputs to settle; the coin card's swap dialog waits 500 ms.
export const QUOTE_DELAY_MS = 600;

export type Quote = Record<string, unknown>;

export interface QuoteRequest {
  inputMint: string;
  outputMint: string;
  amount: bigint;
  slippageBps: number;
}

export interface QuoteState {
  quote: Quote | null;
  // The request the quote answers; a quote is shown and executed only with the inputs it was asked for.
  request: QuoteRequest | null;
  fetching: boolean;
}

export const NO_QUOTE: QuoteState = { quote: null, request: null, fetching: false };

export function sameRequest(a: QuoteRequest | null, b: QuoteRequest | null): boolean {
  return (
    a !== null &&
    b !== null &&
    a.inputMint === b.inputMint &&
    a.outputMint === b.outputMint &&
    a.amount === b.amount &&
    a.slippageBps === b.slippageBps
  );
}

// Asks for a quote a delay after the inputs settle (600 ms unless told). Every change drops the quote shown and
// the pending timer, and an answer for inputs that are no longer current is dropped, so what is executed is
// what was shown.
export class QuoteScheduler {
  private timer: ReturnType<typeof setTimeout> | undefined;
  private latest = 0;

  constructor(
    private readonly fetchQuote: (request: QuoteRequest) => Promise<Quote>,
    private readonly onState: (state: QuoteState) => void,
    private readonly onFailure: (failure: unknown) => void,
    private readonly delayMs: number = QUOTE_DELAY_MS,
  ) {}

  set(request: QuoteRequest | null): void {
    clearTimeout(this.timer);
    const id = ++this.latest;
    this.onState(NO_QUOTE);
    if (request === null) return;
    this.timer = setTimeout(() => {
      this.onState({ quote: null, request: null, fetching: true });
      this.fetchQuote(request).then(
        (quote) => {
          if (id === this.latest) this.onState({ quote, request, fetching: false });
        },
        (failure) => {
          if (id !== this.latest) return;
          this.onFailure(failure);
          this.onState(NO_QUOTE);
        },
      );
    }, this.delayMs);
  }

  dispose(): void {
    clearTimeout(this.timer);
    this.latest++;
  }
}

const text = (value: unknown): string =>
  value === undefined || value === null ? "" : typeof value === "bigint" ? value.toString() : String(value);

export function quoteOutAmount(quote: Quote): string {
  return text(quote.outAmount ?? quote.out_amount);
}

export function quotePriceImpact(quote: Quote): string {
  return text(quote.priceImpactPct ?? quote.price_impact_pct);
}

export function quoteRoute(quote: Quote): string | null {
  const plan = quote.routePlan;
  if (!Array.isArray(plan) || plan.length === 0) return null;
  return plan
    .map((step) => {
      const label = (step as { swapInfo?: { label?: unknown } } | null)?.swapInfo?.label;
      return typeof label === "string" ? label : "Unknown";
    })
    .join(" -> ");
}
