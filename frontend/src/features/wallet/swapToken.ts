import { SOL_MINT } from "../../bridge/constants";
import type { TokenAccountInfo } from "../../bridge/contract";

// A token of the swap form: what it is called and its scale, and its picture where the search gave one.
export interface SwapToken {
  mint: string;
  symbol: string;
  name: string;
  decimals: number;
  logo?: string | null;
}

export const SOL_TOKEN: SwapToken = { mint: SOL_MINT, symbol: "SOL", name: "Solana", decimals: 9 };

// A held token, named by its symbol where the balances know one, else by the start of its address.
export const swapTokenOf = (entry: TokenAccountInfo): SwapToken => ({
  mint: entry.mint,
  symbol: entry.symbol ?? entry.mint.slice(0, 6),
  name: entry.symbol ?? entry.mint.slice(0, 8),
  decimals: entry.decimals,
});
