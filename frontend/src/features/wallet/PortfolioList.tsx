import { useState } from "react";
import { useTranslation } from "../../i18n/react";
import { SOL_MINT } from "../../bridge/constants";
import {
  CoinsIcon,
  CrosshairIcon,
  RefreshIcon,
  ShieldIcon,
  ShieldOffIcon,
  SwapArrowsIcon,
} from "../../components/icons";
import { Card, CardContent } from "../../components/ui/Card";
import { Skeleton } from "../../components/ui/Skeleton";
import { cn } from "../../lib/cn";
import { fixed, formatTokenAmountCompact, formatUsdPrice } from "../../lib/display/format";
import { TokenAvatar } from "../../components/TokenAvatar";
import { totalValueUsd, type PortfolioToken } from "../../lib/portfolio";
import { EmptyState } from "./parts";

type Filter = "all" | "armed" | "wallet";

const FILTERS: { id: Filter; labelKey: string }[] = [
  { id: "all", labelKey: "portfolio.allTokens" },
  { id: "armed", labelKey: "portfolio.armedOnly" },
  { id: "wallet", labelKey: "portfolio.walletOnly" },
];

export function WalletTokenAvatar({ mint, symbol, size }: { mint: string; symbol: string; size: 28 | 32 }) {
  return <TokenAvatar mint={mint} symbol={symbol} size={size} className="rounded-full" />;
}

export function PortfolioTokenRow({
  token,
  onSwap,
}: {
  token: PortfolioToken;
  onSwap: (mint: string) => void;
}) {
  const { t } = useTranslation();
  const isSol = token.mint === SOL_MINT;
  const change = token.price_change_24h;
  return (
    <div
      className="flex h-[52px] items-center gap-3 px-3"
      data-token-row={token.mint}
      data-armed={token.is_armed}
    >
      <span className="relative shrink-0">
        {isSol ? (
          <img src="/solana.svg" alt="SOL" draggable={false} className="size-8 rounded-full" />
        ) : (
          <WalletTokenAvatar mint={token.mint} symbol={token.symbol} size={32} />
        )}
        {token.is_armed && (
          <span
            data-armed-mark=""
            className="absolute -end-0.5 -bottom-0.5 flex size-3 items-center justify-center rounded-full bg-[#007AFF] text-white dark:bg-[#0A84FF]"
          >
            <CrosshairIcon size={8} strokeWidth={3} />
          </span>
        )}
      </span>
      <span className="min-w-0 flex-1">
        <span className="flex items-center gap-1">
          <span dir="auto" className="truncate text-sm font-semibold">
            {token.symbol}
          </span>
          {!isSol &&
            (token.quindarex_supported ? (
              <span title={t("portfolio.supportedTooltip")} className="text-[#007AFF] dark:text-[#0A84FF]">
                <ShieldIcon size={12} />
              </span>
            ) : (
              <span title={t("portfolio.unsupportedTooltip")} className="text-foreground/30">
                <ShieldOffIcon size={12} />
              </span>
            ))}
        </span>
        <span className="block truncate text-xs text-muted-foreground">
          <bdi>{token.name}</bdi>
        </span>
      </span>
      <span className="shrink-0 text-end">
        <span className="block font-mono text-sm" data-amount="">
          <bdi>{formatTokenAmountCompact(token.amount, token.decimals)}</bdi>
        </span>
        <span className="block text-xs text-muted-foreground" data-value="">
          <bdi>{formatUsdPrice(token.value_usd)}</bdi>
        </span>
      </span>
      <span className="w-20 shrink-0 text-end">
        <span className="block text-xs">
          <bdi>{formatUsdPrice(token.price_usd)}</bdi>
        </span>
        {change !== null && (
          <span className={cn("block text-xs", change >= 0 ? "text-[#30D158]" : "text-[#FF453A]")}>
            <bdi>{`${change >= 0 ? "+" : ""}${fixed(change, 1)}%`}</bdi>
          </span>
        )}
      </span>
      <button
        type="button"
        data-no-drag=""
        data-swap-button=""
        title={t("walletOverview.swap")}
        aria-label={t("walletOverview.swap")}
        onClick={(event) => {
          event.stopPropagation();
          onSwap(token.mint);
        }}
        className="flex size-6 shrink-0 items-center justify-center rounded-md text-muted-foreground hover:bg-foreground/10 hover:text-foreground"
      >
        <SwapArrowsIcon size={13} />
      </button>
    </div>
  );
}

