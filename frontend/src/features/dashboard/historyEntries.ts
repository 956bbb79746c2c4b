import type { TradeHistoryItem } from "../../bridge/contract";
import { compact, marketKindToSnake, type ActivityLogEntry } from "../../lib/activity";

function parsedTime(text: string | undefined): number {
  const time = text === undefined ? NaN : Date.parse(text);
  return Number.isFinite(time) ? time : 0;
}

// One trade of the history as its "buy" and, when it closed, its "sell", ids not yet given.
function entriesOfTrade(trade: TradeHistoryItem): Omit<ActivityLogEntry, "id">[] {
  const marketType = typeof trade.market_kind === "string" ? marketKindToSnake(trade.market_kind) : undefined;
  const made: Omit<ActivityLogEntry, "id">[] = [
    compact({
      timestamp: parsedTime(trade.opened_at),
      type: "buy",
      positionId: trade.position_id,
      mint: trade.mint,
      entryQuoteUnits: trade.entry_quote_units,
      marketType,
      walletPubkey: trade.wallet_pubkey,
      tokens: trade.tokens,
    }),
  ];
  if (trade.closed_at !== undefined && trade.closed_at !== null) {
    made.push(
      compact({
        timestamp: parsedTime(trade.closed_at),
        type: "sell",
        positionId: trade.position_id,
        mint: trade.mint,
        entryQuoteUnits: trade.entry_quote_units,
        profitUnits: trade.profit_quote_units ?? 0,
        reason: trade.exit_reason ?? undefined,
        marketType,
        walletPubkey: trade.wallet_pubkey,
      }),
    );
  }
  return made;
}

// The first entries of a new log, from the trade history: numbered as the trades come, a trade's buy before its
// sell; then sorted by time. Array.prototype.sort is stable, so entries of the same time keep the history's order.
export function entriesOfHistory(trades: readonly TradeHistoryItem[]): ActivityLogEntry[] {
  let id = 0;
  const made = trades.flatMap(entriesOfTrade).map((entry) => ({ id: id++, ...entry }));
  return made.sort((a, b) => a.timestamp - b.timestamp);
}
