import type { Events, Int64, PnlDataPoint, PositionInfo } from "../../bridge/contract";
import { positionKey, type PositionRecord } from "../../lib/positions";

// Position key -> record, in insertion order; every change builds a new map so that views see a new identity.
export type PositionStore = ReadonlyMap<string, PositionRecord>;

export const PNL_POINTS_KEPT = 300;

export const EMPTY_STORE: PositionStore = new Map();

export function storeFromPositions(positions: readonly PositionInfo[]): PositionStore {
  return new Map(positions.map((p) => [positionKey(p.position_id), p as PositionRecord]));
}

// A record from the opening event: the payload's members, the running figures at zero and no history.
export function recordFromOpened(payload: Events["position-opened"]): PositionRecord {
  return { ...payload, current_profit_units: 0, current_proceeds_units: 0, pnl_history: [] };
}

// A repeated opening replaces the record in its place.
export function withOpened(store: PositionStore, payload: Events["position-opened"]): PositionStore {
  const next = new Map(store);
  next.set(positionKey(payload.position_id), recordFromOpened(payload));
  return next;
}

export function withoutPosition(store: PositionStore, id: Int64): PositionStore {
  const key = positionKey(id);
  if (!store.has(key)) return store;
  const next = new Map(store);
  next.delete(key);
  return next;
}

const present = (value: Int64 | null | undefined): value is Int64 => value !== undefined && value !== null;

function withPoint(record: PositionRecord, update: Events["pnl-update"], own: boolean): PositionRecord {
  const point = {
    time_ms: update.server_time_ms,
    profit_units: update.profit_units,
    proceeds_units: update.proceeds_units,
  };
  const history = record.pnl_history;
  // A record copied earlier in the same batch is this batch's own and grows in place; any other is copied.
  const kept = own
    ? (history as PnlDataPoint[])
    : history.slice(Math.max(0, history.length + 1 - PNL_POINTS_KEPT));
  if (own && kept.length >= PNL_POINTS_KEPT) kept.splice(0, kept.length + 1 - PNL_POINTS_KEPT);
  kept.push(point);
  const changed: PositionRecord = own ? record : { ...record };
  changed.pnl_history = kept;
  changed.current_profit_units = update.profit_units;
  changed.current_proceeds_units = update.proceeds_units;
  if (present(update.token_price_quote)) changed.token_price_quote = update.token_price_quote;
  if (present(update.market_cap_quote)) changed.market_cap_quote = update.market_cap_quote;
  return changed;
}

// Any number of profit updates, in their order, as one change: one copy of the map, and one copy of each
// record they touch with its history, however many of them name it.
export function withPnlUpdates(
  store: PositionStore,
  updates: readonly Events["pnl-update"][],
): PositionStore {
  let next: Map<string, PositionRecord> | undefined;
  const own = new Set<string>();
  for (const update of updates) {
    const key = positionKey(update.position_id);
    const record = (next ?? store).get(key);
    if (!record) continue;
    next ??= new Map(store);
    next.set(key, withPoint(record, update, own.has(key)));
    own.add(key);
  }
  return next ?? store;
}

export function withPnl(store: PositionStore, update: Events["pnl-update"]): PositionStore {
  return withPnlUpdates(store, [update]);
}
