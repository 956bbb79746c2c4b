import type { PositionStore } from "./positionStore";
import type { StreamFlags } from "./streamFlags";
import type { SearchState } from "./tokenSearch";

export const SIDEBAR_VIEWS = [
  "active",
  "activity",
  "analytics",
  "exit-strategy",
  "mirror",
  "wallet",
  "settings",
] as const;
export type DashboardView = (typeof SIDEBAR_VIEWS)[number];

export interface Balances {
  sol_lamports: number;
  usd1_units: number;
}

export interface DashboardState extends StreamFlags, SearchState {
  positions: PositionStore;
  activeView: DashboardView;
  selectedId: string | null;
  expanded: boolean;
  walletPubkey: string | null;
  balances: Balances;
}

export const isView = (value: unknown): value is DashboardView =>
  typeof value === "string" && (SIDEBAR_VIEWS as readonly string[]).includes(value);
