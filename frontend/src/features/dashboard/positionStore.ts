import type { Events, Int64, PositionInfo } from "../../bridge/contract";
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

export function withPnl(store: PositionStore, update: Events["pnl-update"]): PositionStore {
  const key = positionKey(update.position_id);
  const record = store.get(key);
  if (!record) return store;
  const point = {
    time_ms: update.server_time_ms,
    profit_units: update.profit_units,
    proceeds_units: update.proceeds_units,
  };
  const history = record.pnl_history;
  const kept = history.slice(Math.max(0, history.length + 1 - PNL_POINTS_KEPT));
  const changed: PositionRecord = {
    ...record,
    pnl_history: [...kept, point],
    current_profit_units: update.profit_units,
    current_proceeds_units: update.proceeds_units,
  };
  if (present(update.token_price_quote)) changed.token_price_quote = update.token_price_quote;
  if (present(update.market_cap_quote)) changed.market_cap_quote = update.market_cap_quote;
  const next = new Map(store);
  next.set(key, changed);
  return next;
}
