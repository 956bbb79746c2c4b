import type { ReactNode } from "react";
import type { PositionRecord } from "../../lib/positions";
import type { DashboardView } from "./session";

// The views that other features draw inside the dashboard; the shell hands them in. A view that is missing
// keeps its stand-in.
export interface DashboardViews {
  positionDetail?: (props: {
    position: PositionRecord;
    onExpand: () => void;
    onClose: () => void;
  }) => ReactNode;
  expandedPosition?: (props: { position: PositionRecord; onClose: () => void }) => ReactNode;
  pages?: Partial<Record<DashboardView, () => ReactNode>>;
}
