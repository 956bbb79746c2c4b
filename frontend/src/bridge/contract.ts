// The typed contract between the page and the backend: every command with its arguments and answer, every
// event with its payload. The real bridge and the tests' fake bridge both answer to these shapes.

// Unsigned and signed 64-bit integers arrive as a number while exact, else as a bigint (see exactJson).
export type Int64 = number | bigint;

export interface TakeProfitLevel {
  profit_pct: number;
  sell_pct: number;
  trailing_stop_pct?: number;
}

export interface StrategyConfig {
  target_profit_enabled?: boolean;
  target_profit_pct: number;
  stop_loss_enabled?: boolean;
  stop_loss_pct: number;
  trailing_stop_enabled?: boolean;
  trailing_stop_pct: number;
  take_profit_levels?: TakeProfitLevel[];
  liquidity_guard?: boolean;
  breakeven_trail_enabled?: boolean;
  breakeven_trail_pct?: number;
}

export interface WatchWalletConfig {
  pubkey: string;
  label?: string;
  buy_amount?: number;
  buy_amount_usd1?: number;
  enabled?: boolean;
}

export type SendMode = "helius_sender" | "rpc" | "astralane";

export interface AppConfig {
  api_key: string | null;
  rpc_url: string;
  wallet_pubkeys: string[];
  strategy: StrategyConfig;
  send_mode: SendMode;
  tip_lamports: Int64;
  astralane_api_key: string | null;
  astralane_region: string;
  sell_on_graduation: boolean;
  deadline_timeout_enabled: boolean;
  deadline_timeout_sec: Int64;
  currency: string;
  show_usd1: boolean;
  show_tray_icon: boolean;
  notification_sound: boolean;
  connect_on_startup: boolean;
  sentry_enabled: boolean;
  auto_lock_minutes: number;
  quick_buy_amounts_sol: number[];
  quick_buy_amounts_usd1: number[];
  quick_sell_pcts: number[];
  slippage_bps: number;
  mirror_usd1: boolean;
  separate_mirror: boolean;
  watch_wallets: WatchWalletConfig[];
}

export interface ErrorEntry {
  timestamp: Int64;
  source: string;
  message: string;
  code?: string;
}

export interface PnlDataPoint {
  time_ms: Int64;
  profit_units: Int64;
  proceeds_units: Int64;
}

export type QuoteAssetName = "SOL" | "USD1";

export interface PositionInfo {
  position_id: Int64;
  token_account: string;
  wallet_pubkey: string;
  mint: string;
  tokens: Int64;
  entry_quote_units: Int64;
  current_profit_units: Int64;
  current_proceeds_units: Int64;
  last_update_ms: Int64;
  pnl_history: PnlDataPoint[];
  token_name?: string;
  token_symbol?: string;
  token_decimals?: number;
  market_type?: string;
  launch_platform?: string;
  token_price_quote?: Int64;
  market_cap_quote?: Int64;
  pool_liquidity_quote?: Int64;
  opened_at_ms?: Int64;
  liquidity_trend?: string;
  watched: boolean;
  mirror_source?: string;
  quote_asset: QuoteAssetName;
  market_context?: Record<string, unknown>;
}

export interface UnlockResult {
  unlocked: string[];
  still_locked: string[];
}

export interface Signature {
  signature: string;
}

export interface TokenAccountInfo {
  mint: string;
  amount: string;
  decimals: number;
  symbol?: string;
  name?: string;
  logo_uri?: string;
}

export interface TokenBalancesResponse {
  sol_lamports: Int64;
  tokens: TokenAccountInfo[];
}

export interface SwapToken {
  address: string;
  name: string;
  symbol: string;
  decimals: number;
  logoURI: string | null;
}

export interface TokenPrice {
  mint: string;
  price_usd: number | null;
  price_change_24h: number | null;
  volume_24h: number | null;
  liquidity_usd: number | null;
  market_cap: number | null;
  fdv: number | null;
  dex_id: string | null;
  labels: string[];
  pair_address: string | null;
  image_url: string | null;
  quindarex_supported: boolean;
}

