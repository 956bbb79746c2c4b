import { useEffect, useState } from "react";
import { useTranslation } from "../../i18n/react";
import type { AppConfig, TokenPrice, TokenSearchResult } from "../../bridge/contract";
import { CopyAddressRow } from "../../components/CopyAddress";
import { ChevronRightIcon, ColumnChartIcon, ExternalLinkIcon, SwapArrowsIcon } from "../../components/icons";
import { StatTile } from "../../components/StatTile";
import { TokenAvatar } from "../../components/TokenAvatar";
import { dexLabel, formatUsdCompact, formatUsdPrice, riskyDexIds } from "../../lib/display/format";
import { DEXSCREENER_ORIGIN } from "../../lib/env";
import { openInBrowser } from "../../lib/opener";
import type { PortfolioToken } from "../../lib/portfolio";
import { coinApi, failureText, lookUpDecimals } from "./api";
import { HeldBalance, Notice } from "./CoinCardParts";
import { CoinLinks } from "./CoinLinks";
import { CoinSwapDialog } from "./CoinSwapDialog";
import { changeColour, formatDayChange } from "./format";
import { CartIcon, DollarIcon, DropletsIcon, LayersIcon, TrendDownIcon, TrendUpIcon } from "./icons";
import { SupportedMark } from "./parts";
import { buySlippageBps, QuickBuyPanel, QuickBuyRow, type BuyResult } from "./QuickBuy";

export function dexScreenerUrl(mint: string): string {
  return `${DEXSCREENER_ORIGIN}/solana/${encodeURIComponent(mint)}`;
}

export const isRiskyDex = (dexId: string | null | undefined): boolean =>
  typeof dexId === "string" && riskyDexIds.includes(dexId);

