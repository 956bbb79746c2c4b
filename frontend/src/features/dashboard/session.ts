import type { EventName, Events, Int64, TokenSearchResult } from "../../bridge/contract";
import { listenEvent, listenScoped, type EventMessage } from "../../bridge/events";
import { FrontendBus } from "../../lib/bus";
import { recordError } from "../../lib/errorLog";
import { notifyExitLoss, notifyExitProfit, notifyExitSignalled } from "../../lib/notifications";
import { compareUnits, positionKey } from "../../lib/positions";
import { showToast } from "../../lib/toast";
import {
  EMPTY_STORE,
  storeFromPositions,
  withOpened,
  withPnlUpdates,
  withoutPosition,
  type PositionStore,
} from "./positionStore";
import { INITIAL_FLAGS, nextFlags, type StreamTrigger } from "./streamFlags";
import { INITIAL_SEARCH, TokenSearch } from "./tokenSearch";
import { failureText } from "../../lib/failure";
import { readSettings } from "../../lib/settings";
import { dashboardApi } from "./api";
import { FrameBatch } from "./frameBatch";
import { isView, type DashboardState, type DashboardView } from "./sessionState";

export { SIDEBAR_VIEWS, type Balances, type DashboardState, type DashboardView } from "./sessionState";

export const RECONNECT_DELAY_MS = 3_000;
// Profit updates wait at most this long for the next frame, so that a window that draws no frames (hidden,
// minimised) still keeps its store current.
export const PNL_BATCH_MS = 250;
// Nor are they drawn more often than this: every other frame of a 60 Hz display. Figures that change faster than
// that cannot be read, and each drawing of the list costs the page a whole frame's style, layout and paint.
export const PNL_MIN_GAP_MS = 30;
export const SOL_BALANCE_INTERVAL_MS = 30_000;

// A position is named "$" and its symbol when it has one, else "#" and its id.
function label(id: Int64, symbol?: string): string {
  return symbol ? `$${symbol}` : `#${id}`;
}

// The live side of the dashboard, outside the view: the positions from the stream, the stream's flags, the
// balance poll, the reconnect timer and the choice of what the content area shows. The view subscribes to it.
export class DashboardSession {
  private current: DashboardState = {
    ...INITIAL_FLAGS,
    positions: EMPTY_STORE,
    activeView: "active",
    selectedId: null,
    expanded: false,
    ...INITIAL_SEARCH,
    walletPubkey: null,
    balances: { sol_lamports: 0, usd1_units: 0 },
  };
  private readonly listeners = new Set<() => void>();
  private readonly releases: (() => void)[] = [];
  private connecting = false;
  private closed = false;
  private reconnectTimer: ReturnType<typeof setTimeout> | undefined;
  private balanceTimer: ReturnType<typeof setInterval> | undefined;
  private balanceRound = 0;
  // The stream's changes to the positions while a snapshot of them is on its way: the snapshot may have been
  // taken before some of them, so each is applied again over it.
  private sinceSnapshot: ((store: PositionStore) => PositionStore)[] | null = null;
  // Profit updates come many a second; those that come between two drawings are applied together, with one copy
  // of the store and one redraw. Whoever reads the state, or changes the positions otherwise, has them applied first.
  private readonly pendingPnl = new FrameBatch<Events["pnl-update"]>(
    PNL_BATCH_MS,
    () => this.applyPendingPnl(),
    PNL_MIN_GAP_MS,
  );
  private readonly search = new TokenSearch(
    (query) => dashboardApi.searchTokensDex(query),
    (change) => this.update(change),
  );

  constructor(private readonly onLock: () => void = () => {}) {}

  // A read may come from a view's render, which must not hear of the change it is reading while it draws: the
  // listeners hear of profit updates applied here once the read is over.
  getState = (): DashboardState => {
    this.applyPendingPnl(false);
    return this.current;
  };

  subscribe = (listener: () => void): (() => void) => {
    this.listeners.add(listener);
    return () => this.listeners.delete(listener);
  };

  private update(change: Partial<DashboardState>, tellNow = true): void {
    if (this.closed) return;
    const next = { ...this.current, ...change };
    // A selection whose position left the store is cleared, which closes the detail pane.
    if (next.selectedId !== null && !next.positions.has(next.selectedId)) next.selectedId = null;
    // Without a selection there is nothing to show enlarged.
    if (next.selectedId === null) next.expanded = false;
    this.current = next;
    if (tellNow) this.tell();
    else queueMicrotask(this.tell);
  }

  private tell = (): void => this.listeners.forEach((listener) => listener());

  private flags(trigger: StreamTrigger): void {
    const { isConnected, isPaused, idleDisconnected, error } = this.current;
    this.update(nextFlags({ isConnected, isPaused, idleDisconnected, error }, trigger));
  }

