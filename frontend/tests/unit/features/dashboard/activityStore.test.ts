import { afterEach, describe, expect, it, vi } from "vitest";
import { ACTIVITY_SAVE_DELAY_MS, ActivityStore } from "../../../../src/features/dashboard/activityStore";
import { UnwrittenActivity } from "../../../../src/features/dashboard/unwrittenActivity";
import { FrontendBus, type ToastMessage } from "../../../../src/lib/bus";
import { interfaceErrorLog, resetErrorLogForTests } from "../../../../src/lib/errorLog";
import { installFakeBridge, type FakeFixtures } from "../../../support/fakeBridge";
import { ok, refuse } from "../../../support/fixtures";

const WALLET = "7xKXtg2CW87d97TXJSDpbD5jBkheTqA83TZRuJosgAsU";
const MINT = "Mint11xKXtg2CW87d97TXJSDpbD5jBkheTqA83TZ";
const NOW = 1_767_225_600_000;

const running: (() => void)[] = [];
afterEach(() => {
  running.splice(0).forEach((close) => close());
  vi.useRealTimers();
  resetErrorLogForTests();
});

function start(fixtures: FakeFixtures = {}) {
  vi.useFakeTimers();
  const shell = installFakeBridge(window, {
    load_activity_log: ok([]),
    fetch_history: ok({ trades: [] }),
    save_activity_log: ok(null),
    log_error: ok(null),
    "plugin:event|unlisten": ok(null),
    ...fixtures,
  });
  const toasts: ToastMessage[] = [];
  const dropToasts = FrontendBus.subscribe("toast", ({ payload }) => toasts.push(payload));
  // Each test its own page: nothing a closed store could not write reaches another test.
  const unwritten = new UnwrittenActivity();
  const store = new ActivityStore(() => NOW, unwritten);
  const stop = store.open();
  const close = () => {
    stop();
    dropToasts();
  };
  running.push(close);
  const emit = (event: string, payload: unknown) => shell.emit(event, JSON.stringify(payload));
  const saves = () =>
    shell.calls
      .filter((c) => c.name === "save_activity_log")
      .map((c) => JSON.parse(c.args).entries as unknown[]);
  // The store of the next unlock in the same page, opened as the dashboard opens it.
  const reopen = () => {
    const next = new ActivityStore(() => NOW, unwritten);
    running.push(next.open());
    return next;
  };
  return { shell, store, toasts, close, emit, saves, reopen };
}

const settled = () => vi.advanceTimersByTimeAsync(0);

const opened = {
  position_id: 11,
  token_account: "Acct11",
  wallet_pubkey: WALLET,
  mint: MINT,
  tokens: 1_000_000,
  entry_quote_units: 1_000_000_000,
  token_symbol: "WIF",
  market_type: "pumpswap",
  launch_platform: "bonk_fun",
  quote_asset: "SOL",
};

