import { useEffect, useState } from "react";
import type { TokenBalancesResponse } from "../../bridge/contract";
import { recordError } from "../../lib/errorLog";
import { failureText, walletApi } from "./api";

// The chosen wallet's balances, loaded whenever the wallet changes; a failure leaves none (SOL 0, no tokens).
// While another wallet's load runs, the last answer stays, so a quote is not dropped for a moment of zero;
// every action that spends waits for the load to end.
export function useBalances(
  wallet: string,
  source: string,
): { balances: TokenBalancesResponse | null; loading: boolean } {
  const [loaded, setLoaded] = useState<{ wallet: string; answer: TokenBalancesResponse | null } | null>(null);
  useEffect(() => {
    if (!wallet) return;
    let live = true;
    walletApi.balances(wallet).then(
      (answer) => {
        if (live) setLoaded({ wallet, answer });
      },
      (failure) => {
        recordError(source, `Failed to load balances: ${failureText(failure)}`, failure);
        if (live) setLoaded({ wallet, answer: null });
      },
    );
    return () => {
      live = false;
    };
  }, [wallet, source]);
  return { balances: loaded?.answer ?? null, loading: loaded?.wallet !== wallet };
}
