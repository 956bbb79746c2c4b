import { memo, useEffect, useState } from "react";
import { useTranslation } from "../../i18n/react";
import type { AppConfig, StrategyConfig } from "../../bridge/contract";
import { CopyAddressLine } from "../../components/CopyAddress";
import { CrossIcon, ExpandIcon, SlidersIcon } from "../../components/icons";
import { PlatformBadge } from "../../components/PlatformBadge";
import { PnlChart } from "../../components/PnlChart";
import { cn } from "../../lib/cn";
import { TokenAvatar } from "../../components/TokenAvatar";
import { formatQuoteCompact, shortAddress } from "../../lib/display/format";
import { positionKey, type PositionRecord } from "../../lib/positions";
import { positionsApi } from "./api";
import { groupedNumber, percentText, positionFigures, profitLine, quoteAmount } from "./figures";
import type { PositionStrategyOverrides } from "./overrides";
import { PositionStrategyDialog } from "./PositionStrategyDialog";
import { TradeArea } from "./TradeArea";
import { usePositionTrades } from "./useTrades";

const DEFAULT_BUY_SOL = [0.1, 0.25, 0.5, 1];
const DEFAULT_SELL_PCTS = [25, 50, 75];

function numbers(list: unknown): number[] | undefined {
  return Array.isArray(list) && list.every((n) => typeof n === "number") ? list : undefined;
}

function Figure({ label, value, name }: { label: string; value: string; name: string }) {
  return (
    <div className="flex items-center justify-between gap-3" data-figure={name}>
      <span className="text-[11px] text-foreground/30">{label}</span>
      <span dir="ltr" className="text-[12px] text-foreground/60 tabular-nums">
        {value}
      </span>
    </div>
  );
}

const headerButton = "flex size-7 items-center justify-center rounded-lg transition-colors";