describe("the activity store", () => {
  it("makes one entry per event and transfer, with the members each producer fills", async () => {
    const run = start({ load_activity_log: ok([{ id: 3 }, { id: 7 }, { id: 5 }]) });
    await settled();
    run.emit("position-opened", { ...opened, watched: true, mirror_source: "Src1" });
    run.emit("pnl-update", { position_id: 11, profit_units: 40, proceeds_units: 1, server_time_ms: 1 });
    run.emit("exit-signal", {
      position_id: 11,
      unsigned_tx_b64: "AA==",
      reason: "target_profit",
      profit_units: 250_000_000,
      tx_signature: "Sig1",
      quote_asset: "SOL",
      mint: MINT,
      position_tokens: 1_000_000,
      sell_tokens: 500_000,
      level_index: 0,
    });
    run.emit("position-closed", {
      position_id: 11,
      reason: "target_profit",
      mint: MINT,
      wallet_pubkey: WALLET,
    });
    // A position of which nothing is known: the payload's mint and wallet, no entry cost and no profit.
    run.emit("position-closed", { position_id: 99, reason: "stop_loss", mint: "", wallet_pubkey: "W2" });
    FrontendBus.publish("wallet-transfer", {
      type: "send",
      walletPubkey: WALLET,
      amount: "0.25",
      symbol: "SOL",
      mint: "SOL",
      txSignature: "Sig2",
    });
    const made = run.store.getEntries().slice(3);
    expect(made).toEqual([
      {
        id: 8,
        timestamp: NOW,
        type: "buy",
        positionId: 11,
        mint: MINT,
        tokenSymbol: "WIF",
        entryQuoteUnits: 1_000_000_000,
        marketType: "pumpswap",
        launchPlatform: "bonk_fun",
        walletPubkey: WALLET,
        quoteAsset: "SOL",
        tokens: 1_000_000,
        watched: true,
        mirrorSource: "Src1",
      },
      {
        id: 9,
        timestamp: NOW,
        type: "exit_signal",
        positionId: 11,
        mint: MINT,
        tokenSymbol: "WIF",
        entryQuoteUnits: 1_000_000_000,
        profitUnits: 250_000_000,
        reason: "target_profit",
        marketType: "pumpswap",
        launchPlatform: "bonk_fun",
        walletPubkey: WALLET,
        quoteAsset: "SOL",
        txSignature: "Sig1",
        positionTokens: 1_000_000,
        sellTokens: 500_000,
        levelIndex: 0,
      },
      {
        id: 10,
        timestamp: NOW,
        type: "sell",
        positionId: 11,
        mint: MINT,
        tokenSymbol: "WIF",
        entryQuoteUnits: 1_000_000_000,
        // The last figure seen for the position: the exit signal's, after the earlier PnL update.
        profitUnits: 250_000_000,
        reason: "target_profit",
        marketType: "pumpswap",
        launchPlatform: "bonk_fun",
        walletPubkey: WALLET,
        quoteAsset: "SOL",
      },
      {
        id: 11,
        timestamp: NOW,
        type: "sell",
        positionId: 99,
        mint: "???",
        entryQuoteUnits: 0,
        profitUnits: 0,
        reason: "stop_loss",
        walletPubkey: "W2",
      },
      {
        id: 12,
        timestamp: NOW,
        type: "send",
        positionId: 0,
        mint: "SOL",
        tokenSymbol: "SOL",
        entryQuoteUnits: 0,
        walletPubkey: WALLET,
        transferAmount: "0.25",
        txSignature: "Sig2",
      },
    ]);
  });

  it("keeps the last PnL update of a position for its close", async () => {
    const run = start();
    await settled();
    run.emit("position-opened", opened);
    run.emit("pnl-update", { position_id: 11, profit_units: -40, proceeds_units: 1, server_time_ms: 1 });
    run.emit("pnl-update", { position_id: 12, profit_units: 70, proceeds_units: 1, server_time_ms: 1 });
    run.emit("position-closed", { position_id: 11, reason: "deadline", mint: MINT, wallet_pubkey: WALLET });
    expect(run.store.getEntries().map((e) => [e.type, e.profitUnits])).toEqual([
      ["buy", undefined],
      ["sell", -40],
    ]);
  });

  it("seeds an empty log from the trade history, sorted by time, with the market kind in snake case", async () => {
    const run = start({
      fetch_history: ok({
        trades: [
          {
            position_id: 5,
            wallet_pubkey: WALLET,
            mint: "M5",
            entry_quote_units: 100,
            tokens: 7,
            market_kind: "PumpSwap",
            opened_at: "2026-01-01T10:00:00Z",
            closed_at: "2026-01-01T12:00:00Z",
            exit_reason: "stop_loss",
          },
          {
            position_id: 6,
            wallet_pubkey: WALLET,
            mint: "M6",
            entry_quote_units: 200,
            tokens: 9,
            opened_at: "2026-01-01T11:00:00Z",
          },
        ],
      }),
    });
    await settled();
    const history = run.shell.calls.find((c) => c.name === "fetch_history");
    expect(JSON.parse(history!.args)).toEqual({ limit: 500, offset: 0 });
    expect(run.store.getEntries()).toEqual([
      {
        id: 0,
        timestamp: Date.parse("2026-01-01T10:00:00Z"),
        type: "buy",
        positionId: 5,
        mint: "M5",
        entryQuoteUnits: 100,
        marketType: "pump_swap",
        walletPubkey: WALLET,
        tokens: 7,
      },
      {
        id: 2,
        timestamp: Date.parse("2026-01-01T11:00:00Z"),
        type: "buy",
        positionId: 6,
        mint: "M6",
        entryQuoteUnits: 200,
        walletPubkey: WALLET,
        tokens: 9,
      },
      {
        id: 1,
        timestamp: Date.parse("2026-01-01T12:00:00Z"),
        type: "sell",
        positionId: 5,
        mint: "M5",
        entryQuoteUnits: 100,
        profitUnits: 0,
        reason: "stop_loss",
        marketType: "pump_swap",
        walletPubkey: WALLET,
      },
    ]);
    run.emit("position-opened", opened);
    expect(run.store.getEntries().at(-1)!.id).toBe(3);
    // Seeding alone writes nothing; the first change does.
    expect(run.saves()).toEqual([]);
  });

  it("saves the whole list one second after the last change, once", async () => {
    const run = start();
    await settled();
    run.emit("position-opened", opened);
    await vi.advanceTimersByTimeAsync(ACTIVITY_SAVE_DELAY_MS - 100);
    run.emit("position-opened", { ...opened, position_id: 12 });
    await vi.advanceTimersByTimeAsync(ACTIVITY_SAVE_DELAY_MS - 1);
    expect(run.saves()).toEqual([]);
    await vi.advanceTimersByTimeAsync(1);
    expect(run.saves().map((entries) => entries.length)).toEqual([2]);
    await vi.advanceTimersByTimeAsync(10 * ACTIVITY_SAVE_DELAY_MS);
    expect(run.saves()).toHaveLength(1);
  });

  it("writes a pending change at once when it closes, and nothing after", async () => {
    const run = start();
    await settled();
    run.emit("position-opened", opened);
    await vi.advanceTimersByTimeAsync(200);
    run.close();
    await settled();
    expect(run.saves().map((entries) => entries.length)).toEqual([1]);
    run.emit("position-opened", { ...opened, position_id: 12 });
    await vi.advanceTimersByTimeAsync(5 * ACTIVITY_SAVE_DELAY_MS);
    expect(run.saves()).toHaveLength(1);
  });

  it("keeps an entry that arrives before the stored log, numbered after it and saved", async () => {
    const run = start({ load_activity_log: ok([{ id: 4, type: "buy", mint: "Old" }]) });
    // The bus is heard from the start, while the stored log is still on its way.
    FrontendBus.publish("wallet-transfer", {
      type: "swap",
      walletPubkey: WALLET,
      amount: "1",
      symbol: "SOL -> WIF",
      mint: MINT,
      txSignature: "Sig3",
    });
    expect(run.store.getEntries()).toEqual([]);
    await settled();
    expect(run.store.getEntries().map((e) => [e.id, e.type])).toEqual([
      [4, "buy"],
      [5, "swap"],
    ]);
    await vi.advanceTimersByTimeAsync(ACTIVITY_SAVE_DELAY_MS);
    expect(run.saves().map((entries) => entries.length)).toEqual([2]);
  });

  it("never saves over a log it could not read, says so once, and joins the new entries to it later", async () => {
    const run = start({
      load_activity_log: [
        refuse("Parse activity log: expected value at line 1 column 1"),
        refuse("still broken"),
      ],
    });
    await settled();
    expect(run.toasts.filter((t) => t.type === "error")).toHaveLength(1);
    expect(interfaceErrorLog.map((e) => e.message)).toContain(
      "Failed to load activity log: Parse activity log: expected value at line 1 column 1",
    );
    expect(run.shell.calls.some((c) => c.name === "fetch_history")).toBe(false);
    run.emit("position-opened", opened);
    await vi.advanceTimersByTimeAsync(ACTIVITY_SAVE_DELAY_MS);
    run.emit("position-opened", { ...opened, position_id: 12 });
    await vi.advanceTimersByTimeAsync(ACTIVITY_SAVE_DELAY_MS);
    expect(run.saves()).toEqual([]);
    expect(run.store.getEntries()).toHaveLength(2);
    expect(run.toasts.filter((t) => t.type === "error")).toHaveLength(1);
    // The file can be read again: the stored entries come first, the new ones follow with the next ids.
    run.shell.setFixture("load_activity_log", ok([{ id: 40, type: "buy", mint: "Old" }]));
    run.emit("position-opened", { ...opened, position_id: 13 });
    await vi.advanceTimersByTimeAsync(ACTIVITY_SAVE_DELAY_MS);
    const [saved] = run.saves() as { id: number; positionId?: number; mint: string }[][];
    expect(saved!.map((e) => [e.id, e.positionId ?? e.mint])).toEqual([
      [40, "Old"],
      [41, 11],
      [42, 12],
      [43, 13],
    ]);
    run.emit("position-opened", { ...opened, position_id: 14 });
    expect(run.store.getEntries().at(-1)!.id).toBe(44);
  });

  it("on closing, tries once more to read an unreadable log and writes nothing while it stays unreadable", async () => {
    const run = start({ load_activity_log: refuse("Read activity log: Permission denied") });
    await settled();
    run.emit("position-opened", opened);
    run.close();
    await settled();
    expect(run.shell.calls.filter((c) => c.name === "load_activity_log")).toHaveLength(2);
    expect(run.saves()).toEqual([]);
  });

  // Each case: how the first store's log reads and saves, then how the next unlock's store reads it; every entry
  // the page took in must be in the list the second store shows and writes.
  it.each([
    {
      what: "an unreadable file, read again after the lock",
      first: { load: refuse("Parse activity log"), save: ok(null) },
      next: ok([{ id: 40, type: "buy", mint: "Old" }]),
      shown: [
        [40, "Old"],
        [41, 11],
        [42, 12],
      ],
      written: true,
    },
    {
      what: "a file that stays unreadable",
      first: { load: refuse("Parse activity log"), save: ok(null) },
      next: refuse("still broken"),
      shown: [
        [0, 11],
        [1, 12],
      ],
      written: false,
    },
    {
      what: "a readable file whose saves fail",
      first: { load: ok([{ id: 40, type: "buy", mint: "Old" }]), save: refuse("Disk full") },
      next: ok([{ id: 40, type: "buy", mint: "Old" }]),
      shown: [
        [40, "Old"],
        [41, 11],
        [42, 12],
      ],
      written: true,
    },
  ])("carries what it could not write across a lock: $what", async ({ first, next, shown, written }) => {
    const run = start({ load_activity_log: first.load, save_activity_log: first.save });
    await settled();
    run.emit("position-opened", opened);
    await vi.advanceTimersByTimeAsync(200);
    // The lock: the dashboard and its store end; its last try to write fails.
    run.close();
    await settled();
    run.shell.setFixture("load_activity_log", next);
    run.shell.setFixture("save_activity_log", ok(null));
    const before = run.saves().length;
    const later = run.reopen();
    await settled();
    run.emit("position-opened", { ...opened, position_id: 12 });
    const ids = (list: readonly { id: number; positionId?: unknown; mint: string }[]) =>
      list.map((e) => [e.id, e.mint === "Old" ? "Old" : Number(e.positionId)]);
    expect(ids(later.getEntries())).toEqual(shown);
    await vi.advanceTimersByTimeAsync(ACTIVITY_SAVE_DELAY_MS);
    const saves = run.saves().slice(before) as { id: number; positionId?: number; mint: string }[][];
    expect(saves.map(ids)).toEqual(written ? [shown] : []);
  });

  it("hands nothing over when it is opened again, as a remount does, and keeps its entries", async () => {
    const run = start({ load_activity_log: refuse("Parse activity log") });
    await settled();
    run.emit("position-opened", opened);
    run.close();
    await settled();
    running.push(run.store.open());
    expect(run.store.getEntries().map((e) => e.positionId)).toEqual([11]);
    run.shell.setFixture("load_activity_log", ok([]));
    const later = run.reopen();
    await settled();
    expect(later.getEntries()).toEqual([]);
  });
});
