import { afterEach, describe, expect, it, vi } from "vitest";
import type { TokenSearchResult } from "../../../../src/bridge/contract";
import {
  DashboardSession,
  PNL_BATCH_MS,
  RECONNECT_DELAY_MS,
} from "../../../../src/features/dashboard/session";
import { FrontendBus, type ToastMessage } from "../../../../src/lib/bus";
import { interfaceErrorLog } from "../../../../src/lib/errorLog";
import { HOLD, installFakeBridge, type FakeFixtures } from "../../../support/fakeBridge";
import { configReply, ok, refuse } from "../../../support/fixtures";
import { WALLET, mintOf, position } from "../../../support/positions";

// Sessions still open when a test ends early are closed after it, so none hears the next test's events.
const running: (() => void)[] = [];

function start(fixtures: FakeFixtures = {}) {
  const shell = installFakeBridge(window, {
    get_config: configReply({ wallet_pubkeys: [WALLET] }),
    get_wallet_pubkey: ok(WALLET),
    get_sol_balance: ok(1_500_000_000),
    connect_stream: ok(null),
    disconnect_stream: ok(null),
    get_positions: ok([]),
    lock_wallet: ok(null),
    send_notification: ok(null),
    log_error: ok(null),
    "plugin:event|unlisten": ok(null),
    ...fixtures,
  });
  const toasts: ToastMessage[] = [];
  const dropToasts = FrontendBus.subscribe("toast", ({ payload }) => toasts.push(payload));
  const locked: number[] = [];
  const session = new DashboardSession(() => locked.push(1));
  const stop = session.open();
  const close = () => {
    stop();
    dropToasts();
  };
  running.push(close);
  return { shell, session, toasts, locked, close, names: () => shell.calls.map((c) => c.name) };
}

const settled = () => vi.advanceTimersByTimeAsync(0);
const count = (names: string[], name: string) => names.filter((n) => n === name).length;

afterEach(() => {
  running.splice(0).forEach((close) => close());
  vi.useRealTimers();
});

