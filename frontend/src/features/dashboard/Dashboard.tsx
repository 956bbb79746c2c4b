import { useCallback, useEffect, useMemo, useState, useSyncExternalStore, type ReactNode } from "react";
import { useTranslation } from "../../i18n/react";
import { PositionList } from "../../components/positions/PositionList";
import type { ActivityLogEntry } from "../../lib/activity";
import type { PortfolioToken } from "../../lib/portfolio";
import type { PositionRecord } from "../../lib/positions";
import { ActivityStore } from "./activityStore";
import { ActiveSplit } from "./ActiveSplit";
import { ErrorBanner, IdleBanner } from "./Banners";
import { DashboardLayout } from "./DashboardLayout";
import { viewLabelKey } from "./DashboardSidebar";
import { InterimView } from "./InterimView";
import { PortfolioLoader } from "./portfolioLoader";
import type { PositionStore } from "./positionStore";
import { DashboardSession, type DashboardView } from "./session";
import { UpdateDialog } from "./UpdateDialog";
import type { PositionViews, SearchViews } from "./views";

// What the dashboard hands a view the shell gives it for a sidebar entry: the live state it owns.
export interface ViewContext {
  onLock: () => void;
  isConnected: boolean;
  isPaused: boolean;
  onTogglePause: () => void;
  portfolio: PortfolioToken[];
  portfolioLoading: boolean;
  onRefreshPortfolio: () => void;
  activityEntries: ActivityLogEntry[];
  positions: PositionRecord[];
}

// The shell's views by sidebar entry; an entry without one shows its stand-in.
export type DashboardViews = Partial<Record<DashboardView, (context: ViewContext) => ReactNode>>;

// The distinct mints of the positions; the same set while a change (such as a profit update) leaves them as
// they were, so that the portfolio loader hears only of real changes.
function useTrackedMints(positions: PositionStore): ReadonlySet<string> {
  const mints = useMemo(
    () => Array.from(new Set(Array.from(positions.values(), (position) => position.mint))).join("\n"),
    [positions],
  );
  return useMemo(() => new Set(mints === "" ? [] : mints.split("\n")), [mints]);
}

// Cmd shortcuts answer to Ctrl as well, the modifier Linux keyboards use for them.
function withCommand(event: KeyboardEvent): boolean {
  return event.metaKey || event.ctrlKey;
}

export function Dashboard({
  onLock,
  views = {},
  positionViews = {},
  searchViews = {},
}: {
  onLock: () => void;
  views?: DashboardViews;
  positionViews?: PositionViews;
  searchViews?: SearchViews;
}) {
  const { t } = useTranslation();
  const [session] = useState(() => new DashboardSession(onLock));
  const state = useSyncExternalStore(session.subscribe, session.getState);
  const [loader] = useState(() => new PortfolioLoader());
  const holdings = useSyncExternalStore(loader.subscribe, loader.getState);
  const [activity] = useState(() => new ActivityStore());
  const activityEntries = useSyncExternalStore(activity.subscribe, activity.getEntries);

  useEffect(() => session.open(), [session]);
  useEffect(() => loader.start(), [loader]);
  useEffect(() => activity.open(), [activity]);

  const trackedMints = useTrackedMints(state.positions);
  useEffect(() => {
    loader.setInputs({ pubkey: state.walletPubkey, isConnected: state.isConnected, trackedMints });
  }, [loader, state.walletPubkey, state.isConnected, trackedMints]);

  useEffect(() => {
    const onKeyDown = (event: KeyboardEvent) => {
      if (event.key === "Escape") {
        session.escape();
        return;
      }
      if (!withCommand(event)) return;
      if (event.key === "l") {
        event.preventDefault();
        // A refused lock keeps the dashboard; the shell's record of unhandled failures takes it.
        void session.lock();
      } else if (event.key === ",") {
        event.preventDefault();
        session.setView("settings");
      } else if (event.key === "r") {
        event.preventDefault();
        void session.connect();
      }
    };
    document.addEventListener("keydown", onKeyDown);
    return () => document.removeEventListener("keydown", onKeyDown);
  }, [session]);

  const positions = useMemo(() => Array.from(state.positions.values()), [state.positions]);
  const selected = state.selectedId !== null ? state.positions.get(state.selectedId) : undefined;
  // Kept from one redraw to the next, so that the position's detail redraws only when its own figures change.
  const expandDetail = useCallback(() => session.setExpanded(true), [session]);
  const closeDetail = useCallback(() => session.select(null), [session]);

  let content;
  if (state.selectedCoin !== null) {
    content = searchViews.coinCard ? (
      searchViews.coinCard({
        coin: state.selectedCoin,
        portfolio: holdings.portfolio,
        onBack: () => session.selectCoin(null),
        onSell: session.sellCoin,
      })
    ) : (
      <InterimView name={state.selectedCoin.symbol} onClose={() => session.selectCoin(null)} />
    );
  } else if (state.searchQuery.trim() !== "") {
    content = searchViews.results ? (
      searchViews.results({
        results: state.searchResults,
        searching: state.searching,
        query: state.searchQuery,
        onSelect: session.selectCoin,
      })
    ) : (
      <InterimView name={t("interim.searchResults")} />
    );
  } else if (state.activeView === "active") {
    content = (
      <ActiveSplit
        list={
          <PositionList
            positions={positions}
            selectedId={state.selectedId}
            onSelect={session.select}
            isConnected={state.isConnected}
          />
        }
        detail={
          !selected ? null : positionViews.detail ? (
            positionViews.detail({
              position: selected,
              onExpand: expandDetail,
              onClose: closeDetail,
            })
          ) : (
            <InterimView name={t("interim.positionDetail")} onClose={() => session.select(null)} />
          )
        }
      />
    );
  } else {
    const view = views[state.activeView];
    content = view ? (
      view({
        onLock,
        isConnected: state.isConnected,
        isPaused: state.isPaused,
        onTogglePause: () => void session.togglePause(),
        portfolio: holdings.portfolio,
        portfolioLoading: holdings.loading,
        onRefreshPortfolio: () => void loader.refresh(),
        activityEntries,
        positions,
      })
    ) : (
      <InterimView name={t(viewLabelKey(state.activeView))} />
    );
  }

  return (
    <div
      data-screen="dashboard"
      data-connected={state.isConnected ? "true" : "false"}
      data-paused={state.isPaused ? "true" : "false"}
      data-active-view={state.activeView}
    >
      <DashboardLayout
        activeView={state.activeView}
        onNavigate={session.navigate}
        balances={state.balances}
        searchQuery={state.searchQuery}
        onSearchChange={session.setSearchQuery}
        searching={state.searching}
      >
        {state.idleDisconnected && (
          <IdleBanner onReconnect={() => void session.connect()} onDismiss={session.dismissIdleDisconnect} />
        )}
        {state.error !== null && <ErrorBanner error={state.error} onDismiss={session.dismissError} />}
        <div className="flex min-h-0 flex-1 flex-col">{content}</div>
      </DashboardLayout>
      {state.expanded &&
        selected &&
        positionViews.expanded?.({ position: selected, onClose: () => session.setExpanded(false) })}
      <UpdateDialog />
    </div>
  );
}
