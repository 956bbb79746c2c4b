import { useTranslation } from "../../i18n/react";
import { SpinnerIcon } from "../../components/icons";
import { toBigInt } from "../../lib/amounts";
import { cn } from "../../lib/cn";
import { fixed } from "../../lib/display/format";
import { DetailRow } from "./parts";

// The whole base units of a quote's output, given as integer or decimal text.
export function outUnits(text: string): bigint {
  return toBigInt(text.split(".")[0] ?? "");
}

// The quote's price impact, in bold red above 1 %; nothing where the quote gives none.
export function PriceImpactRow({ label, impact }: { label: string; impact: string }) {
  if (impact === "") return null;
  const value = Number(impact);
  return (
    <DetailRow label={label}>
      <span className={cn(value > 1 && "font-bold text-[#FF453A]")} data-price-impact="">
        {fixed(value, 2)}%
      </span>
    </DetailRow>
  );
}

// Under the form: the wait for a quote, then what the quote on screen gives.
export function QuoteBox({
  fetching,
  shown,
  outText,
  symbol,
  impact,
  route,
}: {
  fetching: boolean;
  shown: boolean;
  outText: string;
  symbol: string;
  impact: string;
  route: string | null;
}) {
  const { t } = useTranslation();
  if (fetching)
    return (
      <p className="flex items-center gap-1.5 text-xs text-muted-foreground" data-fetching-quote="">
        <SpinnerIcon size={12} />
        {t("walletSwap.fetchingQuote")}
      </p>
    );
  if (!shown) return null;
  return (
    <div className="flex flex-col gap-2 rounded-lg bg-foreground/5 p-3" data-quote="">
      <DetailRow label={t("walletSwap.youReceiveLabel")}>
        <span
          dir="ltr"
          className="font-mono text-[#30D158]"
          data-quote-out=""
        >{`~${outText} ${symbol}`}</span>
      </DetailRow>
      <PriceImpactRow label={t("walletSwap.priceImpact")} impact={impact} />
      {route && (
        <DetailRow label={t("walletSwap.route")}>
          <span data-route="">{route}</span>
        </DetailRow>
      )}
    </div>
  );
}
