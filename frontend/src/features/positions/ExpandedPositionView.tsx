import { useEffect, useState } from "react";
import { createPortal } from "react-dom";
import { useTranslation } from "../../i18n/react";
import { listenScoped } from "../../bridge/events";
import { CrossIcon, ExternalLinkIcon } from "../../components/icons";
import { PlatformBadge } from "../../components/PlatformBadge";
import { PnlChart } from "../../components/PnlChart";
import { CHART_LIBRARY_NOTICE } from "../../lib/attributions";
import { TokenAvatar } from "../../components/TokenAvatar";
import { formatAge, formatQuoteCompact, shortAddress } from "../../lib/display/format";
import { recordError } from "../../lib/errorLog";
import { explorerTxUrl } from "../../lib/notifications";
import type { PositionRecord } from "../../lib/positions";
import { showToast } from "../../lib/toast";
import { positionsApi } from "./api";
import {
  groupedNumber,
  percentText,
  positionFigures,
  positionLabel,
  profitLine,
  quoteAmount,
  tradeAmount,
  tradeTime,
  tradeTokens,
  withTrade,
  type TradeTick,
} from "./figures";
import { failureText } from "../../lib/failure";

const LINE = "#1e222d";
const MUTED = "#787b86";
const RISING = "#26a69a";
const FALLING = "#ef5350";
// Opaque: where the web view draws no backdrop blur (software rendering), even a nearly opaque panel shows the
// dashboard's text through it, a ghost behind the figures.
const PANEL = "rgb(19, 23, 34)";
const GRID = "grid grid-cols-[80px_50px_1fr_1fr_1fr_40px] gap-2";

// A link leaves through the system's opener; when that fails, a new browser window of the page takes it.
function openOutside(url: string): void {
  positionsApi.openInBrowser(url).catch(() => window.open(url, "_blank", "noopener,noreferrer"));
}

function Figure({ label, value, name }: { label: string; value: string; name: string }) {
  return (
    <div data-figure={name}>
      <div className="text-[10px] font-semibold" style={{ color: MUTED }}>
        {label}
      </div>
      <div className="font-mono text-[12px] font-semibold text-white/80">
        <span dir="ltr">{value}</span>
      </div>
    </div>
  );
}

function TradeRow({ trade, index, quote }: { trade: TradeTick; index: number; quote: string }) {
  const { t, i18n } = useTranslation();
  const buy = trade.side === "buy";
  const colour = buy ? RISING : FALLING;
  return (
    <div
      data-trade-row=""
      className={`${GRID} px-5 py-1 font-mono text-[12px] hover:bg-white/[0.02]`}
      style={{ color: MUTED, background: index % 2 === 1 ? "rgba(255,255,255,0.008)" : undefined }}
    >
      <span>
        <span dir="ltr">{tradeTime(trade.time_ms)}</span>
      </span>
      <span className="font-semibold" style={{ color: colour }} data-side={buy ? "buy" : "sell"}>
        {buy ? t("chartOverlay.buy") : t("chartOverlay.sell")}
      </span>
      <span className="text-end">
        <span dir="ltr" data-trade-tokens="">
          {tradeTokens(trade.token_amount, i18n.resolvedLanguage)}
        </span>
      </span>
      <span className="text-end" style={{ color: colour }}>
        <span dir="ltr" data-trade-amount="">
          {tradeAmount(trade.quote_amount, quote)}
        </span>
      </span>
      <span className="text-end text-[11px]" style={{ color: `${MUTED}60` }}>
        <span dir="ltr">{trade.maker ? shortAddress(trade.maker, 4, 3, "..") : ""}</span>
      </span>
      <span className="flex justify-end">
        {trade.tx_signature ? (
          <button
            type="button"
            aria-label={t("chartOverlay.tx")}
            data-trade-link=""
            onClick={() => openOutside(explorerTxUrl(trade.tx_signature!))}
          >
            <ExternalLinkIcon size={12} />
          </button>
        ) : (
          <span style={{ color: `${MUTED}30` }}>—</span>
        )}
      </span>
    </div>
  );
}

