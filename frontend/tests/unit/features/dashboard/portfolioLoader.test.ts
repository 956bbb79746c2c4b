import { afterEach, describe, expect, it, vi } from "vitest";
import { SOL_MINT } from "../../../../src/bridge/constants";
import {
  BALANCE_SETTLE_MS,
  PortfolioLoader,
  PORTFOLIO_POLL_MS,
} from "../../../../src/features/dashboard/portfolioLoader";
import { installFakeBridge, type FakeFixtures } from "../../../support/fakeBridge";
import { ok, refuse } from "../../../support/fixtures";

const WALLET = "7xKXtg2CW87d97TXJSDpbD5jBkheTqA83TZRuJosgAsU";
const OTHER = "9WzDXwBbmkg8ZTbNMqUxvQRAyrZzDsGYdLVL9zYtAWWM";
const MINT = "AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA";
const UNLISTED = "BBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBB";

const running: (() => void)[] = [];

function start(fixtures: FakeFixtures = {}) {
  const shell = installFakeBridge(window, {
    get_token_balances: ok({
      sol_lamports: 2_000_000_000,
      tokens: [
        { mint: MINT, amount: "3000000", decimals: 6 },
        { mint: UNLISTED, amount: "7", decimals: 0 },
      ],
    }),
    get_token_prices: ok([]),
    get_token_metadata: ok([{ mint: MINT, name: "Alpha", symbol: "ALP", decimals: 6, logo_uri: null }]),
    "plugin:event|unlisten": ok(null),
    ...fixtures,
  });
  const loader = new PortfolioLoader();
  const stop = loader.start();
  running.push(stop);
  const names = () => shell.calls.map((c) => c.name).filter((n) => !n.startsWith("plugin:"));
  const refreshes = () => names().filter((n) => n === "get_token_balances").length;
  return { shell, loader, names, refreshes };
}

const settled = () => vi.advanceTimersByTimeAsync(0);
const inputs = (pubkey: string | null, isConnected = false, mints: string[] = []) => ({
  pubkey,
  isConnected,
  trackedMints: new Set(mints),
});

afterEach(() => {
  running.splice(0).forEach((stop) => stop());
  vi.useRealTimers();
});

describe("the dashboard's portfolio", () => {
  it("loads balances, both price requests in parallel and metadata only for mints not seen", async () => {
    vi.useFakeTimers();
    const run = start({
      get_token_prices: [
        ok([{ mint: MINT, price_usd: 2, quindarex_supported: true }]),
        ok([{ mint: SOL_MINT, price_usd: 100 }]),
      ],
    });
    run.loader.setInputs(inputs(WALLET, false, [MINT]));
    await settled();
    const prices = run.shell.calls.filter((c) => c.name === "get_token_prices");
    expect(prices.map((c) => JSON.parse(c.args))).toEqual([
      { mints: [MINT, UNLISTED] },
      { mints: [SOL_MINT] },
    ]);
    expect(run.shell.calls.filter((c) => c.name === "get_token_metadata").map((c) => c.args)).toEqual([
      JSON.stringify({ mints: [MINT, UNLISTED] }),
    ]);
    const state = run.loader.getState();
    expect(state.loading).toBe(false);
    expect(state.portfolio.map((r) => [r.symbol, r.value_usd, r.is_armed])).toEqual([
      ["SOL", 200, false],
      ["ALP", 6, true],
      ["???", null, false],
    ]);
    await run.loader.refresh();
    // The listed mint is cached; the unlisted one is asked for again.
    expect(run.shell.calls.filter((c) => c.name === "get_token_metadata").map((c) => c.args)[1]).toBe(
      JSON.stringify({ mints: [UNLISTED] }),
    );
  });

  it("runs nothing without a wallet and refreshes on each change of its inputs", async () => {
    vi.useFakeTimers();
    const run = start();
    run.loader.setInputs(inputs(null));
    await vi.advanceTimersByTimeAsync(PORTFOLIO_POLL_MS * 2);
    expect(run.refreshes()).toBe(0);
    run.loader.setInputs(inputs(WALLET));
    await settled();
    expect(run.refreshes()).toBe(1);
    run.loader.setInputs(inputs(OTHER));
    await settled();
    run.loader.setInputs(inputs(OTHER, true));
    await settled();
    run.loader.setInputs(inputs(OTHER, true, [MINT]));
    await settled();
    // The same number of distinct mints is no change.
    run.loader.setInputs(inputs(OTHER, true, [UNLISTED]));
    await settled();
    expect(run.refreshes()).toBe(4);
    expect(JSON.parse(run.shell.calls.filter((c) => c.name === "get_token_balances").at(-1)!.args)).toEqual({
      pubkey: OTHER,
    });
  });

  it("polls every 30 s while the stream is down and stops when it connects", async () => {
    vi.useFakeTimers();
    const run = start();
    run.loader.setInputs(inputs(WALLET));
    await settled();
    await vi.advanceTimersByTimeAsync(PORTFOLIO_POLL_MS * 2);
    expect(run.refreshes()).toBe(3);
    run.loader.setInputs(inputs(WALLET, true));
    await settled();
    await vi.advanceTimersByTimeAsync(PORTFOLIO_POLL_MS * 3);
    expect(run.refreshes()).toBe(4);
  });

  it("refreshes once, 2 s after the last of a burst of balance events, while connected", async () => {
    vi.useFakeTimers();
    const run = start();
    run.loader.setInputs(inputs(WALLET, true));
    await settled();
    expect(run.refreshes()).toBe(1);
    run.shell.emit("balance-update", JSON.stringify({ wallet_pubkey: WALLET, mint: MINT, tokens: 1 }));
    await vi.advanceTimersByTimeAsync(1_000);
    run.shell.emit("balance-update", JSON.stringify({ wallet_pubkey: WALLET, mint: MINT, tokens: 2 }));
    await vi.advanceTimersByTimeAsync(BALANCE_SETTLE_MS - 1);
    expect(run.refreshes()).toBe(1);
    await vi.advanceTimersByTimeAsync(1);
    expect(run.refreshes()).toBe(2);
  });

  it("keeps the rows when a refresh fails, and empties them for a wallet with nothing", async () => {
    vi.useFakeTimers();
    const run = start();
    run.loader.setInputs(inputs(WALLET));
    await settled();
    const rows = run.loader.getState().portfolio;
    expect(rows).toHaveLength(3);
    run.shell.setFixture("get_token_prices", refuse("DexScreener request failed: timeout"));
    await run.loader.refresh();
    expect(run.loader.getState()).toEqual({
      portfolio: rows,
      loading: false,
      error: "DexScreener request failed: timeout",
    });
    run.shell.setFixture("get_token_balances", ok({ sol_lamports: 0, tokens: [] }));
    await run.loader.refresh();
    expect(run.loader.getState().portfolio).toEqual([]);
  });

  it("lets only the newest refresh land", async () => {
    vi.useFakeTimers();
    const run = start({ get_token_balances: "hold" });
    run.loader.setInputs(inputs(WALLET));
    run.loader.setInputs(inputs(OTHER));
    await settled();
    expect(run.shell.heldCount("get_token_balances")).toBe(2);
    run.shell.release("get_token_balances", ok({ sol_lamports: 5_000_000_000, tokens: [] }), 1);
    await settled();
    run.shell.release("get_token_balances", ok({ sol_lamports: 1, tokens: [] }), 0);
    await settled();
    expect(run.loader.getState().portfolio.map((r) => r.amount)).toEqual(["5000000000"]);
  });
});
