import { memo } from "react";
import { useTranslation } from "../../i18n/react";
import {
  ColumnChartIcon,
  GearIcon,
  ListLayoutIcon,
  PeopleIcon,
  PulseIcon,
  SlidersIcon,
  WalletIcon,
  type IconProps,
} from "../../components/icons";
import { cn } from "../../lib/cn";
import { formatPortfolioFigure, portfolioValue } from "../../lib/currency";
import type { Balances, DashboardView } from "./session";
import { SIDEBAR_VIEWS } from "./session";
import { useDisplayCurrency } from "./useDisplayCurrency";

const VIEW_ENTRIES: Record<
  DashboardView,
  { labelKey: string; Icon: (props: IconProps) => React.JSX.Element }
> = {
  active: { labelKey: "sidebar.active", Icon: ListLayoutIcon },
  activity: { labelKey: "sidebar.activity", Icon: PulseIcon },
  analytics: { labelKey: "sidebar.analytics", Icon: ColumnChartIcon },
  "exit-strategy": { labelKey: "sidebar.exitStrategy", Icon: SlidersIcon },
  mirror: { labelKey: "sidebar.mirror", Icon: PeopleIcon },
  wallet: { labelKey: "sidebar.wallet", Icon: WalletIcon },
  settings: { labelKey: "sidebar.settings", Icon: GearIcon },
};

export function viewLabelKey(view: DashboardView): string {
  return VIEW_ENTRIES[view].labelKey;
}

const solAmount = new Intl.NumberFormat("en-US", { minimumFractionDigits: 2, maximumFractionDigits: 4 });
const usd1Amount = new Intl.NumberFormat("en-US", { minimumFractionDigits: 2, maximumFractionDigits: 2 });

function BalanceBlock({ balances, iconOnly }: { balances: Balances; iconOnly: boolean }) {
  const { t } = useTranslation();
  const { code, showUsd1, price } = useDisplayCurrency();
  return (
    <div
      data-drag-region=""
      data-balance-block=""
      aria-hidden={iconOnly}
      className={cn(
        "overflow-hidden px-2.5 transition-[max-height,opacity] duration-200 ease-out",
        iconOnly ? "max-h-0 opacity-0" : "max-h-[200px] opacity-100",
      )}
    >
      {price ? (
        <div className="text-start text-[20px] font-semibold tabular-nums">
          <span dir="ltr" data-portfolio-figure="">
            {formatPortfolioFigure(code, portfolioValue(balances.sol_lamports, balances.usd1_units, price))}
          </span>
        </div>
      ) : (
        <div
          className="my-0.5 h-6 w-[100px] animate-pulse rounded-md bg-foreground/10"
          data-figure-placeholder=""
        />
      )}
      <div dir="auto" className="text-[11px] text-muted-foreground">
        {t("sidebar.portfolioBalance")}
      </div>
      <div className="mt-2 flex h-7 items-center gap-2 text-[12px]" data-balance-row="SOL">
        <img src="/solana.svg" alt="" draggable={false} className="size-4" />
        <span dir="ltr" className="font-medium">
          SOL
        </span>
        <span dir="ltr" className="ms-auto tabular-nums text-muted-foreground">
          {solAmount.format(balances.sol_lamports / 1e9)}
        </span>
      </div>
      {showUsd1 && (
        <div className="flex h-7 items-center gap-2 text-[12px]" data-balance-row="USD1">
          <img src="/usd1.svg" alt="" draggable={false} className="size-4" />
          <span dir="ltr" className="font-medium">
            USD1
          </span>
          <span dir="ltr" className="ms-auto tabular-nums text-muted-foreground">
            {usd1Amount.format(balances.usd1_units / 1e6)}
          </span>
        </div>
      )}
      <div className="mt-2 mb-2 h-px bg-foreground/10" />
    </div>
  );
}

// Drawn again only when its own figures change, not with every live update of the content beside it.
export const DashboardSidebar = memo(function DashboardSidebar({
  activeView,
  onNavigate,
  balances,
  iconOnly,
}: {
  activeView: DashboardView;
  onNavigate: (view: DashboardView) => void;
  balances: Balances;
  iconOnly: boolean;
}) {
  const { t } = useTranslation();
  return (
    <div className="flex h-full min-h-0 flex-col" data-sidebar-form={iconOnly ? "icon" : "full"}>
      <div className="h-[46px] shrink-0" data-drag-region="" />
      <div className="flex shrink-0 justify-center px-2.5 pt-0.5 pb-2.5" data-drag-region="">
        {iconOnly ? (
          <img src="/icon.png" alt="Quindarex" draggable={false} className="size-8 rounded-lg" />
        ) : (
          <picture>
            <source srcSet="/logo-dark.png" media="(prefers-color-scheme: dark)" />
            <img src="/logo-light.png" alt="Quindarex" draggable={false} className="h-8 w-auto" />
          </picture>
        )}
      </div>
      <BalanceBlock balances={balances} iconOnly={iconOnly} />
      <nav className="flex min-h-0 flex-1 flex-col gap-px overflow-y-auto px-2" data-drag-region="">
        {SIDEBAR_VIEWS.map((view) => {
          const { labelKey, Icon } = VIEW_ENTRIES[view];
          const active = view === activeView;
          return (
            <button
              key={view}
              type="button"
              data-no-drag=""
              data-view={view}
              aria-current={active ? "page" : undefined}
              aria-label={iconOnly ? t(labelKey) : undefined}
              title={iconOnly ? t(labelKey) : undefined}
              onClick={() => onNavigate(view)}
              className={cn(
                "flex h-8 shrink-0 cursor-default items-center rounded-[6px] text-[13px] select-none",
                iconOnly ? "w-9 justify-center self-center" : "w-full gap-[7px] px-2.5",
                active
                  ? "bg-black/6 font-semibold text-[#007AFF] dark:bg-white/12 dark:text-[#0A84FF]"
                  : "font-normal hover:bg-foreground/5 active:bg-foreground/10",
              )}
            >
              <Icon size={18} strokeWidth={active ? 2.2 : 1.8} />
              {!iconOnly && (
                <span dir="auto" className="truncate">
                  {t(labelKey)}
                </span>
              )}
            </button>
          );
        })}
      </nav>
    </div>
  );
});
