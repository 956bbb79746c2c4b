import type { PositionViews } from "../features/dashboard/views";
import { ExpandedPositionView } from "../features/positions/ExpandedPositionView";
import { PositionStrategyOverrides } from "../features/positions/overrides";
import { PositionDetail } from "../features/positions/PositionDetail";
import { positionKey } from "../lib/positions";

// Made once per page: the per-position strategies must outlive a lock and a new unlock.
export function createPositionViews(): PositionViews {
  const overrides = new PositionStrategyOverrides();
  return {
    detail: ({ position, onExpand, onClose }) => (
      <PositionDetail position={position} overrides={overrides} onExpand={onExpand} onClose={onClose} />
    ),
    expanded: ({ position, onClose }) => (
      <ExpandedPositionView key={positionKey(position.position_id)} position={position} onClose={onClose} />
    ),
  };
}