export interface TokenMetadata {
  mint: string;
  name: string;
  symbol: string;
  decimals: number;
  logo_uri: string | null;
}

export interface TokenSearchResult {
  mint: string;
  name: string;
  symbol: string;
  price_usd: number | null;
  price_change_24h: number | null;
  market_cap: number | null;
  volume_24h: number | null;
  liquidity_usd: number | null;
  image_url: string | null;
  dex_id: string | null;
  labels: string[];
  quindarex_supported: boolean;
  website: string | null;
  socials: { type: string; url: string }[];
}

export interface DailyPnl {
  date: string;
  profit_units: Int64;
  trade_count: number;
}

export interface PeriodStats {
  total_trades: number;
  winning_trades: number;
  losing_trades: number;
  open_trades: number;
  total_profit_units: Int64;
  total_volume_units: Int64;
  best_trade_profit_units: Int64 | null;
  worst_trade_profit_units: Int64 | null;
  avg_profit_units: Int64 | null;
  avg_hold_time_seconds: number | null;
  exit_reason_counts: Record<string, number>;
  daily_pnl: DailyPnl[];
}

export type AnalyticsStats = Record<"24h" | "7d" | "30d" | "all", PeriodStats>;

export interface TradeInsight {
  id: string;
  title: string;
  body: string;
  severity: string;
  suggestion?: string;
}

export interface AchievementItem {
  id: string;
  category: string;
  name: string;
  description: string;
  rarity: string;
  icon: string;
  hidden: boolean;
  unlocked: boolean;
  unlocked_at?: string;
}

export interface AchievementsResponse {
  achievements: AchievementItem[];
  streak: { current: number; longest: number; last_trade_date: string | null };
  summary: { total: Int64; unlocked: Int64 };
}

export interface MirrorWalletStats {
  mirror_source: string;
  total_trades: number;
  winning_trades: number;
  losing_trades: number;
  total_profit_units: Int64;
  total_volume_units: Int64;
  best_trade_profit_units?: Int64;
  worst_trade_profit_units?: Int64;
  avg_hold_time_seconds?: number;
}

export interface MirrorStatsResponse {
  wallets: MirrorWalletStats[];
  summary: { total_mirrored_trades: number; total_mirrored_profit_units: Int64; mirror_win_rate_pct: number };
}

export interface TradeHistoryItem {
  position_id: Int64;
  wallet_pubkey: string;
  mint: string;
  entry_quote_units: Int64;
  profit_quote_units?: Int64;
  tokens: Int64;
  exit_reason?: string;
  market_kind?: string;
  opened_at: string;
  closed_at?: string;
  [member: string]: unknown;
}

export interface TradeHistoryResponse {
  trades: TradeHistoryItem[];
  total?: Int64;
}

export type NotificationStatus =
  "authorized" | "denied" | "not-determined" | "provisional" | "unknown" | "dev-mode-fallback";

type NoArgs = undefined;

