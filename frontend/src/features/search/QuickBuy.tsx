import { useState } from "react";
import type { AppConfig } from "../../bridge/contract";
import {
  ArrowUpRightIcon,
  CheckIcon,
  CrossIcon,
  ExternalLinkIcon,
  PlusIcon,
  SpinnerIcon,
  TriangleAlertIcon,
} from "../../components/icons";
import { useTranslation } from "../../i18n/react";
import { cleanAmountInput } from "../../lib/amounts";
import { cn } from "../../lib/cn";
import type { PortfolioToken } from "../../lib/portfolio";
import { explorerTxUrl } from "../../lib/notifications";
import { openInBrowser } from "../../lib/opener";
import { typedAmount } from "./format";

export interface BuyResult {
  type: "success" | "error";
  message: string;
}

// Amounts offered before the settings are known.
export const DEFAULT_QUICK_BUY_SOL: readonly number[] = [0.1, 0.25, 0.5, 1];
export const DEFAULT_SLIPPAGE_BPS = 4000;

export const quickBuyAmounts = (config: AppConfig | null): readonly number[] =>
  config && Array.isArray(config.quick_buy_amounts_sol)
    ? config.quick_buy_amounts_sol
    : DEFAULT_QUICK_BUY_SOL;

export const buySlippageBps = (config: AppConfig | null): number =>
  config && typeof config.slippage_bps === "number" ? config.slippage_bps : DEFAULT_SLIPPAGE_BPS;

interface BuyProps {
  config: AppConfig | null;
  executing: boolean;
  result: BuyResult | null;
  onBuy: (amount: number, input: "SOL") => void;
}

const GREEN = "bg-[#30D158] text-white hover:bg-[#30D158]/90";

function AmountButtons({ config, executing, onBuy }: Omit<BuyProps, "result">) {
  return (
    <>
      {quickBuyAmounts(config).map((amount, index) => (
        <button
          key={`${index}-${amount}`}
          type="button"
          data-no-drag=""
          data-quick-amount={String(amount)}
          disabled={executing}
          onClick={() => onBuy(amount, "SOL")}
          className={cn(
            "h-8 rounded-lg px-3 text-[12px] font-semibold tabular-nums disabled:pointer-events-none disabled:opacity-50",
            GREEN,
          )}
        >
          <span dir="ltr">{`${amount} SOL`}</span>
        </button>
      ))}
    </>
  );
}

function Building() {
  const { t } = useTranslation();
  return (
    <p className="flex items-center gap-1.5 text-[11px] text-muted-foreground" data-building="">
      <SpinnerIcon size={12} />
      {t("coinCard.buildingTransaction")}
    </p>
  );
}

export function ResultBox({ result }: { result: BuyResult | null }) {
  const { t } = useTranslation();
  if (!result) return null;
  if (result.type === "success") {
    const url = explorerTxUrl(result.message);
    return (
      <div
        data-buy-result="success"
        className="flex items-center gap-2 rounded-lg border border-[#30D158]/30 bg-[#30D158]/10 px-3 py-2 text-[12px] text-[#30D158]"
      >
        <CheckIcon size={14} />
        <span className="font-semibold">{t("coinCard.sent")}</span>
        <a
          href={url}
          target="_blank"
          rel="noopener noreferrer"
          data-no-drag=""
          className="ms-auto inline-flex items-center gap-1 hover:underline"
          onClick={(event) => {
            event.preventDefault();
            openInBrowser(url);
          }}
        >
          Solscan <ExternalLinkIcon size={11} />
        </a>
      </div>
    );
  }
  return (
    <div
      role="alert"
      data-buy-result="error"
      className="flex items-start gap-2 rounded-lg border border-[#FF453A]/30 bg-[#FF453A]/10 px-3 py-2 text-[12px] text-[#FF453A]"
    >
      <TriangleAlertIcon size={14} className="mt-px shrink-0" />
      <span dir="auto" className="line-clamp-2 break-words">
        {result.message}
      </span>
    </div>
  );
}

