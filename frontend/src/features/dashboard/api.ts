import { invoke } from "../../bridge/invoke";

// The dashboard's calls to the backend beside the settings, each with its arguments as the commands take them.
export const dashboardApi = {
  connectStream: () => invoke("connect_stream"),
  disconnectStream: () => invoke("disconnect_stream"),
  positions: () => invoke("get_positions"),
  lockWallet: () => invoke("lock_wallet"),
  walletPubkey: () => invoke("get_wallet_pubkey"),
  solBalance: (pubkey: string) => invoke("get_sol_balance", { pubkey }),
  searchTokensDex: (query: string) => invoke("search_tokens_dex", { query }),
  tokenBalances: (pubkey: string) => invoke("get_token_balances", { pubkey }),
  tokenPrices: (mints: string[]) => invoke("get_token_prices", { mints }),
  tokenMetadata: (mints: string[]) => invoke("get_token_metadata", { mints }),
  loadActivityLog: () => invoke("load_activity_log"),
  saveActivityLog: (entries: unknown[]) => invoke("save_activity_log", { entries }),
  history: (limit: number, offset: number) => invoke("fetch_history", { limit, offset }),
};
