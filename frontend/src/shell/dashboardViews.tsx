import { ActivityLogView } from "../features/activity/ActivityLogView";
import { AnalyticsPage } from "../features/analytics/AnalyticsPage";
import type { DashboardViews } from "../features/dashboard/Dashboard";
import type { PositionViews, SearchViews } from "../features/dashboard/views";
import { ExitStrategyPage } from "../features/exit-strategy/ExitStrategyPage";
import { MirrorView } from "../features/mirror/MirrorView";
import { ExpandedPositionView } from "../features/positions/ExpandedPositionView";
import type { PositionStrategyOverrides } from "../features/positions/overrides";
import { PositionDetail } from "../features/positions/PositionDetail";
import { CoinCard } from "../features/search/CoinCard";
import { SearchResults } from "../features/search/SearchResults";
import { SettingsPage } from "../features/settings/SettingsPage";
import { WalletPage } from "../features/wallet/WalletPage";
import { formatAge } from "../lib/display/format";
import { positionKey } from "../lib/positions";

// The views the dashboard shows by sidebar entry, each handed what it needs of the dashboard's live state; the
// others show the interim view.
export const DASHBOARD_VIEWS: DashboardViews = {
  activity: ({ activityEntries }) => <ActivityLogView entries={activityEntries} />,
  analytics: () => <AnalyticsPage />,
  "exit-strategy": () => <ExitStrategyPage />,
  mirror: ({ positions, isConnected }) => <MirrorView positions={positions} isConnected={isConnected} />,
  settings: (context) => <SettingsPage {...context} />,
  wallet: (context) => <WalletPage {...context} />,
};

// The per-position strategies come from the shell, which keeps them for the page: they must outlive a lock and a
// new unlock.
export function createPositionViews(overrides: PositionStrategyOverrides): PositionViews {
  return {
    detail: ({ position, onExpand, onClose }) => (
      <PositionDetail
        position={position}
        overrides={overrides}
        onExpand={onExpand}
        onClose={onClose}
        age={formatAge(position.opened_at_ms, "detail")}
      />
    ),
    expanded: ({ position, onClose }) => (
      <ExpandedPositionView key={positionKey(position.position_id)} position={position} onClose={onClose} />
    ),
  };
}

// The token search's results and the coin card of the token chosen from them; a card starts afresh per token.
export const SEARCH_VIEWS: SearchViews = {
  results: (props) => <SearchResults {...props} />,
  coinCard: (props) => <CoinCard key={props.coin.mint} {...props} />,
};
