import type { ReactNode } from "react";
import type { PositionRecord } from "../../lib/positions";

// The selected position's views, which another feature draws inside the dashboard; the shell hands them in. A
// missing detail keeps its stand-in.
export interface PositionViews {
  detail?: (props: { position: PositionRecord; onExpand: () => void; onClose: () => void }) => ReactNode;
  expanded?: (props: { position: PositionRecord; onClose: () => void }) => ReactNode;
}
