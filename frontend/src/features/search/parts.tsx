import { useState } from "react";
import { ShieldIcon, ShieldOffIcon } from "../../components/icons";
import { useTranslation } from "../../i18n/react";
import { Tooltip, TooltipContent, TooltipTrigger } from "../../components/Tooltip";
import { tokenImageUrl } from "../../lib/display/format";
import { changeColour, formatDayChange, symbolInitials } from "./format";

// Whether the stream service follows positions in the token's market.
export function SupportedMark({ supported, size = 12 }: { supported: boolean; size?: number }) {
  const { t } = useTranslation();
  return (
    <Tooltip>
      <TooltipTrigger>
        <span data-supported={supported ? "true" : "false"} className="inline-flex">
          {supported ? (
            <ShieldIcon size={size} className="text-[#0A84FF]" />
          ) : (
            <ShieldOffIcon size={size} className="text-foreground/30" />
          )}
        </span>
      </TooltipTrigger>
      <TooltipContent side="right">
        <span dir="auto">{supported ? t("coinCard.supported") : t("coinCard.unsupportedMarket")}</span>
      </TooltipContent>
    </Tooltip>
  );
}

// A round token picture; a picture that fails gives way to the symbol's first two letters while the row shows.
export function SearchResultAvatar({ mint, symbol }: { mint: string; symbol: string }) {
  const [failed, setFailed] = useState(false);
  if (failed) {
    return (
      <span
        dir="auto"
        data-avatar-fallback=""
        className="flex size-9 shrink-0 items-center justify-center rounded-full bg-foreground/10 text-[11px] font-semibold text-muted-foreground"
      >
        {symbolInitials(symbol)}
      </span>
    );
  }
  return (
    <img
      src={tokenImageUrl(mint)}
      alt=""
      draggable={false}
      className="size-9 shrink-0 rounded-full bg-foreground/5 object-cover"
      onError={() => setFailed(true)}
    />
  );
}

// The day's change in its colour, or nothing when unknown.
export function DayChange({ value, className }: { value: number | null; className?: string }) {
  const text = formatDayChange(value);
  if (text === "" || value === null) return null;
  return (
    <span dir="ltr" data-day-change="" className={className} style={{ color: changeColour(value) }}>
      {text}
    </span>
  );
}