  private positions(change: (store: PositionStore) => PositionStore): void {
    this.applyPendingPnl();
    this.record(change);
  }

  private record(change: (store: PositionStore) => PositionStore, tellNow = true): void {
    this.sinceSnapshot?.push(change);
    const next = change(this.current.positions);
    if (next !== this.current.positions) this.update({ positions: next }, tellNow);
  }

  private onPnl(update: Events["pnl-update"]): void {
    this.pendingPnl.push(update);
  }

  private applyPendingPnl(tellNow = true): void {
    const updates = this.pendingPnl.take();
    if (updates !== null) this.record((store) => withPnlUpdates(store, updates), tellNow);
  }

  // Starts everything the dashboard runs while it shows; the answer stops it all. The stream's handlers are
  // registered, one confirmed after the other, before the first connection, so that no event of a position
  // opened meanwhile is missed.
  open(): () => void {
    this.closed = false;
    const registered = this.registerStreamHandlers();
    this.releases.push(
      listenScoped("tray-pause-toggle", () => void this.togglePause()),
      listenScoped("tray-navigate", (message) => {
        if (isView(message.payload)) this.update({ activeView: message.payload });
      }),
      FrontendBus.subscribe("wallet-changed", () => this.readWallet()),
    );
    this.readWallet();
    const startUp = readSettings().then(
      (config) => config?.connect_on_startup !== false,
      () => true,
    );
    void Promise.all([registered, startUp]).then(([, connect]) => {
      if (connect && !this.closed) void this.connect();
    });
    return () => this.close();
  }

  private close(): void {
    this.applyPendingPnl();
    this.closed = true;
    clearTimeout(this.reconnectTimer);
    clearInterval(this.balanceTimer);
    this.search.stop();
    this.releases.splice(0).forEach((release) => release());
  }

  private async registerStreamHandlers(): Promise<void> {
    const handlers: { [E in EventName]?: (message: EventMessage<Events[E]>) => void } = {
      "position-opened": (m) => this.onOpened(m.payload),
      "position-closed": (m) => this.positions((store) => withoutPosition(store, m.payload.position_id)),
      "pnl-update": (m) => this.onPnl(m.payload),
      "exit-signal": (m) => this.onExitSignal(m.payload),
      "stream-disconnected": () => this.onDisconnected(),
      "stream-status": (m) => {
        if (m.payload === "connected") this.flags({ kind: "status-connected" });
      },
      "stream-error": (m) => this.onStreamError(m.payload),
      "exit-signal-failed": (m) => this.onExitFailed(m.payload),
    };
    for (const [event, handler] of Object.entries(handlers) as [
      EventName,
      (m: EventMessage<unknown>) => void,
    ][]) {
      if (this.closed) return;
      try {
        const release = await listenEvent(event, (message) => {
          if (!this.closed) handler(message);
        });
        if (this.closed) void release().catch(() => {});
        else this.releases.push(() => void release().catch(() => {}));
      } catch (failure) {
        recordError("stream", `Failed to listen for ${event}: ${failureText(failure)}`, failure);
      }
    }
  }

  connect = async (): Promise<void> => {
    if (this.connecting) return;
    this.connecting = true;
    try {
      await dashboardApi.connectStream();
      this.flags({ kind: "connected" });
      this.applyPendingPnl();
      this.sinceSnapshot = [];
      const positions = await dashboardApi.positions();
      this.applyPendingPnl();
      const changes = this.sinceSnapshot ?? [];
      this.sinceSnapshot = null;
      const snapshot = storeFromPositions(Array.isArray(positions) ? positions : []);
      this.update({ positions: changes.reduce((store, change) => change(store), snapshot) });
    } catch (failure) {
      this.sinceSnapshot = null;
      const text = failureText(failure);
      recordError("stream", `Connection failed: ${text}`, failure);
      this.flags({ kind: "connect-failed", error: text });
    } finally {
      this.connecting = false;
    }
  };

  togglePause = async (): Promise<void> => {
    if (this.current.isPaused) {
      try {
        await dashboardApi.connectStream();
        this.flags({ kind: "resumed" });
      } catch (failure) {
        recordError("stream", `Resume failed: ${failureText(failure)}`, failure);
        this.flags({ kind: "toggle-failed", error: failureText(failure) });
      }
    } else {
      try {
        await dashboardApi.disconnectStream();
        this.flags({ kind: "paused" });
      } catch (failure) {
        recordError("stream", `Pause failed: ${failureText(failure)}`, failure);
        this.flags({ kind: "toggle-failed", error: failureText(failure) });
      }
    }
  };

