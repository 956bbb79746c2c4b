import type { AppConfig, TokenBalancesResponse } from "../../bridge/contract";
import { invoke } from "../../bridge/invoke";
import { readSettings } from "../../lib/settings";

// The wallet view's calls to the backend, each with its arguments as the commands take them.
export const walletApi = {
  listWallets: () => invoke("list_wallets"),
  getConfig: readSettings,
  balances: (pubkey: string): Promise<TokenBalancesResponse> => invoke("get_token_balances", { pubkey }),
  sendSol: (fromPubkey: string, toAddress: string, lamports: bigint) =>
    invoke("send_sol", { fromPubkey, toAddress, lamports }),
  sendToken: (fromPubkey: string, toAddress: string, mint: string, amount: bigint, decimals: number) =>
    invoke("send_spl_token", { fromPubkey, toAddress, mint, amount, decimals }),
  quote: (inputMint: string, outputMint: string, amount: bigint, slippageBps: number) =>
    invoke("get_swap_quote", { inputMint, outputMint, amount, slippageBps }),
  executeSwap: (fromPubkey: string, quoteResponse: Record<string, unknown>) =>
    invoke("execute_swap", { fromPubkey, quoteResponse }),
  searchTokens: (query: string) => invoke("search_tokens", { query }),
  updateActiveWallets: (walletPubkeys: string[]) => invoke("update_active_wallets", { walletPubkeys }),
  importWallet: (secretKeyB58: string, passphrase: string) =>
    invoke("import_wallet", { secretKeyB58, passphrase }),
  generateWallet: (passphrase: string) => invoke("generate_wallet", { passphrase }),
  exportPrivateKey: (pubkey: string, passphrase: string) =>
    invoke("export_private_key", { pubkey, passphrase }),
  deleteWallet: (pubkey: string) => invoke("delete_wallet", { pubkey }),
  registerWallet: (walletPubkey: string) => invoke("register_wallet", { walletPubkey }),
  unregisterWallet: (walletPubkey: string) => invoke("unregister_wallet", { walletPubkey }),
};

export type Config = AppConfig;

export { failureText } from "../../lib/failure";
