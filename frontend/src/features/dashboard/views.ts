import type { ReactNode } from "react";
import type { TokenSearchResult } from "../../bridge/contract";
import type { PortfolioToken } from "../../lib/portfolio";
import type { PositionRecord } from "../../lib/positions";

// The selected position's views, which another feature draws inside the dashboard; the shell hands them in. A
// missing detail keeps its stand-in.
export interface PositionViews {
  detail?: (props: { position: PositionRecord; onExpand: () => void; onClose: () => void }) => ReactNode;
  expanded?: (props: { position: PositionRecord; onClose: () => void }) => ReactNode;
}

// The token search's views, which another feature draws in the content area; the shell hands them in. A
// missing one keeps its stand-in.
export interface SearchViews {
  results?: (props: {
    results: TokenSearchResult[];
    searching: boolean;
    query: string;
    onSelect: (coin: TokenSearchResult) => void;
  }) => ReactNode;
  coinCard?: (props: {
    coin: TokenSearchResult;
    portfolio: PortfolioToken[];
    onBack: () => void;
    onSell: (mint: string) => void;
  }) => ReactNode;
}