// The selected position: its profit, chart and figures, and the trades on it.
// Drawn again only when its own record, its age text or its callbacks change, not on every other position's update.
export const PositionDetail = memo(function PositionDetail({
  position,
  overrides,
  onExpand,
  onClose,
  age,
}: {
  position: PositionRecord;
  overrides: PositionStrategyOverrides;
  onExpand?: () => void;
  onClose?: () => void;
  // The age text as of the dashboard's redraw: the detail redraws for it like any other change.
  age: string;
}) {
  const { t, i18n } = useTranslation();
  const [settings, setSettings] = useState<AppConfig | null>(null);
  const [dialogFor, setDialogFor] = useState<string | null>(null);
  const [, setOverrideRound] = useState(0);
  const trades = usePositionTrades(position.position_id);
  const key = positionKey(position.position_id);

  useEffect(() => {
    positionsApi
      .readSettings()
      .then(setSettings, (failure) => console.error("Failed to load settings:", failure));
  }, []);

  const figures = positionFigures(position);
  const quote = figures.quote;
  const hasOverride = overrides.has(position.position_id);
  const strategy: StrategyConfig | undefined = settings?.strategy;
  const buyPresets = numbers(settings?.quick_buy_amounts_sol) ?? DEFAULT_BUY_SOL;
  const sellPresets = numbers(settings?.quick_sell_pcts) ?? DEFAULT_SELL_PCTS;
  const name = position.token_name || shortAddress(position.mint, 6, 4);
  const tone = figures.gain ? "text-positive" : "text-negative";

  const applied = (next: StrategyConfig | null) => {
    if (next) overrides.set(position.position_id, next);
    else overrides.delete(position.position_id);
    setOverrideRound((n) => n + 1);
    setDialogFor(null);
  };

  return (
    <div className="slide-in flex h-full flex-col" data-position-detail={key}>
      <div className="flex items-start gap-3 px-5 pt-4 pb-2" data-no-drag="">
        <span className="shrink-0">
          <TokenAvatar mint={position.mint} symbol={position.token_symbol || position.mint} size={36} />
        </span>
        <div className="min-w-0 flex-1">
          <div className="flex min-w-0 items-center gap-1.5">
            <span dir="auto" className="truncate text-[14px] font-semibold">
              {name}
            </span>
            {position.token_symbol && (
              <span dir="ltr" className="shrink-0 text-[11px] text-foreground/30">
                ${position.token_symbol}
              </span>
            )}
            <PlatformBadge marketType={position.market_type} launchPlatform={position.launch_platform} />
          </div>
          <CopyAddressLine
            address={position.mint}
            title={t("positionDetail.copyAddress")}
            copiedText={t("positionDetail.copied")}
          />
        </div>
        <div className="flex shrink-0 items-center gap-1">
          {strategy && (
            <button
              type="button"
              title={hasOverride ? t("positionDetail.customStrategy") : t("positionDetail.modifyStrategy")}
              aria-label={
                hasOverride ? t("positionDetail.customStrategy") : t("positionDetail.modifyStrategy")
              }
              data-strategy-button={hasOverride ? "custom" : "global"}
              onClick={() => setDialogFor(key)}
              className={cn(
                headerButton,
                hasOverride
                  ? "bg-primary/10 text-primary"
                  : "opacity-40 hover:bg-foreground/5 hover:opacity-80",
              )}
            >
              <SlidersIcon size={14} />
            </button>
          )}
          {onExpand && (
            <button
              type="button"
              title={t("positionDetail.expand")}
              aria-label={t("positionDetail.expand")}
              data-expand=""
              onClick={onExpand}
              className={cn(headerButton, "opacity-40 hover:bg-foreground/5 hover:opacity-80")}
            >
              <ExpandIcon size={14} />
            </button>
          )}
          {onClose && (
            <button
              type="button"
              title={t("positionDetail.close")}
              aria-label={t("positionDetail.close")}
              data-close-detail=""
              onClick={onClose}
              className={cn(headerButton, "opacity-40 hover:bg-foreground/5 hover:opacity-80")}
            >
              <CrossIcon size={14} />
            </button>
          )}
        </div>
      </div>

      <div className="px-5 pb-3">
        <div className="flex items-baseline gap-1.5">
          <span dir="ltr" className={cn("text-[28px] font-semibold tabular-nums", tone)} data-headline="">
            {profitLine(figures)}
          </span>
          <span dir="ltr" className="text-[12px] text-foreground/25">
            {quote}
          </span>
        </div>
        <div className="flex items-center gap-2">
          <span
            dir="ltr"
            className={cn("text-[12px] tabular-nums", figures.gain ? "text-positive/60" : "text-negative/60")}
          >
            {percentText(figures)}
          </span>
          {position.opened_at_ms !== undefined && (
            <span dir="ltr" className="text-[11px] text-foreground/20">
              {age}
            </span>
          )}
        </div>
      </div>

      <PnlChart history={position.pnl_history} height={180} quoteAsset={quote} />

      <div className="px-5 pt-3 pb-2" data-no-drag="">
        <TradeArea key={key} trades={trades} buyPresets={buyPresets} sellPresets={sellPresets} />
      </div>

      <div className="flex min-h-0 flex-1 flex-col gap-2.5 overflow-y-auto px-5 py-4">
        <Figure name="entry" label={t("positionDetail.entry")} value={quoteAmount(figures.entry, quote)} />
        <Figure
          name="current"
          label={t("positionDetail.current")}
          value={quoteAmount(figures.current, quote)}
        />
        {position.market_cap_quote !== undefined && (
          <Figure
            name="market-cap"
            label={t("positionDetail.marketCap")}
            value={`${formatQuoteCompact(position.market_cap_quote, quote)} ${quote}`}
          />
        )}
        {position.token_price_quote !== undefined && (
          <Figure
            name="price"
            label={t("positionDetail.price")}
            value={`${formatQuoteCompact(position.token_price_quote, quote)} ${quote}`}
          />
        )}
        {position.tokens !== undefined && (
          <Figure
            name="tokens"
            label={t("positionDetail.tokens")}
            value={groupedNumber(position.tokens, i18n.resolvedLanguage)}
          />
        )}
      </div>

      {dialogFor === key && settings && strategy && (
        <PositionStrategyDialog
          position={position}
          globalStrategy={strategy}
          sellOnGraduation={settings.sell_on_graduation}
          override={overrides.get(position.position_id)}
          onClose={() => setDialogFor(null)}
          onApplied={applied}
        />
      )}
    </div>
  );
});
