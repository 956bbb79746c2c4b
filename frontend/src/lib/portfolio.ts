import { SOL_MINT } from "../bridge/constants";
import type { TokenBalancesResponse, TokenMetadata, TokenPrice } from "../bridge/contract";

// One holding of the first active wallet, as the wallet's Overview and the coin card read it. Every member is
// present; the nullable ones hold null when the value is not known.
export interface PortfolioToken {
  mint: string;
  name: string;
  symbol: string;
  decimals: number;
  logo_uri: string | null;
  // Base units as exact decimal text.
  amount: string;
  price_usd: number | null;
  price_change_24h: number | null;
  value_usd: number | null;
  market_cap: number | null;
  volume_24h: number | null;
  liquidity_usd: number | null;
  dex_id: string | null;
  quindarex_supported: boolean;
  is_armed: boolean;
}

// What the dashboard hands to the views that show the holdings.
export interface PortfolioState {
  portfolio: PortfolioToken[];
  loading: boolean;
  error: string | null;
}

export const EMPTY_PORTFOLIO: PortfolioState = { portfolio: [], loading: false, error: null };

export function isArmed(mint: string, trackedMints: ReadonlySet<string>): boolean {
  return mint !== SOL_MINT && trackedMints.has(mint);
}

const orNull = (value: number | null | undefined): number | null =>
  typeof value === "number" && Number.isFinite(value) ? value : null;

// The SOL row first, then by USD value, highest first, an unknown value counting as -1; equal values keep
// their balance order (the sort is stable).
export function sortPortfolio(rows: readonly PortfolioToken[]): PortfolioToken[] {
  const value = (row: PortfolioToken) => row.value_usd ?? -1;
  const others = rows.filter((row) => row.mint !== SOL_MINT).sort((a, b) => value(b) - value(a));
  return [...rows.filter((row) => row.mint === SOL_MINT), ...others];
}

export function buildPortfolio(
  balances: TokenBalancesResponse,
  prices: ReadonlyMap<string, TokenPrice>,
  metadata: ReadonlyMap<string, TokenMetadata>,
  trackedMints: ReadonlySet<string>,
): PortfolioToken[] {
  const lamports = String(balances.sol_lamports ?? 0);
  const solPrice = prices.get(SOL_MINT);
  const solUsd = orNull(solPrice?.price_usd);
  const sol: PortfolioToken = {
    mint: SOL_MINT,
    name: "Solana",
    symbol: "SOL",
    decimals: 9,
    logo_uri: "/solana.svg",
    amount: lamports,
    price_usd: solUsd,
    price_change_24h: orNull(solPrice?.price_change_24h),
    value_usd: solUsd === null ? null : (Number(lamports) / 1e9) * solUsd,
    market_cap: orNull(solPrice?.market_cap),
    volume_24h: orNull(solPrice?.volume_24h),
    liquidity_usd: null,
    dex_id: null,
    quindarex_supported: false,
    is_armed: false,
  };
  const tokens = (balances.tokens ?? [])
    .filter((entry) => entry.mint !== SOL_MINT)
    .map((entry): PortfolioToken => {
      const meta = metadata.get(entry.mint);
      const price = prices.get(entry.mint);
      const decimals = meta?.decimals ?? entry.decimals;
      const priceUsd = orNull(price?.price_usd);
      return {
        mint: entry.mint,
        name: meta?.name ?? entry.symbol ?? entry.mint.slice(0, 8),
        symbol: meta?.symbol ?? entry.symbol ?? "???",
        decimals,
        logo_uri: meta?.logo_uri ?? price?.image_url ?? null,
        amount: String(entry.amount),
        price_usd: priceUsd,
        price_change_24h: orNull(price?.price_change_24h),
        value_usd: priceUsd === null ? null : (Number(entry.amount) / 10 ** decimals) * priceUsd,
        market_cap: orNull(price?.market_cap),
        volume_24h: orNull(price?.volume_24h),
        liquidity_usd: orNull(price?.liquidity_usd),
        dex_id: price?.dex_id ?? null,
        quindarex_supported: price?.quindarex_supported === true,
        is_armed: isArmed(entry.mint, trackedMints),
      };
    });
  return sortPortfolio([sol, ...tokens]);
}

export function totalValueUsd(rows: readonly PortfolioToken[]): number {
  return rows.reduce((sum, row) => sum + (row.value_usd ?? 0), 0);
}
