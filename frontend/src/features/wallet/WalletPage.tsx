import { useCallback, useEffect, useState, type ComponentType } from "react";
import { useTranslation } from "../../i18n/react";
import {
  ArrowUpRightIcon,
  EyeIcon,
  QrSymbolIcon,
  SlidersIcon,
  SwapArrowsIcon,
  type IconProps,
} from "../../components/icons";
import { Skeleton } from "../../components/ui/Skeleton";
import { FrontendBus } from "../../lib/bus";
import { cn } from "../../lib/cn";
import { recordError } from "../../lib/errorLog";
import type { PortfolioToken } from "../../lib/portfolio";
import { showToast } from "../../lib/toast";
import { failureText, walletApi, type Config } from "./api";
import { PortfolioList } from "./PortfolioList";
import { ReceivePanel } from "./ReceivePanel";
import { selectionDiffers, toggleWallet } from "./selection";
import { SendForm } from "./SendForm";
import { SwapForm } from "./SwapForm";
import { WalletManager } from "./WalletManager";

export const WALLET_TABS: { id: WalletTab; labelKey: string; icon: ComponentType<IconProps> }[] = [
  { id: "overview", labelKey: "walletPage.overview", icon: EyeIcon },
  { id: "send", labelKey: "walletPage.send", icon: ArrowUpRightIcon },
  { id: "receive", labelKey: "walletPage.receive", icon: QrSymbolIcon },
  { id: "swap", labelKey: "walletPage.swap", icon: SwapArrowsIcon },
  { id: "manage", labelKey: "walletPage.manage", icon: SlidersIcon },
];

export type WalletTab = "overview" | "send" | "receive" | "swap" | "manage";

export const DEFAULT_SLIPPAGE_BPS = 4000;

const loadPage = (): Promise<[string[], Config]> =>
  Promise.all([walletApi.listWallets(), walletApi.getConfig()]);

function LoadingSkeleton() {
  return (
    <div className="flex flex-col gap-3" data-wallet-loading="">
      <Skeleton className="h-5 w-32" />
      <Skeleton className="h-[34px] w-full" />
      <Skeleton className="h-[72px] w-full rounded-xl" />
      <Skeleton className="h-[52px] w-full rounded-xl" />
      <Skeleton className="h-[52px] w-full rounded-xl" />
    </div>
  );
}

export function WalletPage({
  portfolio,
  portfolioLoading,
  onRefreshPortfolio,
}: {
  portfolio: PortfolioToken[];
  portfolioLoading: boolean;
  onRefreshPortfolio: () => void;
}) {
  const { t } = useTranslation();
  const [tab, setTab] = useState<WalletTab>("overview");
  const [initialInputMint, setInitialInputMint] = useState<string | undefined>(undefined);
  const [wallets, setWallets] = useState<string[]>([]);
  const [config, setConfig] = useState<Config | null>(null);
  const [draftActive, setDraftActive] = useState<string[]>([]);
  const [loading, setLoading] = useState(true);

  const apply = useCallback(([listed, settings]: [string[], Config]) => {
    setWallets(Array.isArray(listed) ? listed : []);
    setConfig(settings);
    setDraftActive([...(settings?.wallet_pubkeys ?? [])]);
    setLoading(false);
  }, []);
  const reload = useCallback(() => loadPage().then(apply), [apply]);

  // A failure leaves the skeleton; choosing the view again retries.
  useEffect(() => {
    loadPage().then(apply, (failure) =>
      recordError("wallet", `Failed to load wallets: ${failureText(failure)}`, failure),
    );
  }, [apply]);

  const activeWallets = config?.wallet_pubkeys ?? [];

  const saveSelection = async () => {
    const pending = draftActive;
    try {
      await walletApi.updateActiveWallets(pending);
      setConfig((current) => (current ? { ...current, wallet_pubkeys: pending } : current));
      FrontendBus.publish("wallet-changed", { pubkeys: pending });
    } catch (failure) {
      // The switches go back to what the settings hold, so the screen never shows a selection not saved.
      const text = failureText(failure);
      recordError("wallet", `Save wallet selection failed: ${text}`, failure);
      showToast("error", `Failed to save wallet selection: ${text}`);
      try {
        const saved = await walletApi.getConfig();
        setConfig(saved);
        setDraftActive([...(saved?.wallet_pubkeys ?? [])]);
      } catch {
        setDraftActive([...activeWallets]);
      }
    }
  };

  if (loading) return <LoadingSkeleton />;

  let content;
  switch (tab) {
    case "overview":
      content = (
        <PortfolioList
          wallets={wallets}
          activeWallets={activeWallets}
          portfolio={portfolio}
          portfolioLoading={portfolioLoading}
          onRefreshPortfolio={onRefreshPortfolio}
          onSwap={(mint) => {
            setInitialInputMint(mint);
            setTab("swap");
          }}
        />
      );
      break;
    case "send":
      content = <SendForm wallets={wallets} activeWallets={activeWallets} />;
      break;
    case "receive":
      content = <ReceivePanel wallets={wallets} activeWallets={activeWallets} />;
      break;
    case "swap":
      content = (
        <SwapForm
          wallets={wallets}
          activeWallets={activeWallets}
          initialInputMint={initialInputMint}
          slippageBps={config?.slippage_bps ?? DEFAULT_SLIPPAGE_BPS}
        />
      );
      break;
    case "manage":
      content = (
        <WalletManager
          wallets={wallets}
          config={config}
          draftActive={draftActive}
          onToggle={(pubkey) => setDraftActive((pending) => toggleWallet(pending, pubkey))}
          onSaveSelection={() => void saveSelection()}
          onDiscardSelection={() => setDraftActive([...activeWallets])}
          hasDraftChanges={selectionDiffers(config?.wallet_pubkeys ?? null, draftActive)}
          onRefresh={reload}
        />
      );
      break;
  }

  return (
    <div
      className="mx-auto flex w-full max-w-xl flex-col gap-3 overflow-y-auto px-4 py-4"
      data-wallet-page=""
    >
      <h2 className="text-lg font-semibold">{t("walletPage.wallet")}</h2>
      <div role="tablist" className="flex gap-1 rounded-lg bg-foreground/5 p-0.5">
        {WALLET_TABS.map(({ id, labelKey, icon: Icon }) => (
          <button
            key={id}
            type="button"
            role="tab"
            data-no-drag=""
            data-tab={id}
            aria-selected={tab === id}
            onClick={() => setTab(id)}
            className={cn(
              "flex h-[30px] flex-1 items-center justify-center gap-1.5 rounded-md text-xs transition-colors",
              tab === id ? "bg-card font-semibold shadow-sm" : "text-muted-foreground hover:text-foreground",
            )}
          >
            <Icon size={14} className={tab === id ? "text-[#007AFF] dark:text-[#0A84FF]" : undefined} />
            {t(labelKey)}
          </button>
        ))}
      </div>
      <div key={tab} className="step-enter" role="tabpanel" data-tab-panel={tab}>
        {content}
      </div>
    </div>
  );
}