// The quick buy of a token whose market the stream service follows: one click per preset amount, or a typed one.
export function QuickBuyRow({
  config,
  executing,
  result,
  onBuy,
  ownedToken,
  onSell,
}: BuyProps & { mint: string; ownedToken?: PortfolioToken; onSell: () => void }) {
  const { t } = useTranslation();
  const [customOpen, setCustomOpen] = useState(false);
  const [custom, setCustom] = useState("");
  const amount = typedAmount(custom);
  const buyCustom = () => {
    if (amount !== null && !executing) onBuy(amount, "SOL");
  };
  return (
    <div className="flex flex-col gap-2" data-quick-buy-row="">
      <div className="flex flex-wrap items-center gap-1.5">
        <AmountButtons config={config} executing={executing} onBuy={onBuy} />
        <button
          type="button"
          data-no-drag=""
          data-custom-toggle={customOpen ? "open" : "closed"}
          aria-label={customOpen ? t("coinCard.closeCustomAmount") : t("coinCard.customAmount")}
          onClick={() => {
            setCustomOpen(!customOpen);
            setCustom("");
          }}
          className="flex size-8 items-center justify-center rounded-lg bg-foreground/10 hover:bg-foreground/15"
        >
          {customOpen ? <CrossIcon size={14} /> : <PlusIcon size={14} />}
        </button>
        {ownedToken && (
          <button
            type="button"
            data-no-drag=""
            data-sell=""
            onClick={onSell}
            className="flex h-8 items-center gap-1 rounded-lg bg-foreground/10 px-3 text-[12px] font-semibold hover:bg-foreground/15"
          >
            {t("coinCard.sell")}
            <ArrowUpRightIcon size={12} />
          </button>
        )}
      </div>
      {customOpen && (
        <div className="flex items-center gap-1.5">
          <div className="relative flex-1">
            <input
              autoFocus
              dir="ltr"
              inputMode="decimal"
              data-no-drag=""
              data-custom-amount=""
              placeholder={t("coinCard.amount")}
              value={custom}
              onChange={(event) => {
                const kept = cleanAmountInput(event.target.value);
                if (kept !== null) setCustom(kept);
              }}
              onKeyDown={(event) => {
                if (event.key === "Enter") buyCustom();
              }}
              className="h-8 w-full rounded-lg border border-border bg-background/40 pe-10 ps-3 text-[12px] outline-none focus:border-[#30D158]"
            />
            <span className="pointer-events-none absolute end-3 top-1/2 -translate-y-1/2 text-[11px] text-muted-foreground">
              SOL
            </span>
          </div>
          <button
            type="button"
            data-no-drag=""
            data-custom-buy=""
            disabled={executing || amount === null}
            onClick={buyCustom}
            className={cn(
              "flex h-8 items-center gap-1 rounded-lg px-3 text-[12px] font-semibold disabled:pointer-events-none disabled:opacity-50",
              GREEN,
            )}
          >
            {executing && <SpinnerIcon size={12} />}
            {t("coinCard.buy")}
          </button>
        </div>
      )}
      <ResultBox result={result} />
      {executing && !customOpen && <Building />}
    </div>
  );
}

// The buy of a token the stream service does not follow, opened by the card's Buy button.
export function QuickBuyPanel({
  config,
  executing,
  result,
  customValue,
  onCustomValueChange,
  onBuy,
}: BuyProps & { mint: string; customValue: string; onCustomValueChange: (text: string) => void }) {
  const { t } = useTranslation();
  const amount = typedAmount(customValue);
  return (
    <div
      className="flex flex-col gap-2 rounded-xl border border-border bg-foreground/[0.03] p-3"
      data-buy-panel=""
    >
      <p className="text-[9px] font-semibold tracking-wider text-muted-foreground uppercase">
        {t("coinCard.quickBuyWithSol")}
      </p>
      <div className="flex flex-wrap gap-1.5">
        <AmountButtons config={config} executing={executing} onBuy={onBuy} />
      </div>
      <div className="flex items-center gap-1.5">
        <input
          dir="ltr"
          inputMode="decimal"
          data-no-drag=""
          data-panel-amount=""
          placeholder={t("coinCard.customSol")}
          value={customValue}
          onChange={(event) => {
            const kept = cleanAmountInput(event.target.value);
            if (kept !== null) onCustomValueChange(kept);
          }}
          className="h-8 flex-1 rounded-lg border border-border bg-background/40 px-3 text-[12px] outline-none focus:border-[#30D158]"
        />
        <button
          type="button"
          data-no-drag=""
          data-panel-buy=""
          disabled={executing || customValue === "" || Number(customValue) === 0}
          onClick={() => {
            if (amount !== null) onBuy(amount, "SOL");
          }}
          className={cn(
            "h-8 rounded-lg px-3 text-[12px] font-semibold disabled:pointer-events-none disabled:opacity-50",
            GREEN,
          )}
        >
          {t("coinCard.buy")}
        </button>
      </div>
      {result && (
        <>
          <div className="h-px bg-border" />
          <ResultBox result={result} />
        </>
      )}
      {executing && (
        <>
          <div className="h-px bg-border" />
          <Building />
        </>
      )}
    </div>
  );
}