const usd = (value: number) =>
  value.toLocaleString("en-US", { minimumFractionDigits: 2, maximumFractionDigits: 2 });

export function PortfolioList({
  wallets,
  onSwap,
  portfolio,
  portfolioLoading,
  onRefreshPortfolio,
}: {
  wallets: string[];
  activeWallets: string[];
  onSwap: (mint: string) => void;
  portfolio: PortfolioToken[];
  portfolioLoading: boolean;
  onRefreshPortfolio: () => void;
}) {
  const { t } = useTranslation();
  const [filter, setFilter] = useState<Filter>("all");

  if (wallets.length === 0) {
    return (
      <EmptyState
        icon={<CoinsIcon size={28} />}
        title={t("walletOverview.noWalletsFound")}
        hint={t("walletOverview.addWalletToView")}
      />
    );
  }

  const waiting = portfolioLoading && portfolio.length === 0;
  const shown = portfolio.filter((row) => filter === "all" || (filter === "armed") === row.is_armed);

  let list;
  if (waiting) {
    list = Array.from({ length: 4 }, (_, i) => (
      <div key={i} className="flex h-[52px] items-center gap-3 px-3" data-placeholder-row="">
        <Skeleton className="size-8 rounded-full" />
        <span className="flex flex-1 flex-col gap-1.5">
          <Skeleton className="h-3 w-16" />
          <Skeleton className="h-2.5 w-24" />
        </span>
        <span className="flex flex-col items-end gap-1.5">
          <Skeleton className="h-3 w-14" />
          <Skeleton className="h-2.5 w-10" />
        </span>
      </div>
    ));
  } else if (portfolio.length === 0) {
    list = (
      <div className="flex flex-col items-center gap-2 py-8 text-center">
        <CoinsIcon size={28} className="text-muted-foreground" />
        <p className="text-sm font-semibold">{t("portfolio.noTokensFound")}</p>
        <p className="text-xs text-muted-foreground">{t("portfolio.addFundsToStart")}</p>
      </div>
    );
  } else if (shown.length === 0) {
    list = (
      <p className="py-6 text-center text-sm text-muted-foreground">{t("portfolio.noMatchingTokens")}</p>
    );
  } else {
    list = (
      <div className="divide-y divide-border">
        {shown.map((token) => (
          <PortfolioTokenRow key={token.mint} token={token} onSwap={onSwap} />
        ))}
      </div>
    );
  }

  return (
    <div className="flex flex-col gap-3" data-portfolio="">
      <Card>
        <CardContent className="flex items-center justify-between pt-5">
          <div>
            <p className="text-xs text-muted-foreground">{t("portfolio.totalValue")}</p>
            {waiting ? (
              <Skeleton className="mt-1 h-[30px] w-[120px]" />
            ) : (
              <p className="font-mono text-2xl font-semibold" dir="ltr" data-total-value="">
                ${usd(totalValueUsd(portfolio))}
              </p>
            )}
          </div>
          <button
            type="button"
            data-no-drag=""
            data-refresh-portfolio=""
            aria-label={t("walletOverview.refresh")}
            disabled={portfolioLoading}
            onClick={onRefreshPortfolio}
            className="rounded-md p-2 text-muted-foreground hover:bg-foreground/10 disabled:opacity-50"
          >
            <RefreshIcon size={16} className={portfolioLoading ? "animate-spin" : undefined} />
          </button>
        </CardContent>
      </Card>
      <div role="radiogroup" className="flex gap-1 self-start rounded-lg bg-foreground/5 p-0.5">
        {FILTERS.map(({ id, labelKey }) => (
          <button
            key={id}
            type="button"
            role="radio"
            data-no-drag=""
            data-filter={id}
            aria-checked={filter === id}
            onClick={() => setFilter(id)}
            className={cn(
              "rounded-md px-3 py-1 text-xs",
              filter === id ? "bg-card font-semibold shadow-sm" : "text-muted-foreground",
            )}
          >
            {t(labelKey)}
          </button>
        ))}
      </div>
      <Card className="overflow-hidden">{list}</Card>
    </div>
  );
}
