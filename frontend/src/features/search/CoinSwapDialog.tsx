import { useEffect, useState, type ReactNode } from "react";
import { createPortal } from "react-dom";
import { SOL_MINT } from "../../bridge/constants";
import {
  CheckIcon,
  CrossIcon,
  ExternalLinkIcon,
  SpinnerIcon,
  SwapArrowsIcon,
  TriangleAlertIcon,
} from "../../components/icons";
import { useTranslation } from "../../i18n/react";
import { cleanAmountInput } from "../../lib/amounts";
import { cn } from "../../lib/cn";
import { fixed } from "../../lib/display/format";
import { recordError } from "../../lib/errorLog";
import { explorerTxUrl } from "../../lib/notifications";
import { openInBrowser } from "../../lib/opener";
import {
  NO_QUOTE,
  QuoteScheduler,
  quoteOutAmount,
  quotePriceImpact,
  sameRequest,
  type Quote,
  type QuoteRequest,
  type QuoteState,
} from "../../lib/swapQuote";
import { coinApi, failureText } from "./api";
import { formatReceived, typedAmount, typedLamports } from "./format";

export const COIN_QUOTE_DELAY_MS = 500;
export const COIN_SWAP_SLIPPAGE_BPS = 50;

type Stage =
  | { stage: "form" }
  | { stage: "sending" }
  | { stage: "success"; signature: string }
  | { stage: "error"; text: string };

function requestFor(mint: string, text: string): QuoteRequest | null {
  const lamports = typedLamports(text);
  if (typedAmount(text) === null || lamports === 0n) return null;
  return { inputMint: SOL_MINT, outputMint: mint, amount: lamports, slippageBps: COIN_SWAP_SLIPPAGE_BPS };
}

function Line({ label, children }: { label: string; children: ReactNode }) {
  return (
    <div className="flex items-center justify-between gap-2 text-[12px]">
      <span className="text-muted-foreground">{label}</span>
      {children}
    </div>
  );
}

