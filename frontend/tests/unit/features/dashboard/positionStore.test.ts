import { describe, expect, it } from "vitest";
import type { Events, PositionInfo } from "../../../../src/bridge/contract";
import {
  PNL_POINTS_KEPT,
  storeFromPositions,
  withOpened,
  withPnl,
  withPnlUpdates,
  withoutPosition,
} from "../../../../src/features/dashboard/positionStore";

function info(id: number | bigint, members: Partial<PositionInfo> = {}): PositionInfo {
  return {
    position_id: id,
    token_account: "acct",
    wallet_pubkey: "wallet",
    mint: `mint${id}`,
    tokens: 10,
    entry_quote_units: 100,
    current_profit_units: 5,
    current_proceeds_units: 105,
    last_update_ms: 1,
    pnl_history: [],
    watched: false,
    quote_asset: "SOL",
    ...members,
  };
}

const opened = (id: number, members: Partial<Events["position-opened"]> = {}): Events["position-opened"] => ({
  position_id: id,
  token_account: "acct",
  wallet_pubkey: "wallet",
  mint: `mint${id}`,
  tokens: 10,
  entry_quote_units: 100,
  quote_asset: "SOL",
  ...members,
});

const pnl = (id: number | bigint, members: Partial<Events["pnl-update"]> = {}): Events["pnl-update"] => ({
  position_id: id,
  profit_units: 7,
  proceeds_units: 107,
  server_time_ms: 9,
  ...members,
});

const points = (n: number) =>
  Array.from({ length: n }, (_, i) => ({ time_ms: i, profit_units: i, proceeds_units: i }));

describe("the position store", () => {
  it("keeps the answer's order and adds later openings at the end", () => {
    const store = withOpened(storeFromPositions([info(3), info(1), info(2)]), opened(9));
    expect([...store.keys()]).toEqual(["3", "1", "2", "9"]);
  });

  it("replaces a repeated opening in its place: figures at zero, history emptied, absent members gone", () => {
    const before = storeFromPositions([
      info(1),
      info(2, { token_symbol: "OLD", pnl_history: points(4) }),
      info(3),
    ]);
    const after = withOpened(before, opened(2, { token_name: "New" }));
    expect([...after.keys()]).toEqual(["1", "2", "3"]);
    const record = after.get("2")!;
    expect(record.current_profit_units).toBe(0);
    expect(record.current_proceeds_units).toBe(0);
    expect(record.pnl_history).toEqual([]);
    expect(record.token_name).toBe("New");
    expect("token_symbol" in record).toBe(false);
    expect("last_update_ms" in record).toBe(false);
    expect(before.get("2")!.token_symbol).toBe("OLD");
  });

  it("changes nothing for an unknown id, and removes nothing for id 0", () => {
    const store = storeFromPositions([info(1)]);
    expect(withPnl(store, pnl(5))).toBe(store);
    expect(withoutPosition(store, 0)).toBe(store);
    expect(withoutPosition(store, 5)).toBe(store);
    expect([...withoutPosition(store, 1).keys()]).toEqual([]);
  });

  it("keeps 1,000 loaded points until the first update, which leaves the newest 300", () => {
    const store = storeFromPositions([info(1, { pnl_history: points(1000) })]);
    expect(store.get("1")!.pnl_history).toHaveLength(1000);
    const history = withPnl(store, pnl(1, { server_time_ms: 5000 })).get("1")!.pnl_history;
    expect(history).toHaveLength(PNL_POINTS_KEPT);
    expect(history[0]!.time_ms).toBe(701);
    expect(history.at(-1)).toEqual({ time_ms: 5000, profit_units: 7, proceeds_units: 107 });
  });

  it("takes the figures of an update, and its price and market cap only when they are there", () => {
    const store = storeFromPositions([info(1, { token_price_quote: 11, market_cap_quote: 22 })]);
    const kept = withPnl(store, pnl(1, { token_price_quote: null as unknown as number })).get("1")!;
    expect([kept.current_profit_units, kept.current_proceeds_units]).toEqual([7, 107]);
    expect([kept.token_price_quote, kept.market_cap_quote]).toEqual([11, 22]);
    const moved = withPnl(store, pnl(1, { token_price_quote: 33, market_cap_quote: 44 })).get("1")!;
    expect([moved.token_price_quote, moved.market_cap_quote]).toEqual([33, 44]);
  });

  it("finds a position by an id beyond 2^53", () => {
    const big = 18_446_744_073_709_551_615n;
    const store = storeFromPositions([info(big)]);
    expect(withPnl(store, pnl(big)).get(String(big))!.current_profit_units).toBe(7);
    expect(withoutPosition(store, big).size).toBe(0);
  });

  it("never changes a map in place", () => {
    const store = storeFromPositions([info(1)]);
    const next = withPnl(store, pnl(1));
    expect(next).not.toBe(store);
    expect(store.get("1")!.pnl_history).toEqual([]);
  });

  it("applies a batch of updates as the same updates one by one would, leaving the old store as it was", () => {
    const store = storeFromPositions([info(1, { pnl_history: points(PNL_POINTS_KEPT) }), info(2), info(3)]);
    const updates = [
      pnl(1, { server_time_ms: 1000 }),
      pnl(5),
      pnl(2, { profit_units: 8 }),
      pnl(1, { server_time_ms: 1001 }),
    ];
    const batched = withPnlUpdates(store, updates);
    const oneByOne = updates.reduce(withPnl, store);
    expect([...batched.entries()]).toEqual([...oneByOne.entries()]);
    expect(batched.get("1")!.pnl_history).toHaveLength(PNL_POINTS_KEPT);
    expect(
      batched
        .get("1")!
        .pnl_history.slice(-2)
        .map((p) => p.time_ms),
    ).toEqual([1000, 1001]);
    expect(batched.get("3")).toBe(store.get("3"));
    expect(store.get("1")!.pnl_history).toHaveLength(PNL_POINTS_KEPT);
    expect(store.get("1")!.pnl_history.at(-1)!.time_ms).toBe(PNL_POINTS_KEPT - 1);
    expect(withPnlUpdates(store, [pnl(9)])).toBe(store);
  });
});
