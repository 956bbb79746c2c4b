import { SOL_MINT } from "../../bridge/constants";
import { invoke } from "../../bridge/invoke";
import { readSettings } from "../../lib/settings";

// The coin card's calls to the backend, each with its arguments as the commands take them.
export const coinApi = {
  getConfig: readSettings,
  prices: (mint: string) => invoke("get_token_prices", { mints: [mint] }),
  quickBuy: (mint: string, amount: number, slippageBps: number) =>
    invoke("quick_buy", { mint, amount, input: "SOL", slippageBps }),
  walletPubkey: () => invoke("get_wallet_pubkey"),
  metadata: (mint: string) => invoke("get_token_metadata", { mints: [mint] }),
  swapTokens: (query: string) => invoke("search_tokens", { query }),
  quote: (outputMint: string, lamports: bigint, slippageBps: number) =>
    invoke("get_swap_quote", { inputMint: SOL_MINT, outputMint, amount: lamports, slippageBps }),
  executeSwap: (fromPubkey: string, quoteResponse: Record<string, unknown>) =>
    invoke("execute_swap", { fromPubkey, quoteResponse }),
};

export { failureText } from "../../lib/failure";

const validDecimals = (value: unknown): value is number =>
  typeof value === "number" && Number.isInteger(value) && value >= 0 && value <= 255;

// A token's decimals from the market-data metadata, else from the swap's token list; null when neither knows
// the mint, so that no amount is shown at a guessed scale.
export async function lookUpDecimals(mint: string): Promise<number | null> {
  try {
    const found = (await coinApi.metadata(mint)).find((entry) => entry.mint === mint);
    if (validDecimals(found?.decimals)) return found.decimals;
  } catch {
    // The token list is one source of two; the swap's list is asked next.
  }
  try {
    const found = (await coinApi.swapTokens(mint)).find((entry) => entry.address === mint);
    if (validDecimals(found?.decimals)) return found.decimals;
  } catch {
    // Neither source answered: the decimals stay unknown.
  }
  return null;
}