  // A failing lock leaves the dashboard as it is; the shell records the unhandled failure.
  lock = async (): Promise<void> => {
    await dashboardApi.lockWallet();
    if (!this.closed) this.onLock();
  };

  dismissError = (): void => this.flags({ kind: "dismiss-error" });
  dismissIdleDisconnect = (): void => this.flags({ kind: "dismiss-idle" });

  select = (id: Int64 | null): void => this.update({ selectedId: id === null ? null : positionKey(id) });
  setExpanded = (expanded: boolean): void => this.update({ expanded });
  setView = (view: DashboardView): void => this.update({ activeView: view });
  setSearchQuery = (query: string): void => this.search.change(query);
  selectCoin = (coin: TokenSearchResult | null): void => this.search.select(coin);

  // The sidebar's navigation also leaves the search.
  navigate = (view: DashboardView): void => {
    this.search.clear();
    this.update({ activeView: view });
  };

  // Selling from the coin card leaves the search for the wallet, where the holding is sold.
  sellCoin = (): void => this.navigate("wallet");

  // One step back per press: the coin card, then the search, then the enlarged position.
  escape = (): void => {
    if (this.current.selectedCoin !== null) this.search.select(null);
    else if (this.current.searchQuery.trim() !== "") this.search.clear();
    else this.update({ expanded: false });
  };

  private onOpened(payload: Events["position-opened"]): void {
    const name = label(payload.position_id, payload.token_symbol);
    showToast("info", payload.watched ? `Mirror buy: ${name}` : `Position ${name} opened`);
    this.positions((store) => withOpened(store, payload));
  }

  private onExitSignal(payload: Events["exit-signal"]): void {
    const record = this.current.positions.get(positionKey(payload.position_id));
    const quoteAsset = payload.quote_asset ?? record?.quote_asset ?? "SOL";
    const tokenSymbol = record?.token_symbol;
    if (!payload.tx_signature) {
      void notifyExitSignalled({ positionId: payload.position_id, tokenSymbol, quoteAsset });
      return;
    }
    const notice = {
      positionId: payload.position_id,
      profitUnits: payload.profit_units,
      tokenSymbol,
      txSignature: payload.tx_signature,
      quoteAsset,
    };
    void (compareUnits(payload.profit_units, 0) > 0 ? notifyExitProfit(notice) : notifyExitLoss(notice));
  }

  private onExitFailed(payload: Events["exit-signal-failed"]): void {
    recordError(
      "stream",
      `Exit failed for position ${payload.position_id}: ${payload.reason} — ${payload.error}`,
    );
    const symbol = this.current.positions.get(positionKey(payload.position_id))?.token_symbol;
    showToast("error", `Exit failed for ${symbol || `#${payload.position_id}`}: ${payload.reason}`);
  }

  private onStreamError(payload: Events["stream-error"]): void {
    if (payload.code === "idle_flat_disconnect") {
      this.flags({ kind: "idle-disconnect" });
      return;
    }
    recordError("stream", `Server error [${payload.code}]: ${payload.message}`);
    this.flags({ kind: "server-error", message: payload.message });
  }

  // One attempt 3 s later, straight to the backend; nothing retries after it fails.
  private onDisconnected(): void {
    recordError("stream", "Stream disconnected");
    this.flags({ kind: "disconnected" });
    clearTimeout(this.reconnectTimer);
    this.reconnectTimer = setTimeout(() => {
      dashboardApi.connectStream().then(
        () => this.flags({ kind: "reconnected" }),
        (failure) => {
          recordError("stream", `Reconnection failed: ${failureText(failure)}`, failure);
          this.flags({ kind: "reconnect-failed", error: failureText(failure) });
        },
      );
    }, RECONNECT_DELAY_MS);
  }

  private readWallet(): void {
    dashboardApi.walletPubkey().then(
      (pubkey) => {
        if (this.closed) return;
        const key = typeof pubkey === "string" && pubkey !== "" ? pubkey : null;
        if (key !== this.current.walletPubkey) {
          this.update({ walletPubkey: key });
          this.pollBalance(key);
        }
      },
      () => {},
    );
  }

  // At once and every 30 s while a key is known; a new key restarts the poll, and a failure keeps the figures.
  private pollBalance(pubkey: string | null): void {
    clearInterval(this.balanceTimer);
    const round = ++this.balanceRound;
    if (!pubkey) return;
    const read = () => {
      dashboardApi.solBalance(pubkey).then(
        (lamports) => {
          if (round === this.balanceRound && !this.closed)
            this.update({ balances: { sol_lamports: Number(lamports), usd1_units: 0 } });
        },
        () => {},
      );
    };
    read();
    this.balanceTimer = setInterval(read, SOL_BALANCE_INTERVAL_MS);
  }
}
