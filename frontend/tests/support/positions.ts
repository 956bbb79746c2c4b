import type { PositionInfo } from "../../src/bridge/contract";
import { configReply, ok } from "./fixtures";

// A dashboard with tracked positions, for the browser tests of the views shown inside it.
export const WALLET = "7xKXtg2CW87d97TXJSDpbD5jBkheTqA83TZRuJosgAsU";

export function mintOf(id: number): string {
  return `Mint${id}xKXtg2CW87d97TXJSDpbD5jBkheTqA83TZ`;
}

export function position(id: number, members: Partial<PositionInfo>): PositionInfo {
  return {
    position_id: id,
    token_account: `Acct${id}`,
    wallet_pubkey: WALLET,
    mint: mintOf(id),
    tokens: 1_000_000,
    entry_quote_units: 1_000_000_000,
    current_profit_units: 0,
    current_proceeds_units: 1_000_000_000,
    last_update_ms: 0,
    pnl_history: [],
    watched: false,
    quote_asset: "SOL",
    ...members,
  };
}

// Profit points 2 s apart from a start time, in the position's base units.
export function historyFrom(startMs: number, ...profits: number[]) {
  return profits.map((profit_units, i) => ({
    time_ms: startMs + 2_000 * i,
    profit_units,
    proceeds_units: 1e9 + profit_units,
  }));
}

// The backend of an onboarded user with one wallet, a stream that connects and the given positions.
export function dashboardFixtures(positions: PositionInfo[] = [], config: object = {}) {
  const settings = configReply({ api_key: "k1", wallet_pubkeys: [WALLET], ...config });
  return {
    load_config: settings,
    get_config: settings,
    has_wallet: ok(true),
    unlock_wallet: ok({ unlocked: [WALLET], still_locked: [] }),
    get_wallet_pubkey: ok(WALLET),
    get_sol_balance: ok(2_500_000_000),
    connect_stream: ok(null),
    disconnect_stream: ok(null),
    get_positions: ok(positions),
  };
}

// A round picture in the token's own colour with its first letter.
export function picture(colour: string, letter: string): string {
  return `<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 36 36"><rect width="36" height="36" fill="${colour}"/><text x="18" y="24" font-size="16" font-family="sans-serif" text-anchor="middle" fill="#fff">${letter}</text></svg>`;
}

export const TOKEN_IMAGES = {
  [mintOf(11)]: picture("#b45309", "W"),
  [mintOf(21)]: picture("#0f766e", "U"),
};
