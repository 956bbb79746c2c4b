import { ActivityLogView } from "../features/activity/ActivityLogView";
import { AnalyticsPage } from "../features/analytics/AnalyticsPage";
import type { DashboardViews } from "../features/dashboard/Dashboard";
import { MirrorView } from "../features/mirror/MirrorView";
import { SettingsPage } from "../features/settings/SettingsPage";
import { WalletPage } from "../features/wallet/WalletPage";

// The views the dashboard shows by sidebar entry, each handed what it needs of the dashboard's live state; the
// others show the interim view.
export const DASHBOARD_VIEWS: DashboardViews = {
  activity: ({ activityEntries }) => <ActivityLogView entries={activityEntries} />,
  analytics: () => <AnalyticsPage />,
  mirror: ({ positions, isConnected }) => <MirrorView positions={positions} isConnected={isConnected} />,
  settings: (context) => <SettingsPage {...context} />,
  wallet: (context) => <WalletPage {...context} />,
};
