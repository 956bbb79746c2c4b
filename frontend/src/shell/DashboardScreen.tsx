import { useState } from "react";
import { Dashboard } from "../features/dashboard/Dashboard";
import type { PositionStrategyOverrides } from "../features/positions/overrides";
import { createPositionViews, DASHBOARD_VIEWS, SEARCH_VIEWS } from "./dashboardViews";
import { WhatsNewDialog } from "./WhatsNewDialog";

// The dashboard with every view it opens, and the release notes beside it: a chunk of its own, which the
// launch screens (loading, onboarding, unlock) neither show nor wait for.
export default function DashboardScreen({
  onLock,
  overrides,
}: {
  onLock: () => void;
  overrides: PositionStrategyOverrides;
}) {
  const [positionViews] = useState(() => createPositionViews(overrides));
  return (
    <>
      <Dashboard
        onLock={onLock}
        views={DASHBOARD_VIEWS}
        positionViews={positionViews}
        searchViews={SEARCH_VIEWS}
      />
      <WhatsNewDialog />
    </>
  );
}
