import { afterEach, describe, expect, it, vi } from "vitest";
import {
  QUOTE_DELAY_MS,
  QuoteScheduler,
  quoteOutAmount,
  quotePriceImpact,
  quoteRoute,
  type Quote,
  type QuoteRequest,
  type QuoteState,
} from "../../../src/lib/swapQuote";

const request = (amount: bigint): QuoteRequest => ({
  inputMint: "in",
  outputMint: "out",
  amount,
  slippageBps: 4000,
});

function scheduler() {
  const asked: { request: QuoteRequest; answer: (q: Quote) => void; fail: (e: unknown) => void }[] = [];
  const states: QuoteState[] = [];
  const failures: unknown[] = [];
  const s = new QuoteScheduler(
    (r) => new Promise((answer, fail) => asked.push({ request: r, answer, fail })),
    (state) => states.push(state),
    (failure) => failures.push(failure),
  );
  return { s, asked, states, failures, last: () => states[states.length - 1]! };
}

afterEach(() => vi.useRealTimers());

describe("the swap quote", () => {
  it("asks once, 600 ms after the last change", async () => {
    vi.useFakeTimers();
    const run = scheduler();
    run.s.set(request(1n));
    await vi.advanceTimersByTimeAsync(QUOTE_DELAY_MS - 1);
    run.s.set(request(10n));
    await vi.advanceTimersByTimeAsync(QUOTE_DELAY_MS - 1);
    expect(run.asked).toHaveLength(0);
    await vi.advanceTimersByTimeAsync(1);
    expect(run.asked.map((a) => a.request.amount)).toEqual([10n]);
    expect(run.last()).toEqual({ quote: null, request: null, fetching: true });
    run.asked[0]!.answer({ outAmount: "5" });
    await vi.advanceTimersByTimeAsync(0);
    expect(run.last()).toEqual({ quote: { outAmount: "5" }, request: request(10n), fetching: false });
  });

  it("drops an answer for an earlier amount, even when it comes last", async () => {
    vi.useFakeTimers();
    const run = scheduler();
    run.s.set(request(1n));
    await vi.advanceTimersByTimeAsync(QUOTE_DELAY_MS);
    run.s.set(request(10n));
    await vi.advanceTimersByTimeAsync(QUOTE_DELAY_MS);
    expect(run.asked.map((a) => a.request.amount)).toEqual([1n, 10n]);
    run.asked[1]!.answer({ outAmount: "100" });
    await vi.advanceTimersByTimeAsync(0);
    run.asked[0]!.answer({ outAmount: "10" });
    run.asked[0]!.fail(new Error("late"));
    await vi.advanceTimersByTimeAsync(0);
    expect(run.last()).toEqual({ quote: { outAmount: "100" }, request: request(10n), fetching: false });
    expect(run.failures).toEqual([]);
  });

  it("clears the quote at once on a change and asks nothing without a request", async () => {
    vi.useFakeTimers();
    const run = scheduler();
    run.s.set(request(1n));
    await vi.advanceTimersByTimeAsync(QUOTE_DELAY_MS);
    run.asked[0]!.answer({ outAmount: "1" });
    await vi.advanceTimersByTimeAsync(0);
    run.s.set(null);
    expect(run.last()).toEqual({ quote: null, request: null, fetching: false });
    await vi.advanceTimersByTimeAsync(QUOTE_DELAY_MS * 3);
    expect(run.asked).toHaveLength(1);
  });

  it("reports a failure of the latest request and leaves no quote", async () => {
    vi.useFakeTimers();
    const run = scheduler();
    run.s.set(request(1n));
    await vi.advanceTimersByTimeAsync(QUOTE_DELAY_MS);
    run.asked[0]!.fail(new Error("Quote failed: no route"));
    await vi.advanceTimersByTimeAsync(0);
    expect(run.failures).toHaveLength(1);
    expect(run.last()).toEqual({ quote: null, request: null, fetching: false });
  });

  it("waits the delay it is given", async () => {
    vi.useFakeTimers();
    const asked: QuoteRequest[] = [];
    const s = new QuoteScheduler(
      (r) => {
        asked.push(r);
        return new Promise<Quote>(() => {});
      },
      () => {},
      () => {},
      500,
    );
    s.set(request(3n));
    await vi.advanceTimersByTimeAsync(499);
    expect(asked).toHaveLength(0);
    await vi.advanceTimersByTimeAsync(1);
    expect(asked).toEqual([request(3n)]);
  });

  it("stops asking once disposed", async () => {
    vi.useFakeTimers();
    const run = scheduler();
    run.s.set(request(1n));
    run.s.dispose();
    await vi.advanceTimersByTimeAsync(QUOTE_DELAY_MS * 2);
    expect(run.asked).toHaveLength(0);
  });

  it("reads the figures in either spelling and the route of the plan", () => {
    expect(quoteOutAmount({ outAmount: "12" })).toBe("12");
    expect(quoteOutAmount({ out_amount: 9_007_199_254_740_993n })).toBe("9007199254740993");
    expect(quotePriceImpact({ price_impact_pct: 1.01 })).toBe("1.01");
    expect(quotePriceImpact({})).toBe("");
    expect(quoteRoute({ routePlan: [{ swapInfo: { label: "Pump" } }, {}] })).toBe("Pump -> Unknown");
    expect(quoteRoute({ routePlan: [] })).toBeNull();
    expect(quoteRoute({})).toBeNull();
  });
});
