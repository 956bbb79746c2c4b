import type { EventName, Events, Int64 } from "../../bridge/contract";
import { listenEvent, type EventMessage } from "../../bridge/events";
import { compact, nextIdAfter, type ActivityLogEntry } from "../../lib/activity";
import { FrontendBus, type BusTopics } from "../../lib/bus";
import { recordError } from "../../lib/errorLog";
import { positionKey } from "../../lib/positions";
import { showToast } from "../../lib/toast";
import { failureText } from "../../lib/failure";
import { dashboardApi } from "./api";
import { entriesOfHistory } from "./historyEntries";
import { pageUnwrittenActivity, type UnwrittenActivity } from "./unwrittenActivity";

export const ACTIVITY_SAVE_DELAY_MS = 1_000;
export const ACTIVITY_LOAD_FAILED_TOAST =
  "The activity log could not be read. New entries are kept and saved once it can be read again.";

// What a later close needs of an opened position; kept in memory only.
interface Remembered {
  mint: string;
  tokenSymbol?: string;
  entryQuoteUnits: Int64;
  profitUnits: Int64;
  marketType?: string;
  launchPlatform?: string;
  walletPubkey?: string;
  quoteAsset?: string;
}

type NewEntry = Omit<ActivityLogEntry, "id" | "timestamp">;

// The activity journal while the dashboard shows: loaded once, fed by the stream and the wallet page's
// transfers, saved whole one second after the last change. A log that could not be read is the user's data:
// nothing is written over it until a later read succeeds, and what was recorded meanwhile joins it then, also
// when that read is made by the store of a later unlock.
export class ActivityStore {
  private entries: ActivityLogEntry[] = [];
  // How many leading entries the file holds (or the history gives again): the rest is not yet written.
  private written = 0;
  private nextId = 0;
  private loaded = false;
  private unreadable = false;
  private closed = false;
  private loadStarted = false;
  private generation = 0;
  private early: NewEntry[] = [];
  private readonly memory = new Map<string, Remembered>();
  private readonly listeners = new Set<() => void>();
  private readonly releases: (() => void)[] = [];
  private saveTimer: ReturnType<typeof setTimeout> | undefined;
  private saving: Promise<void> = Promise.resolve();
  private loading: Promise<void> = Promise.resolve();

  constructor(
    private readonly now: () => number = () => Date.now(),
    private readonly unwritten: UnwrittenActivity = pageUnwrittenActivity,
  ) {}

  getEntries = (): ActivityLogEntry[] => this.entries;

  subscribe = (listener: () => void): (() => void) => {
    this.listeners.add(listener);
    return () => this.listeners.delete(listener);
  };

  open(): () => void {
    this.closed = false;
    const generation = ++this.generation;
    this.releases.push(FrontendBus.subscribe("wallet-transfer", (m) => this.onTransfer(m.payload)));
    void this.listen(generation);
    // One load per store: opened again (as a remount does) it keeps what it holds.
    if (!this.loadStarted) {
      this.loadStarted = true;
      this.loading = this.load();
    } else {
      this.unwritten.reclaim(this);
    }
    return () => this.close();
  }

  // Unsubscribes, and writes a pending change at once: a lock right after a trade must not lose its entry. What
  // still is not written then goes to the next store.
  close(): void {
    if (this.closed) return;
    this.closed = true;
    const generation = this.generation;
    this.releases.splice(0).forEach((release) => release());
    if (this.saveTimer !== undefined) {
      clearTimeout(this.saveTimer);
      this.saveTimer = undefined;
      void this.save();
    }
    this.unwritten.handOver(
      this,
      this.loading
        .then(() => this.whenSaved())
        .then(() => (this.closed && generation === this.generation ? this.entries.slice(this.written) : [])),
    );
  }

  // Settles once every save begun so far has ended.
  whenSaved(): Promise<void> {
    return this.saving;
  }

