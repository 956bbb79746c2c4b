import type { DashboardViews } from "../features/dashboard/views";
import { ExitStrategyPage } from "../features/exit-strategy/ExitStrategyPage";
import { ExpandedPositionView } from "../features/positions/ExpandedPositionView";
import { PositionStrategyOverrides } from "../features/positions/overrides";
import { PositionDetail } from "../features/positions/PositionDetail";
import { positionKey } from "../lib/positions";

// Made once per page: the per-position strategies must outlive a lock and a new unlock.
export function createDashboardViews(): DashboardViews {
  const overrides = new PositionStrategyOverrides();
  return {
    positionDetail: ({ position, onExpand, onClose }) => (
      <PositionDetail position={position} overrides={overrides} onExpand={onExpand} onClose={onClose} />
    ),
    expandedPosition: ({ position, onClose }) => (
      <ExpandedPositionView key={positionKey(position.position_id)} position={position} onClose={onClose} />
    ),
    pages: { "exit-strategy": () => <ExitStrategyPage /> },
  };
}