// name -> [arguments, answer]
export interface Commands {
  get_error_log: [NoArgs, ErrorEntry[]];
  clear_error_log: [NoArgs, null];
  log_error: [{ source: string; message: string; code?: string }, null];
  load_config: [NoArgs, AppConfig];
  get_config: [NoArgs, AppConfig];
  save_config: [{ config: AppConfig }, null];
  save_api_key: [{ key: string }, null];
  update_strategy: [{ strategy: StrategyConfig }, null];
  update_watch_wallets: [{ wallets: WatchWalletConfig[] }, null];
  update_active_wallets: [{ walletPubkeys: string[] }, null];
  set_tray_visible: [{ visible: boolean }, null];
  has_wallet: [NoArgs, boolean];
  list_wallets: [NoArgs, string[]];
  get_wallet_pubkey: [NoArgs, string | null];
  generate_wallet: [{ passphrase: string }, string];
  import_wallet: [{ secretKeyB58: string; passphrase: string }, string];
  export_private_key: [{ pubkey: string; passphrase: string }, string];
  delete_wallet: [{ pubkey: string }, null];
  unlock_wallet: [{ passphrase: string }, UnlockResult];
  lock_wallet: [NoArgs, null];
  biometric_available: [NoArgs, boolean];
  biometric_enrolled: [NoArgs, boolean];
  biometric_unlock: [NoArgs, UnlockResult];
  enable_biometric_unlock: [{ passphrase: string }, null];
  disable_biometric_unlock: [NoArgs, null];
  register_wallet: [{ walletPubkey: string; label?: string }, null];
  unregister_wallet: [{ walletPubkey: string }, null];
  connect_stream: [NoArgs, null];
  disconnect_stream: [NoArgs, null];
  get_positions: [NoArgs, PositionInfo[]];
  update_position_strategy: [
    { positionId: Int64; strategy: StrategyConfig; sellOnGraduation: boolean },
    null,
  ];
  request_exit_signal: [{ positionId: Int64; slippageBps?: number }, null];
  partial_sell: [{ positionId: Int64; pct: number }, Signature];
  buy_more: [{ positionId: Int64; amountUnits: Int64 }, Signature];
  quick_buy: [{ mint: string; amount: number; input: string; slippageBps: number }, Signature];
  get_swap_quote: [
    { inputMint: string; outputMint: string; amount: Int64; slippageBps: number },
    Record<string, unknown>,
  ];
  execute_swap: [{ fromPubkey: string; quoteResponse: Record<string, unknown> }, Signature];
  search_tokens: [{ query: string }, SwapToken[]];
  get_balances: [NoArgs, { sol_lamports: Int64; usd1_units: Int64 }];
  get_sol_balance: [{ pubkey: string }, Int64];
  get_token_balances: [{ pubkey: string }, TokenBalancesResponse];
  send_sol: [{ fromPubkey: string; toAddress: string; lamports: Int64 }, Signature];
  send_spl_token: [
    { fromPubkey: string; toAddress: string; mint: string; amount: Int64; decimals: number },
    Signature,
  ];
  get_token_prices: [{ mints: string[] }, TokenPrice[]];
  get_token_metadata: [{ mints: string[] }, TokenMetadata[]];
  search_tokens_dex: [{ query: string }, TokenSearchResult[]];
  get_sol_usd_rate: [NoArgs, number];
  get_candles: [{ mint: string; resolution?: string; limit?: number }, unknown];
  get_coin_snapshot: [
    { mint: string; resolution?: string; candleLimit?: number; tradeLimit?: number },
    unknown,
  ];
  get_mint_stats: [{ mint: string }, unknown];
  get_ohlcv: [{ pairAddress: string; mint?: string; timeframe?: string; limit?: number }, unknown];
  get_trades: [{ mint: string; limit?: number }, unknown];
  fetch_stats: [NoArgs, AnalyticsStats];
  fetch_insights: [{ period?: string }, { insights: TradeInsight[] }];
  fetch_achievements: [NoArgs, AchievementsResponse];
  fetch_mirror_stats: [NoArgs, MirrorStatsResponse];
  fetch_history: [{ limit?: number; offset?: number; mint?: string; wallet?: string }, TradeHistoryResponse];
  load_activity_log: [NoArgs, unknown[]];
  save_activity_log: [{ entries: unknown[] }, null];
  send_notification: [{ title: string; body: string; sound: string | null }, null];
  get_notification_status: [NoArgs, NotificationStatus];
}

export type CommandName = keyof Commands;
export type CommandArgs<C extends CommandName> = Commands[C][0];
export type CommandResult<C extends CommandName> = Commands[C][1];

// The opened position as the session reports it: the record's identity and token members, without the
// running figures, and `watched` only when true.
export type PositionOpenedPayload = Pick<
  PositionInfo,
  | "position_id"
  | "token_account"
  | "wallet_pubkey"
  | "mint"
  | "tokens"
  | "entry_quote_units"
  | "token_name"
  | "token_symbol"
  | "token_decimals"
  | "market_type"
  | "launch_platform"
  | "token_price_quote"
  | "market_cap_quote"
  | "pool_liquidity_quote"
  | "opened_at_ms"
  | "mirror_source"
  | "quote_asset"
> & { watched?: true };