  private publish(next: ActivityLogEntry[]): void {
    this.entries = next;
    this.listeners.forEach((listener) => listener());
  }

  private async listen(generation: number): Promise<void> {
    const gone = () => this.closed || generation !== this.generation;
    const handlers: { [E in EventName]?: (message: EventMessage<Events[E]>) => void } = {
      "position-opened": (m) => this.onOpened(m.payload),
      "pnl-update": (m) => this.onPnl(m.payload),
      "position-closed": (m) => this.onClosed(m.payload),
      "exit-signal": (m) => this.onExitSignal(m.payload),
    };
    for (const [event, handler] of Object.entries(handlers) as [
      EventName,
      (m: EventMessage<unknown>) => void,
    ][]) {
      if (gone()) return;
      try {
        const release = await listenEvent(event, (message) => {
          if (!gone()) handler(message);
        });
        if (gone()) void release().catch(() => {});
        else this.releases.push(() => void release().catch(() => {}));
      } catch (failure) {
        recordError("activity", `Failed to listen for ${event}: ${failureText(failure)}`, failure);
      }
    }
  }

  private async load(): Promise<void> {
    // A store closed just before may still be writing; what it could not write comes after what the file holds.
    await this.unwritten.whenHandedOver();
    let stored: unknown[];
    try {
      const answer = await dashboardApi.loadActivityLog();
      stored = Array.isArray(answer) ? answer : [];
    } catch (failure) {
      this.unreadable = true;
      recordError("activity", `Failed to load activity log: ${failureText(failure)}`, failure);
      showToast("error", ACTIVITY_LOAD_FAILED_TOAST);
      this.finishLoading([], 0, this.unwritten.take());
      return;
    }
    if (stored.length > 0) {
      this.finishLoading(stored as ActivityLogEntry[], nextIdAfter(stored), this.unwritten.take());
      return;
    }
    const seeded = await this.seed();
    this.finishLoading(seeded, seeded.length, this.unwritten.take());
  }

  private async seed(): Promise<ActivityLogEntry[]> {
    try {
      const history = await dashboardApi.history(500, 0);
      return entriesOfHistory(Array.isArray(history?.trades) ? history.trades : []);
    } catch {
      return [];
    }
  }

  // Entries handed over by the store of an earlier unlock, then those made while the stored list was on its way,
  // follow it, numbered after it.
  private finishLoading(list: ActivityLogEntry[], nextId: number, carried: ActivityLogEntry[]): void {
    this.loaded = true;
    this.nextId = nextId;
    this.written = list.length;
    const renumbered = carried.map((entry) => ({ ...entry, id: this.nextId++ }));
    const early = this.early.splice(0).map((entry) => this.numbered(entry));
    this.publish([...list, ...renumbered, ...early]);
    if (renumbered.length > 0 || early.length > 0) this.changed();
  }

  private numbered(entry: NewEntry): ActivityLogEntry {
    return { id: this.nextId++, timestamp: this.now(), ...entry } as ActivityLogEntry;
  }

  private append(entry: NewEntry): void {
    const clean = compact(entry);
    if (!this.loaded) {
      this.early.push(clean);
      return;
    }
    this.publish([...this.entries, this.numbered(clean)]);
    this.changed();
  }

  private changed(): void {
    if (this.closed) {
      void this.save();
      return;
    }
    clearTimeout(this.saveTimer);
    this.saveTimer = setTimeout(() => {
      this.saveTimer = undefined;
      void this.save();
    }, ACTIVITY_SAVE_DELAY_MS);
  }

  private save(): Promise<void> {
    this.saving = this.saving.then(() => this.writeNow());
    return this.saving;
  }

  private async writeNow(): Promise<void> {
    if (this.unreadable && !(await this.readAgain())) return;
    const entries = this.entries;
    try {
      await dashboardApi.saveActivityLog(entries);
      this.written = Math.max(this.written, entries.length);
    } catch {
      // The next change tries again.
    }
  }