// The page of one token from the search: its figures and links, whether its market is followed, the user's
// holding, and a buy with SOL at once or through a quoted swap.
export function CoinCard({
  coin,
  portfolio,
  onBack,
  onSell,
}: {
  coin: TokenSearchResult;
  portfolio: PortfolioToken[];
  onBack: () => void;
  onSell: (mint: string) => void;
}) {
  const { t } = useTranslation();
  const [config, setConfig] = useState<AppConfig | null>(null);
  const [priced, setPriced] = useState<{ mint: string; record: TokenPrice } | null>(null);
  const [executing, setExecuting] = useState(false);
  const [result, setResult] = useState<BuyResult | null>(null);
  const [panelOpen, setPanelOpen] = useState(false);
  const [customValue, setCustomValue] = useState("");
  const [swapOpen, setSwapOpen] = useState(false);
  const [lookedUp, setLookedUp] = useState<{ mint: string; decimals: number | null } | null>(null);
  const mint = coin.mint;
  const held = portfolio.find((token) => token.mint === mint);
  const supported = coin.quindarex_supported === true;
  const risky = isRiskyDex(coin.dex_id);

  useEffect(() => {
    let live = true;
    coinApi.getConfig().then(
      (answer) => {
        if (live && answer) setConfig(answer);
      },
      () => {},
    );
    return () => {
      live = false;
    };
  }, []);

  useEffect(() => {
    let live = true;
    coinApi.prices(mint).then(
      (answer) => {
        if (live && Array.isArray(answer) && answer[0]) setPriced({ mint, record: answer[0] });
      },
      () => {},
    );
    return () => {
      live = false;
    };
  }, [mint]);

  // The swap shows what it receives in the token's own decimals: the holding's, else those the token lists
  // name, looked up once the dialog first opens.
  const needDecimals = swapOpen && !held && lookedUp?.mint !== mint;
  useEffect(() => {
    if (!needDecimals) return;
    let live = true;
    void lookUpDecimals(mint).then((decimals) => {
      if (live) setLookedUp({ mint, decimals });
    });
    return () => {
      live = false;
    };
  }, [needDecimals, mint]);
  const decimals = held ? held.decimals : lookedUp?.mint === mint ? lookedUp.decimals : null;

  const onBuy = async (amount: number) => {
    if (executing) return;
    setExecuting(true);
    setResult(null);
    try {
      const answer = await coinApi.quickBuy(mint, amount, buySlippageBps(config));
      setResult({ type: "success", message: answer.signature });
    } catch (failure) {
      setResult({ type: "error", message: failureText(failure) });
    } finally {
      setExecuting(false);
    }
  };

  // The price record of another mint is never shown for this one.
  const price = priced?.mint === mint ? priced.record : null;
  const pairAddress = price?.pair_address ?? null;
  const fdv = typeof price?.fdv === "number" ? price.fdv : null;
  const change = typeof coin.price_change_24h === "number" ? coin.price_change_24h : null;
  const market = dexLabel(coin.dex_id);
  const url = dexScreenerUrl(mint);

  return (
    <div
      className="flex min-h-0 flex-1 flex-col overflow-y-auto px-5 py-4"
      data-coin-card={mint}
      data-supported={supported ? "true" : "false"}
    >
      <button
        type="button"
        data-no-drag=""
        data-coin-back=""
        onClick={onBack}
        className="mb-3 flex items-center gap-1 self-start rounded-md px-1.5 py-1 text-[12px] text-muted-foreground hover:bg-foreground/5 hover:text-foreground"
      >
        <ChevronRightIcon size={14} className="rotate-180 rtl:rotate-0" />
        {t("coinCard.back")}
      </button>
      <div className="flex gap-5">
        <div className="flex w-full max-w-[448px] min-w-0 flex-col gap-4">
          <div className="flex flex-col gap-2">
            <div className="flex items-center gap-3">
              <TokenAvatar mint={mint} symbol={coin.symbol} size={56} />
              <div className="flex min-w-0 flex-col">
                <span className="flex items-center gap-1.5">
                  <span dir="auto" data-coin-symbol="" className="truncate text-[20px] font-semibold">
                    {coin.symbol}
                  </span>
                  <SupportedMark supported={supported} size={14} />
                </span>
                <span dir="auto" data-coin-name="" className="truncate text-[13px] text-muted-foreground">
                  {coin.name}
                </span>
              </div>
            </div>
            <div className="flex items-center gap-2">
              <span dir="ltr" data-coin-price="" className="text-[28px] font-semibold tabular-nums">
                {formatUsdPrice(coin.price_usd)}
              </span>
              {change !== null && (
                <span
                  dir="ltr"
                  data-coin-change=""
                  className="inline-flex items-center gap-1 rounded-full px-2 py-0.5 text-[12px] font-semibold"
                  style={{ color: changeColour(change), backgroundColor: `${changeColour(change)}1A` }}
                >
                  {change >= 0 ? <TrendUpIcon size={12} /> : <TrendDownIcon size={12} />}
                  {formatDayChange(change)}
                </span>
              )}
            </div>
          </div>
          <CoinLinks website={coin.website ?? null} socials={coin.socials ?? []} dexId={coin.dex_id} />
          {supported ? (
            <QuickBuyRow
              mint={mint}
              config={config}
              executing={executing}
              result={result}
              onBuy={(amount) => void onBuy(amount)}
              ownedToken={held}
              onSell={() => onSell(mint)}
            />
          ) : (
            <div className="flex gap-2">
              <button
                type="button"
                data-no-drag=""
                data-coin-buy=""
                aria-expanded={panelOpen}
                onClick={() => {
                  setPanelOpen(!panelOpen);
                  setResult(null);
                  setCustomValue("");
                }}
                className="flex h-9 flex-1 items-center justify-center gap-1.5 rounded-lg bg-[#0A84FF] text-[13px] font-semibold text-white hover:bg-[#0A84FF]/90"
              >
                <CartIcon size={14} />
                {t("coinCard.buy")}
              </button>
              <button
                type="button"
                data-no-drag=""
                data-coin-swap=""
                onClick={() => setSwapOpen(true)}
                className="flex h-9 flex-1 items-center justify-center gap-1.5 rounded-lg bg-foreground/10 text-[13px] font-semibold hover:bg-foreground/15"
              >
                <SwapArrowsIcon size={14} />
                {t("coinCard.swap")}
              </button>
            </div>
          )}
          {!supported && panelOpen && (
            <QuickBuyPanel
              mint={mint}
              config={config}
              executing={executing}
              result={result}
              customValue={customValue}
              onCustomValueChange={setCustomValue}
              onBuy={(amount) => void onBuy(amount)}
            />
          )}
          {risky && (
            <Notice
              tone="risky"
              title={t("coinCard.riskyDexTitle")}
              text={t("coinCard.riskyDexDescription", { dex: market })}
            />
          )}
          {!supported && !risky && (
            <Notice
              tone="unsupported"
              title={t("coinCard.unsupportedTitle")}
              text={t("coinCard.unsupportedDescription", { dex: market })}
            />
          )}
          {held && <HeldBalance held={held} />}
          <div className="flex flex-col gap-0.5">
            <CopyAddressRow label={t("coinCard.mint")} address={mint} />
            {pairAddress && <CopyAddressRow label={t("coinCard.pair")} address={pairAddress} />}
          </div>
          <div className="grid grid-cols-2 gap-2" data-stat-tiles="">
            <StatTile
              label={t("coinCard.marketCap")}
              value={formatUsdCompact(coin.market_cap)}
              icon={<DollarIcon size={10} />}
            />
            <StatTile
              label={t("coinCard.volume24h")}
              value={formatUsdCompact(coin.volume_24h)}
              icon={<ColumnChartIcon size={10} />}
            />
            <StatTile
              label={t("coinCard.liquidity")}
              value={formatUsdCompact(coin.liquidity_usd)}
              icon={<DropletsIcon size={10} />}
            />
            <StatTile label={t("coinCard.dex")} value={market} icon={<SwapArrowsIcon size={10} />} />
            {fdv !== null && (
              <StatTile
                label={t("coinCard.fdv")}
                value={formatUsdCompact(fdv)}
                icon={<LayersIcon size={10} />}
              />
            )}
          </div>
          <a
            href={url}
            target="_blank"
            rel="noopener noreferrer"
            data-no-drag=""
            data-dexscreener-link=""
            onClick={(event) => {
              event.preventDefault();
              openInBrowser(url);
            }}
            className="flex h-9 w-full items-center justify-center gap-1.5 rounded-lg bg-foreground/5 text-[12px] font-semibold hover:bg-foreground/10"
          >
            {t("coinCard.viewOnDexScreener")}
            <ExternalLinkIcon size={12} />
          </a>
        </div>
        <div
          data-chart-placeholder=""
          className="flex h-[400px] min-w-[300px] flex-1 flex-col items-center justify-center gap-2 rounded-s-xl border border-e-0 border-border text-center"
        >
          <ColumnChartIcon size={28} className="text-foreground/20" />
          <p dir="auto" className="text-[13px] font-semibold">
            {t("coinCard.chartComingSoon", "Charts coming soon")}
          </p>
          <p dir="auto" className="max-w-[220px] text-[11px] text-muted-foreground">
            {t("coinCard.chartComingSoonDescription", "Live charts and trade history are on the way.")}
          </p>
        </div>
      </div>
      {swapOpen && (
        <CoinSwapDialog
          mint={mint}
          symbol={coin.symbol}
          decimals={decimals}
          onClose={() => setSwapOpen(false)}
        />
      )}
    </div>
  );
}