export interface ExitSignalPayload {
  position_id: Int64;
  unsigned_tx_b64: string;
  reason: string;
  profit_units: Int64;
  tx_signature?: string;
  quote_asset: QuoteAssetName;
  mint: string;
  position_tokens: Int64;
  sell_tokens?: Int64;
  level_index?: number;
  watched?: true;
  mirror_source?: string;
}

// event name -> payload (undefined for events without one)
export interface Events {
  "position-opened": PositionOpenedPayload;
  "position-closed": {
    position_id: Int64;
    reason: string;
    watched?: true;
    mirror_source?: string;
    mint: string;
    wallet_pubkey: string;
  };
  "pnl-update": {
    position_id: Int64;
    profit_units: Int64;
    proceeds_units: Int64;
    server_time_ms: Int64;
    token_price_quote?: Int64;
    market_cap_quote?: Int64;
  };
  "exit-signal": ExitSignalPayload;
  "exit-signal-failed": { position_id: Int64; reason: string; error: string };
  "balance-update": { wallet_pubkey: string; mint: string; tokens: Int64 };
  "trade-tick": {
    position_id: Int64;
    time_ms: Int64;
    side: string;
    token_amount: Int64;
    quote_amount: Int64;
    price_quote: Int64;
    maker: string | null;
    tx_signature: string | null;
  };
  "liquidity-snapshot": unknown;
  "stream-status": "connected" | "reconnecting";
  "stream-error": { code: string; message: string };
  "stream-disconnected": undefined;
  "menu-check-updates": undefined;
  "tray-navigate": "settings";
  "tray-pause-toggle": undefined;
  "deep-link://new-url": string[];
}

export type EventName = keyof Events;

// Every name at run time, for the fake bridge's fixtures and the contract's own check.
export const COMMAND_NAMES = [
  "get_error_log",
  "clear_error_log",
  "log_error",
  "load_config",
  "get_config",
  "save_config",
  "save_api_key",
  "update_strategy",
  "update_watch_wallets",
  "update_active_wallets",
  "set_tray_visible",
  "has_wallet",
  "list_wallets",
  "get_wallet_pubkey",
  "generate_wallet",
  "import_wallet",
  "export_private_key",
  "delete_wallet",
  "unlock_wallet",
  "lock_wallet",
  "biometric_available",
  "biometric_enrolled",
  "biometric_unlock",
  "enable_biometric_unlock",
  "disable_biometric_unlock",
  "register_wallet",
  "unregister_wallet",
  "connect_stream",
  "disconnect_stream",
  "get_positions",
  "update_position_strategy",
  "request_exit_signal",
  "partial_sell",
  "buy_more",
  "quick_buy",
  "get_swap_quote",
  "execute_swap",
  "search_tokens",
  "get_balances",
  "get_sol_balance",
  "get_token_balances",
  "send_sol",
  "send_spl_token",
  "get_token_prices",
  "get_token_metadata",
  "search_tokens_dex",
  "get_sol_usd_rate",
  "get_candles",
  "get_coin_snapshot",
  "get_mint_stats",
  "get_ohlcv",
  "get_trades",
  "fetch_stats",
  "fetch_insights",
  "fetch_achievements",
  "fetch_mirror_stats",
  "fetch_history",
  "load_activity_log",
  "save_activity_log",
  "send_notification",
  "get_notification_status",
] as const satisfies readonly CommandName[];

export const EVENT_NAMES = [
  "position-opened",
  "position-closed",
  "pnl-update",
  "exit-signal",
  "exit-signal-failed",
  "balance-update",
  "trade-tick",
  "liquidity-snapshot",
  "stream-status",
  "stream-error",
  "stream-disconnected",
  "menu-check-updates",
  "tray-navigate",
  "tray-pause-toggle",
] as const satisfies readonly EventName[];

// Compile-time checks that the lists name every command and every backend event.
type Exhaustive<T extends never> = T;
export type AllCommandsListed = Exhaustive<Exclude<CommandName, (typeof COMMAND_NAMES)[number]>>;
export type AllEventsListed = Exhaustive<
  Exclude<EventName, (typeof EVENT_NAMES)[number] | "deep-link://new-url">
>;