  // Reads the stored log once more; when it can be read, the entries recorded meanwhile are put after it.
  private async readAgain(): Promise<boolean> {
    let stored: unknown[];
    try {
      const answer = await dashboardApi.loadActivityLog();
      stored = Array.isArray(answer) ? answer : [];
    } catch {
      return false;
    }
    this.unreadable = false;
    let id = nextIdAfter(stored);
    const recorded = this.entries.map((entry) => ({ ...entry, id: id++ }));
    this.nextId = id;
    this.written = stored.length;
    this.entries = [...(stored as ActivityLogEntry[]), ...recorded];
    if (!this.closed) this.listeners.forEach((listener) => listener());
    return true;
  }

  private onOpened(p: Events["position-opened"]): void {
    this.memory.set(positionKey(p.position_id), {
      mint: p.mint,
      tokenSymbol: p.token_symbol,
      entryQuoteUnits: p.entry_quote_units,
      profitUnits: 0,
      marketType: p.market_type,
      launchPlatform: p.launch_platform,
      walletPubkey: p.wallet_pubkey,
      quoteAsset: p.quote_asset,
    });
    this.append({
      type: "buy",
      positionId: p.position_id,
      mint: p.mint,
      tokenSymbol: p.token_symbol,
      entryQuoteUnits: p.entry_quote_units,
      marketType: p.market_type,
      launchPlatform: p.launch_platform,
      walletPubkey: p.wallet_pubkey,
      quoteAsset: p.quote_asset,
      tokens: p.tokens,
      watched: p.watched,
      mirrorSource: p.mirror_source,
    });
  }

  private onPnl(p: Events["pnl-update"]): void {
    const known = this.memory.get(positionKey(p.position_id));
    if (known) known.profitUnits = p.profit_units;
  }

  private onClosed(p: Events["position-closed"]): void {
    const key = positionKey(p.position_id);
    const known = this.memory.get(key);
    this.append({
      type: "sell",
      positionId: p.position_id,
      mint: known?.mint || p.mint || "???",
      tokenSymbol: known?.tokenSymbol,
      entryQuoteUnits: known?.entryQuoteUnits ?? 0,
      profitUnits: known?.profitUnits ?? 0,
      reason: p.reason,
      marketType: known?.marketType,
      launchPlatform: known?.launchPlatform,
      walletPubkey: known?.walletPubkey ?? p.wallet_pubkey,
      quoteAsset: known?.quoteAsset,
      watched: p.watched,
      mirrorSource: p.mirror_source,
    });
    this.memory.delete(key);
  }

  private onExitSignal(p: Events["exit-signal"]): void {
    const known = this.memory.get(positionKey(p.position_id));
    if (known) known.profitUnits = p.profit_units;
    this.append({
      type: "exit_signal",
      positionId: p.position_id,
      mint: p.mint || known?.mint || "???",
      tokenSymbol: known?.tokenSymbol,
      entryQuoteUnits: known?.entryQuoteUnits ?? 0,
      profitUnits: p.profit_units,
      reason: p.reason,
      marketType: known?.marketType,
      launchPlatform: known?.launchPlatform,
      walletPubkey: known?.walletPubkey,
      quoteAsset: p.quote_asset ?? known?.quoteAsset,
      txSignature: p.tx_signature,
      positionTokens: p.position_tokens,
      sellTokens: p.sell_tokens,
      levelIndex: p.level_index,
      watched: p.watched,
      mirrorSource: p.mirror_source,
    });
  }

  private onTransfer(p: BusTopics["wallet-transfer"]): void {
    this.append({
      type: p.type,
      positionId: 0,
      mint: p.mint,
      tokenSymbol: p.symbol,
      entryQuoteUnits: 0,
      walletPubkey: p.walletPubkey,
      transferAmount: p.amount,
      txSignature: p.txSignature,
    });
  }
}
