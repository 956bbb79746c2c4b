import { useTranslation } from "../../i18n/react";
import { CrosshairIcon, InfoIcon, TriangleAlertIcon } from "../../components/icons";
import { formatTokenAmountCompact, formatUsdPrice } from "../../lib/display/format";
import type { PortfolioToken } from "../../lib/portfolio";

// A warning above the figures: a risky market, or one the service does not follow.
export function Notice({
  tone,
  title,
  text,
}: {
  tone: "risky" | "unsupported";
  title: string;
  text: string;
}) {
  const colour = tone === "risky" ? "#FF453A" : "#FF9F0A";
  return (
    <div
      data-notice={tone}
      className="flex items-start gap-2 rounded-lg border px-3 py-2"
      style={{ borderColor: `${colour}4D`, backgroundColor: `${colour}1A` }}
    >
      <span className="mt-px shrink-0" style={{ color: colour }}>
        {tone === "risky" ? <TriangleAlertIcon size={14} /> : <InfoIcon size={14} />}
      </span>
      <span className="flex flex-col gap-0.5">
        <span dir="auto" className="text-[12px] font-semibold" style={{ color: colour }}>
          {title}
        </span>
        <span dir="auto" className="text-[11px] text-foreground/70">
          {text}
        </span>
      </span>
    </div>
  );
}

// What the user holds of the token, in tokens and in dollars.
export function HeldBalance({ held }: { held: PortfolioToken }) {
  const { t } = useTranslation();
  return (
    <div
      data-held-balance=""
      className="flex items-center justify-between gap-2 rounded-lg bg-[#0A84FF]/10 px-3 py-2"
    >
      <span className="flex flex-col gap-0.5">
        <span className="flex items-center gap-1 text-[10px] text-muted-foreground">
          {t("coinCard.yourBalance")}
          {held.is_armed && <CrosshairIcon size={10} className="text-[#0A84FF]" />}
        </span>
        <span dir="ltr" className="text-[13px] font-semibold tabular-nums" data-held-amount="">
          {`${formatTokenAmountCompact(held.amount, held.decimals)} ${held.symbol}`}
        </span>
      </span>
      <span dir="ltr" className="text-[13px] font-semibold tabular-nums">
        {formatUsdPrice(held.value_usd)}
      </span>
    </div>
  );
}
