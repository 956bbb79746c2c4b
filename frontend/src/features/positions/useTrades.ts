import { useCallback, useRef, useState } from "react";
import type { Int64 } from "../../bridge/contract";
import { recordError } from "../../lib/errorLog";
import { failureText } from "../../lib/failure";
import { explorerTxUrl } from "../../lib/notifications";
import { showToast } from "../../lib/toast";
import { positionsApi } from "./api";

function signatureOf(answer: unknown): string | undefined {
  const signature = (answer as { signature?: unknown } | null)?.signature;
  return typeof signature === "string" && signature !== "" ? signature : undefined;
}

export interface PositionTrades {
  busy: boolean;
  exit: () => Promise<void>;
  buy: (lamports: Int64) => Promise<void>;
  sell: (pct: number) => Promise<void>;
}

// The pane's three trades behind one busy flag, so that at most one runs at a time. The flag outlives a
// change of the selected position until the running trade ends.
export function usePositionTrades(positionId: Int64): PositionTrades {
  const [busy, setBusy] = useState(false);
  const running = useRef(false);

  const run = useCallback(
    async (trade: (id: Int64) => Promise<void>) => {
      if (running.current) return;
      running.current = true;
      setBusy(true);
      try {
        await trade(positionId);
      } finally {
        running.current = false;
        setBusy(false);
      }
    },
    [positionId],
  );

  const exit = useCallback(
    () =>
      run(async (positionId) => {
        try {
          const signature = signatureOf(await positionsApi.sellPercent(positionId, 100));
          if (signature) showToast("success", "Exit submitted", explorerTxUrl(signature));
          else showToast("success", "Exit submitted");
        } catch (failure) {
          const text = failureText(failure, { markPageErrors: true });
          recordError("trade", `Exit position ${positionId} failed: ${text}`, failure);
          showToast("error", `Exit failed: ${text}`);
        }
      }),
    [run],
  );

  const buy = useCallback(
    (lamports: Int64) =>
      run(async (positionId) => {
        try {
          const signature = signatureOf(await positionsApi.buyMoreLamports(positionId, lamports));
          if (signature) showToast("success", "Buy submitted", explorerTxUrl(signature));
        } catch (failure) {
          const text = failureText(failure, { markPageErrors: true });
          recordError("trade", `Buy more for position ${positionId} failed: ${text}`, failure);
          showToast("error", `Buy failed: ${text}`);
        }
      }),
    [run],
  );

  const sell = useCallback(
    (pct: number) =>
      run(async (positionId) => {
        const whole = Math.round(pct);
        try {
          const signature = signatureOf(await positionsApi.sellPercent(positionId, whole));
          if (signature) showToast("success", `Sell ${whole}% submitted`, explorerTxUrl(signature));
        } catch (failure) {
          const text = failureText(failure, { markPageErrors: true });
          recordError("trade", `Partial sell ${whole}% for position ${positionId} failed: ${text}`, failure);
          showToast("error", `Sell failed: ${text}`);
        }
      }),
    [run],
  );

  return { busy, exit, buy, sell };
}