describe("the dashboard's session", () => {
  it("registers every stream handler, one after the other, before it connects", async () => {
    vi.useFakeTimers();
    const run = start();
    await settled();
    const calls = run.shell.calls;
    const connectAt = calls.findIndex((c) => c.name === "connect_stream");
    const listened = calls
      .slice(0, connectAt)
      .filter((c) => c.name === "plugin:event|listen")
      .map((c) => JSON.parse(c.args).event);
    expect(listened.filter((e) => !e.startsWith("tray-"))).toEqual([
      "position-opened",
      "position-closed",
      "pnl-update",
      "exit-signal",
      "stream-disconnected",
      "stream-status",
      "stream-error",
      "exit-signal-failed",
    ]);
    expect(listened).toEqual(expect.arrayContaining(["tray-pause-toggle", "tray-navigate"]));
    expect(run.session.getState().isConnected).toBe(true);
    expect(run.session.getState().balances).toEqual({ sol_lamports: 1_500_000_000, usd1_units: 0 });
    run.close();
  });

  it("does not connect when the settings say so, and its first toggle pauses", async () => {
    vi.useFakeTimers();
    const run = start({ get_config: configReply({ connect_on_startup: false }) });
    await settled();
    expect(count(run.names(), "connect_stream")).toBe(0);
    expect(run.session.getState().error).toBeNull();
    await run.session.togglePause();
    expect(count(run.names(), "disconnect_stream")).toBe(1);
    expect(run.session.getState().isPaused).toBe(true);
    run.close();
  });

  it("pauses and resumes both ways, keeping the positions and not loading them again", async () => {
    vi.useFakeTimers();
    const run = start({
      get_positions: ok([position(4, {})]),
    });
    await settled();
    run.shell.emit("tray-pause-toggle");
    await settled();
    expect(run.session.getState()).toMatchObject({ isConnected: false, isPaused: true });
    expect(run.session.getState().positions.size).toBe(1);
    run.shell.emit("tray-pause-toggle");
    await settled();
    expect(run.session.getState()).toMatchObject({ isConnected: true, isPaused: false });
    expect(count(run.names(), "get_positions")).toBe(1);
    expect(count(run.names(), "connect_stream")).toBe(2);
    run.close();
  });

  it.each([
    ["pausing", "disconnect_stream", false, "Pause failed: busy"],
    ["resuming", "connect_stream", true, "Resume failed: busy"],
  ])("records a failure of %s and shows its text", async (_name, command, paused, recorded) => {
    vi.useFakeTimers();
    const run = start({ get_config: configReply({ connect_on_startup: false }) });
    await settled();
    if (paused) await run.session.togglePause();
    run.shell.setFixture(command, refuse("busy"));
    await run.session.togglePause();
    expect(run.session.getState()).toMatchObject({ isPaused: paused, error: "busy" });
    expect(interfaceErrorLog.map((e) => e.message)).toContain(recorded);
    run.close();
  });

  it("keeps the positions when a connection fails, and says why", async () => {
    vi.useFakeTimers();
    const run = start({ connect_stream: refuse("Wallets not unlocked") });
    await settled();
    expect(run.session.getState()).toMatchObject({ isConnected: false, error: "Wallets not unlocked" });
    expect(interfaceErrorLog.at(-1)).toMatchObject({
      source: "stream",
      message: "Connection failed: Wallets not unlocked",
    });
    run.close();
  });

  it("tries once to reconnect 3 s after a drop, and leaves a failure standing", async () => {
    vi.useFakeTimers();
    const run = start();
    await settled();
    run.shell.setFixture("connect_stream", refuse("Stream connect failed: refused"));
    run.shell.emit("stream-disconnected");
    expect(run.session.getState().error).toBe("Stream disconnected. Reconnecting...");
    await vi.advanceTimersByTimeAsync(RECONNECT_DELAY_MS - 1);
    expect(count(run.names(), "connect_stream")).toBe(1);
    await vi.advanceTimersByTimeAsync(1);
    expect(count(run.names(), "connect_stream")).toBe(2);
    expect(run.session.getState().error).toBe("Stream connect failed: refused");
    expect(interfaceErrorLog.map((e) => e.message)).toContain(
      "Reconnection failed: Stream connect failed: refused",
    );
    await vi.advanceTimersByTimeAsync(60_000);
    expect(count(run.names(), "connect_stream")).toBe(2);
    run.close();
  });

  it("keeps what the stream changed while the positions were being read over the answer, older or not", async () => {
    vi.useFakeTimers();
    const run = start({ get_positions: HOLD });
    await settled();
    expect(run.shell.heldCount("get_positions")).toBe(1);
    // While the snapshot is on its way: 9 opens and moves, 7 (in the snapshot, read before) closes.
    run.shell.emit("position-opened", JSON.stringify({ ...position(9, {}), pnl_history: undefined }));
    run.shell.emit(
      "pnl-update",
      JSON.stringify({ position_id: 9, profit_units: 45, proceeds_units: 46, server_time_ms: 1_000 }),
    );
    run.shell.emit("position-closed", JSON.stringify({ position_id: 7, mint: mintOf(7), reason: "manual" }));
    run.shell.release("get_positions", ok([position(7, {}), position(8, {})]));
    await settled();
    const positions = run.session.getState().positions;
    expect([...positions.keys()]).toEqual(["8", "9"]);
    expect(positions.get("9")).toMatchObject({ current_profit_units: 45, pnl_history: [{ time_ms: 1_000 }] });
    // Once the snapshot is in, a change is applied once.
    run.shell.emit(
      "pnl-update",
      JSON.stringify({ position_id: 9, profit_units: 50, proceeds_units: 51, server_time_ms: 2_000 }),
    );
    expect(run.session.getState().positions.get("9")?.pnl_history).toHaveLength(2);
    run.close();
  });

  it("applies the profit updates of one frame together, in order, with one change of the store", async () => {
    vi.useFakeTimers();
    const run = start({ get_positions: ok([position(1, {}), position(2, {})]) });
    await settled();
    let heard = 0;
    run.session.subscribe(() => heard++);
    const before = run.session.getState().positions;
    for (const [id, profit] of [
      [1, 10],
      [2, 20],
      [1, 30],
    ])
      run.shell.emit(
        "pnl-update",
        JSON.stringify({ position_id: id, profit_units: profit, proceeds_units: 1, server_time_ms: profit }),
      );
    expect(heard).toBe(0);
    await vi.advanceTimersByTimeAsync(PNL_BATCH_MS);
    expect(heard).toBe(1);
    const after = run.session.getState().positions;
    expect(after.get("1")).toMatchObject({ current_profit_units: 30 });
    expect(after.get("1")!.pnl_history.map((p) => p.profit_units)).toEqual([10, 30]);
    expect(after.get("2")).toMatchObject({ current_profit_units: 20 });
    expect(before.get("1")!.pnl_history).toEqual([]);
    // Whoever reads the state before the frame sees the updates already.
    run.shell.emit(
      "pnl-update",
      JSON.stringify({ position_id: 2, profit_units: 40, proceeds_units: 1, server_time_ms: 40 }),
    );
    expect(run.session.getState().positions.get("2")).toMatchObject({ current_profit_units: 40 });
    run.close();
  });

  it("drops a pending reconnect and every subscription when it closes", async () => {
    vi.useFakeTimers();
    const run = start();
    await settled();
    run.shell.emit("stream-disconnected");
    run.close();
    await vi.advanceTimersByTimeAsync(RECONNECT_DELAY_MS * 2);
    expect(count(run.names(), "connect_stream")).toBe(1);
    for (const event of ["position-opened", "pnl-update", "tray-pause-toggle"])
      expect(run.shell.listenerCount(event), event).toBe(0);
  });

  describe("announcing exits", () => {
    const exit = (members: object) =>
      JSON.stringify({
        position_id: 42,
        unsigned_tx_b64: "AQAB",
        reason: "stop_loss",
        profit_units: 0,
        quote_asset: "SOL",
        mint: "m",
        position_tokens: 1,
        ...members,
      });

    it.each([
      [{ profit_units: 0, tx_signature: "sig" }, "#42 closed with 0.0000 SOL lost", "error"],
      [{ profit_units: -12_345_678, tx_signature: "sig" }, "#42 closed with 0.0123 SOL lost", "error"],
      [
        { profit_units: 2_500_000, quote_asset: "USD1", tx_signature: "sig" },
        "#42 closed with +2.5000 USD1 profit",
        "success",
      ],
      [{ profit_units: 2_500_000 }, "Exit signalled for #42, nothing was submitted", "error"],
      [{ profit_units: -5 }, "Exit signalled for #42, nothing was submitted", "error"],
    ])("%j reads %s", async (members, message, type) => {
      vi.useFakeTimers();
      const run = start();
      await settled();
      run.shell.emit("exit-signal", exit(members));
      await settled();
      expect(run.toasts).toEqual([
        expect.objectContaining({
          type,
          message,
          link: "tx_signature" in members ? expect.any(String) : undefined,
        }),
      ]);
      run.close();
    });

    it("names a known token by its symbol, bare in the failure toast", async () => {
      vi.useFakeTimers();
      const run = start();
      await settled();
      run.shell.emit(
        "position-opened",
        JSON.stringify({
          position_id: 42,
          token_account: "a",
          wallet_pubkey: WALLET,
          mint: "m",
          tokens: 1,
          entry_quote_units: 1,
          token_symbol: "WIF",
          watched: true,
          quote_asset: "SOL",
        }),
      );
      run.shell.emit("exit-signal", exit({}));
      run.shell.emit(
        "exit-signal-failed",
        JSON.stringify({
          position_id: 42,
          reason: "stop_loss",
          error: "Transaction could not be signed or submitted",
        }),
      );
      await settled();
      expect(run.toasts.map((t) => t.message)).toEqual([
        "Mirror buy: $WIF",
        "Exit signalled for $WIF, nothing was submitted",
        "Exit failed for WIF: stop_loss",
      ]);
      expect(run.session.getState().positions.size).toBe(1);
      run.close();
    });
  });

  it("clears the selection when its position closes, and Ctrl-less navigation leaves the search", async () => {
    vi.useFakeTimers();
    const run = start();
    await settled();
    run.shell.emit(
      "position-opened",
      JSON.stringify({
        position_id: 7,
        token_account: "a",
        wallet_pubkey: WALLET,
        mint: "m",
        tokens: 1,
        entry_quote_units: 1,
        quote_asset: "SOL",
      }),
    );
    run.session.select(7);
    expect(run.session.getState().selectedId).toBe("7");
    run.shell.emit(
      "position-closed",
      JSON.stringify({ position_id: 7, reason: "x", mint: "m", wallet_pubkey: WALLET }),
    );
    expect(run.session.getState().selectedId).toBeNull();
    run.session.setSearchQuery("bonk");
    run.shell.emit("tray-navigate", JSON.stringify("settings"));
    expect(run.session.getState()).toMatchObject({ activeView: "settings", searchQuery: "bonk" });
    run.session.navigate("wallet");
    expect(run.session.getState()).toMatchObject({ activeView: "wallet", searchQuery: "" });
    run.close();
  });

  it("reads the wallet again on wallet-changed and restarts the balance poll with the new key", async () => {
    vi.useFakeTimers();
    const run = start();
    await settled();
    run.shell.setFixture("get_wallet_pubkey", ok("OtherWallet"));
    FrontendBus.publish("wallet-changed", { pubkeys: ["OtherWallet"] });
    await settled();
    const asked = run.shell.calls
      .filter((c) => c.name === "get_sol_balance")
      .map((c) => JSON.parse(c.args).pubkey);
    expect(asked).toEqual([WALLET, "OtherWallet"]);
    await vi.advanceTimersByTimeAsync(30_000);
    const later = run.shell.calls
      .filter((c) => c.name === "get_sol_balance")
      .map((c) => JSON.parse(c.args).pubkey);
    expect(later).toEqual([WALLET, "OtherWallet", "OtherWallet"]);
    run.close();
  });

  it("locks, and stays open when the lock is refused", async () => {
    vi.useFakeTimers();
    const run = start({ lock_wallet: refuse("busy") });
    await settled();
    await expect(run.session.lock()).rejects.toBe("busy");
    expect(run.locked).toEqual([]);
    run.shell.setFixture("lock_wallet", ok(null));
    await run.session.lock();
    expect(run.locked).toEqual([1]);
    run.close();
  });
  it("steps back one stage per Escape and leaves the search for the wallet on a sell", async () => {
    vi.useFakeTimers();
    const coin = { mint: "Bonk1", symbol: "BONK", name: "Bonk" } as TokenSearchResult;
    const run = start({ search_tokens_dex: ok([coin]) });
    await settled();
    run.session.setSearchQuery("bonk");
    await vi.advanceTimersByTimeAsync(300);
    expect(JSON.parse(run.shell.calls.find((c) => c.name === "search_tokens_dex")!.args)).toEqual({
      query: "bonk",
    });
    expect(run.session.getState()).toMatchObject({ searchResults: [coin], searching: false });
    run.session.selectCoin(coin);
    run.session.escape();
    expect(run.session.getState()).toMatchObject({ selectedCoin: null, searchQuery: "bonk" });
    run.session.escape();
    expect(run.session.getState()).toMatchObject({ searchQuery: "", searchResults: [] });

    run.session.setSearchQuery("bonk");
    await vi.advanceTimersByTimeAsync(300);
    run.session.selectCoin(coin);
    run.session.sellCoin();
    expect(run.session.getState()).toMatchObject({
      activeView: "wallet",
      selectedCoin: null,
      searchQuery: "",
      searchResults: [],
      searching: false,
    });
  });
});