// Buys a token the stream service does not follow by swapping SOL for it, after showing a quote. A quote is
// shown and executed only while it answers the amount in the field; decimals that are not known show no
// amount rather than one at a guessed scale.
export function CoinSwapDialog({
  mint,
  symbol,
  decimals,
  onClose,
}: {
  mint: string;
  symbol: string;
  decimals: number | null;
  onClose: () => void;
}) {
  const { t } = useTranslation();
  const [amount, setAmount] = useState("");
  const [quoteState, setQuoteState] = useState<QuoteState>(NO_QUOTE);
  const [stage, setStage] = useState<Stage>({ stage: "form" });
  const [wallet, setWallet] = useState<string | null>(null);
  const [scheduler] = useState(
    () =>
      new QuoteScheduler(
        (r) => coinApi.quote(r.outputMint, r.amount, r.slippageBps),
        setQuoteState,
        (failure) => recordError("coin-swap", `Quote fetch failed: ${failureText(failure)}`, failure),
        COIN_QUOTE_DELAY_MS,
      ),
  );
  useEffect(() => () => scheduler.dispose(), [scheduler]);

  useEffect(() => {
    let live = true;
    coinApi.walletPubkey().then(
      (pubkey) => {
        if (live) setWallet(typeof pubkey === "string" && pubkey !== "" ? pubkey : null);
      },
      () => {},
    );
    return () => {
      live = false;
    };
  }, []);

  useEffect(() => {
    const onKeyDown = (event: KeyboardEvent) => {
      if (event.key === "Escape") onClose();
    };
    document.addEventListener("keydown", onKeyDown);
    return () => document.removeEventListener("keydown", onKeyDown);
  }, [onClose]);

  const request = requestFor(mint, amount);
  const valid = typedAmount(amount) !== null;
  const loading = quoteState.fetching;
  const quote: Quote | null = sameRequest(quoteState.request, request) ? quoteState.quote : null;
  const impactText = quote ? quotePriceImpact(quote) : "";
  const impact = Number(impactText);

  let label = t("coinSwap.enterAmount");
  if (valid && loading) label = t("coinSwap.loading");
  else if (valid && quote) label = t("coinSwap.swap");

  const swap = async () => {
    if (!quote || !wallet) return;
    setStage({ stage: "sending" });
    try {
      const answer = await coinApi.executeSwap(wallet, quote);
      setStage({ stage: "success", signature: answer.signature });
    } catch (failure) {
      const text = failureText(failure);
      recordError("coin-swap", `Swap execution failed: ${text}`, failure);
      setStage({ stage: "error", text });
    }
  };

  let body;
  if (stage.stage === "sending") {
    body = (
      <div className="flex flex-col items-center gap-2 py-6 text-[13px] text-muted-foreground">
        <SpinnerIcon size={20} />
        {t("coinSwap.sendingTransaction")}
      </div>
    );
  } else if (stage.stage === "success") {
    const url = explorerTxUrl(stage.signature);
    body = (
      <div className="flex flex-col items-center gap-3 py-4 text-center" data-coin-swap-stage="success">
        <span className="flex size-10 items-center justify-center rounded-full bg-[#30D158]/15 text-[#30D158]">
          <CheckIcon size={20} />
        </span>
        <p className="text-[14px] font-semibold">{t("coinSwap.swapComplete")}</p>
        <a
          href={url}
          target="_blank"
          rel="noopener noreferrer"
          data-no-drag=""
          className="inline-flex items-center gap-1 text-[12px] text-[#0A84FF] hover:underline"
          onClick={(event) => {
            event.preventDefault();
            openInBrowser(url);
          }}
        >
          {t("coinSwap.viewOnSolscan")} <ExternalLinkIcon size={11} />
        </a>
        <button
          type="button"
          data-no-drag=""
          onClick={onClose}
          className="h-9 w-full rounded-lg bg-foreground/10 text-[13px] font-semibold hover:bg-foreground/15"
        >
          {t("coinSwap.done")}
        </button>
      </div>
    );
  } else if (stage.stage === "error") {
    body = (
      <div className="flex flex-col items-center gap-3 py-4 text-center" data-coin-swap-stage="error">
        <span className="flex size-10 items-center justify-center rounded-full bg-[#FF453A]/15 text-[#FF453A]">
          <TriangleAlertIcon size={20} />
        </span>
        <p className="text-[14px] font-semibold">{t("coinSwap.swapFailed")}</p>
        <p dir="auto" className="line-clamp-3 text-[12px] break-words text-muted-foreground">
          {stage.text}
        </p>
        <button
          type="button"
          data-no-drag=""
          onClick={() => setStage({ stage: "form" })}
          className="h-9 w-full rounded-lg bg-foreground/10 text-[13px] font-semibold hover:bg-foreground/15"
        >
          {t("coinSwap.tryAgain")}
        </button>
      </div>
    );
  } else {
    body = (
      <div className="flex flex-col gap-3" data-coin-swap-stage="form">
        <div className="flex flex-col gap-1.5">
          <span className="text-[11px] text-muted-foreground">{t("coinSwap.youPay")}</span>
          <div className="flex items-center gap-2 rounded-lg border border-border bg-background/40 px-3 py-2">
            <img src="/solana.svg" alt="" draggable={false} className="size-5" />
            <input
              autoFocus
              dir="ltr"
              inputMode="decimal"
              data-no-drag=""
              data-coin-swap-amount=""
              placeholder="0.00"
              value={amount}
              onChange={(event) => {
                const kept = cleanAmountInput(event.target.value);
                if (kept === null) return;
                setAmount(kept);
                scheduler.set(requestFor(mint, kept));
              }}
              className="min-w-0 flex-1 bg-transparent text-[15px] font-semibold outline-none"
            />
            <span className="text-[12px] font-semibold text-muted-foreground">SOL</span>
          </div>
        </div>
        {loading && (
          <p
            className="flex items-center gap-1.5 text-[12px] text-muted-foreground"
            data-coin-quote-loading=""
          >
            <SpinnerIcon size={12} />
            {t("coinSwap.fetchingQuote")}
          </p>
        )}
        {quote && !loading && (
          <div className="flex flex-col gap-1.5 rounded-lg bg-foreground/5 p-3" data-coin-quote="">
            <Line label={t("coinSwap.youReceive")}>
              <span dir="ltr" className="font-mono font-semibold" data-coin-quote-out="">
                {`~${formatReceived(quoteOutAmount(quote), decimals)} ${symbol}`}
              </span>
            </Line>
            {impactText !== "" && (
              <Line label={t("coinSwap.priceImpact")}>
                <span
                  dir="ltr"
                  data-coin-quote-impact=""
                  className={cn(impact > 1 && "font-semibold text-[#FF453A]")}
                >{`${fixed(impact, 2)}%`}</span>
              </Line>
            )}
            <Line label={t("coinSwap.slippage")}>
              <span dir="ltr">0.5%</span>
            </Line>
          </div>
        )}
        <button
          type="button"
          data-no-drag=""
          data-coin-swap-button=""
          disabled={!quote || loading || !valid}
          onClick={() => void swap()}
          className="flex h-10 items-center justify-center gap-1.5 rounded-lg bg-[#0A84FF] text-[13px] font-semibold text-white hover:bg-[#0A84FF]/90 disabled:pointer-events-none disabled:opacity-50"
        >
          <SwapArrowsIcon size={14} />
          {label}
        </button>
      </div>
    );
  }

  // Drawn in the body: inside the main panel, whose backdrop filter holds fixed descendants, the dimmed
  // backdrop would cover that panel alone and leave the sidebar bright and clickable.
  return createPortal(
    <div
      className="fixed inset-0 z-50 flex items-center justify-center bg-black/50 backdrop-blur-sm"
      data-coin-swap-dialog=""
      data-no-drag=""
      onClick={onClose}
    >
      <div
        role="dialog"
        aria-modal="true"
        className="w-[360px] rounded-2xl border border-border bg-card p-4 shadow-xl"
        onClick={(event) => event.stopPropagation()}
      >
        <div className="mb-3 flex items-center justify-between gap-2">
          <h2 dir="auto" className="truncate text-[15px] font-semibold">
            <span dir="auto">{t("coinSwap.title", { symbol })}</span>
          </h2>
          <button
            type="button"
            data-no-drag=""
            aria-label={t("coinSwap.close")}
            onClick={onClose}
            className="flex size-7 shrink-0 items-center justify-center rounded-full bg-foreground/10 hover:bg-foreground/15"
          >
            <CrossIcon size={12} />
          </button>
        </div>
        {body}
      </div>
    </div>,
    document.body,
  );
}