// The selected position over the whole window: its chart, figures and Exit Now, and the trades in its token
// as the stream reports them while the view is open. One opening keeps one list: the dashboard gives each
// position its own view.
export function ExpandedPositionView({
  position,
  onClose,
}: {
  position: PositionRecord;
  onClose: () => void;
}) {
  const { t, i18n } = useTranslation();
  const [trades, setTrades] = useState<TradeTick[]>([]);
  const [exiting, setExiting] = useState(false);
  const id = position.position_id;
  const key = String(id);

  useEffect(() => {
    return listenScoped(
      "trade-tick",
      (message) => setTrades((list) => withTrade(list, message.payload, key)),
      (failure) =>
        recordError(
          "trade",
          `Failed to listen for trade-tick: ${failureText(failure, { markPageErrors: true })}`,
          failure,
        ),
    );
  }, [key]);

  useEffect(() => {
    const onKeyDown = (event: KeyboardEvent) => {
      if (event.key === "Escape") onClose();
    };
    window.addEventListener("keydown", onKeyDown);
    return () => window.removeEventListener("keydown", onKeyDown);
  }, [onClose]);

  const exit = async () => {
    if (exiting) return;
    setExiting(true);
    try {
      await positionsApi.sellPercent(id, 100);
      onClose();
    } catch (failure) {
      const text = failureText(failure, { markPageErrors: true });
      recordError("trade", `Exit position ${id} failed: ${text}`, failure);
      showToast("error", `Exit failed: ${text}`);
    } finally {
      setExiting(false);
    }
  };

  const figures = positionFigures(position);
  const quote = figures.quote;
  const label = positionLabel(position);
  const tone = figures.gain ? RISING : FALLING;

  return createPortal(
    <div className="fixed inset-0 z-50 bg-black/50" data-expanded-view={key}>
      <div className="absolute inset-x-0 top-0 h-[52px]" data-drag-region="" />
      <div
        className="overlay-enter absolute inset-x-4 top-[52px] bottom-4 flex flex-col overflow-hidden rounded-xl text-white backdrop-blur-[40px] backdrop-saturate-150"
        style={{ background: PANEL }}
      >
        <div
          className="flex items-center gap-3 border-b px-5 py-2.5"
          style={{ borderColor: LINE }}
          data-no-drag=""
        >
          <TokenAvatar mint={position.mint} symbol={position.token_symbol || position.mint} size={28} />
          <span dir="auto" className="text-[14px] font-semibold text-white/90">
            {label}
          </span>
          <span dir="ltr" className="font-mono text-[11px]" style={{ color: MUTED }}>
            {shortAddress(position.mint, 6, 4)}
          </span>
          <PlatformBadge
            marketType={position.market_type}
            launchPlatform={position.launch_platform}
            size={20}
            iconSize={12}
            ring={1.5}
          />
          <button
            type="button"
            onClick={onClose}
            aria-label={t("positionDetail.close")}
            data-close-expanded=""
            className="ms-auto text-white/50 hover:text-white/80"
          >
            <CrossIcon size={16} />
          </button>
        </div>

        <div className="flex min-h-0 flex-1">
          <div className="min-w-0 flex-1">
            <PnlChart history={position.pnl_history} fillHeight quoteAsset={quote} />
          </div>
          <div className="w-[280px] shrink-0 overflow-y-auto border-s" style={{ borderColor: LINE }}>
            <div className="border-b p-4" style={{ borderColor: LINE }} data-profit-block="">
              <div className="text-[10px] font-semibold tracking-wider uppercase" style={{ color: MUTED }}>
                {t("chartOverlay.unrealizedPnl")}
              </div>
              <div className="text-[14px]" style={{ color: tone }} data-headline="">
                <span dir="ltr">
                  <span className="font-mono text-[24px] font-semibold">{profitLine(figures)}</span> {quote}
                </span>
              </div>
              <div className="font-mono text-[14px] opacity-70" style={{ color: tone }}>
                <span dir="ltr">{percentText(figures)}</span>
              </div>
            </div>
            <div
              className="grid grid-cols-2 gap-x-4 gap-y-3 border-b px-4 py-3"
              style={{ borderColor: LINE }}
            >
              <Figure
                name="entry"
                label={t("chartOverlay.entry")}
                value={quoteAmount(figures.entry, quote)}
              />
              <Figure
                name="current"
                label={t("chartOverlay.current")}
                value={quoteAmount(figures.current, quote)}
              />
              {position.token_price_quote !== undefined && (
                <Figure
                  name="price"
                  label={t("chartOverlay.price")}
                  value={`${formatQuoteCompact(position.token_price_quote, quote)} ${quote}`}
                />
              )}
              {position.market_cap_quote !== undefined && (
                <Figure
                  name="market-cap"
                  label={t("chartOverlay.mktCap")}
                  value={`${formatQuoteCompact(position.market_cap_quote, quote)} ${quote}`}
                />
              )}
              <Figure
                name="tokens"
                label={t("chartOverlay.tokens")}
                value={groupedNumber(position.tokens ?? 0, i18n.resolvedLanguage)}
              />
              {position.opened_at_ms !== undefined && (
                <Figure
                  name="opened"
                  label={t("chartOverlay.opened")}
                  value={formatAge(position.opened_at_ms, "elapsed")}
                />
              )}
            </div>
            <div className="px-4 py-3">
              <button
                type="button"
                disabled={exiting}
                onClick={() => void exit()}
                data-exit-now=""
                className="w-full rounded-lg py-2 text-[12px] font-semibold transition-colors disabled:opacity-40"
                style={{ color: FALLING, background: `${FALLING}20` }}
                onMouseEnter={(event) => (event.currentTarget.style.background = `${FALLING}35`)}
                onMouseLeave={(event) => (event.currentTarget.style.background = `${FALLING}20`)}
              >
                {exiting ? t("positionDetail.executing") : t("chartOverlay.exitNow")}
              </button>
            </div>
          </div>
        </div>

        <div className="flex h-[40%] shrink-0 flex-col border-t" style={{ borderColor: LINE }}>
          <div className="flex items-center border-b px-5 py-1.5" style={{ borderColor: LINE }}>
            <span className="text-[10px] font-semibold tracking-wider uppercase" style={{ color: MUTED }}>
              {t("chartOverlay.trades")}
            </span>
            <span
              className="ms-2 font-mono text-[10px] tabular-nums"
              style={{ color: `${MUTED}60` }}
              data-trade-count=""
            >
              {trades.length}
            </span>
            <button
              type="button"
              dir="ltr"
              data-chart-notice=""
              onClick={() => openOutside(CHART_LIBRARY_NOTICE.url)}
              className="ms-auto text-[9px] hover:underline"
              style={{ color: `${MUTED}80` }}
            >
              {CHART_LIBRARY_NOTICE.text}
            </button>
          </div>
          <div
            className={`${GRID} border-b px-5 py-1.5 text-[10px] font-semibold tracking-wider uppercase`}
            style={{ color: MUTED, borderColor: LINE }}
          >
            <span>{t("chartOverlay.time")}</span>
            <span>{t("chartOverlay.side")}</span>
            <span className="text-end">{t("chartOverlay.tokensCol")}</span>
            <span className="text-end">{t("chartOverlay.amountQuote", { quote })}</span>
            <span className="text-end">{t("chartOverlay.maker")}</span>
            <span className="text-end">{t("chartOverlay.tx")}</span>
          </div>
          <div className="min-h-0 flex-1 overflow-y-auto" data-trade-rows="">
            {trades.length === 0 ? (
              <div className="py-10 text-center text-[12px]" style={{ color: `${MUTED}80` }}>
                {t("chartOverlay.noTradesYet")}
              </div>
            ) : (
              trades.map((trade, index) => (
                <TradeRow
                  key={`${index}-${trade.tx_signature ?? ""}-${String(trade.time_ms)}`}
                  trade={trade}
                  index={index}
                  quote={quote}
                />
              ))
            )}
          </div>
        </div>
      </div>
    </div>,
    document.body,
  );
}
