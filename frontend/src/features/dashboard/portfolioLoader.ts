import { SOL_MINT } from "../../bridge/constants";
import type { TokenMetadata, TokenPrice } from "../../bridge/contract";
import { listenScoped } from "../../bridge/events";
import { buildPortfolio, EMPTY_PORTFOLIO, type PortfolioState } from "../../lib/portfolio";
import { failureText } from "../../lib/failure";
import { dashboardApi } from "./api";

export const PORTFOLIO_POLL_MS = 30_000;
export const BALANCE_SETTLE_MS = 2_000;

export interface PortfolioInputs {
  pubkey: string | null;
  isConnected: boolean;
  trackedMints: ReadonlySet<string>;
}

// The holdings of the first active wallet, kept for the dashboard's whole life so that they survive changes
// of view. It refreshes when its inputs change, every 30 s while the stream is down, and 2 s after the last
// balance event while it is up. The token list is asked only for mints it has not answered before.
export class PortfolioLoader {
  private current: PortfolioState = EMPTY_PORTFOLIO;
  private inputs: PortfolioInputs = { pubkey: null, isConnected: false, trackedMints: new Set() };
  private readonly metadata = new Map<string, TokenMetadata>();
  private readonly listeners = new Set<() => void>();
  private pollTimer: ReturnType<typeof setInterval> | undefined;
  private settleTimer: ReturnType<typeof setTimeout> | undefined;
  private round = 0;
  private started = false;

  getState = (): PortfolioState => this.current;

  subscribe = (listener: () => void): (() => void) => {
    this.listeners.add(listener);
    return () => this.listeners.delete(listener);
  };

  private update(change: Partial<PortfolioState>): void {
    this.current = { ...this.current, ...change };
    this.listeners.forEach((listener) => listener());
  }

  start(): () => void {
    this.started = true;
    const release = listenScoped("balance-update", () => this.onBalanceEvent());
    this.schedule();
    if (this.inputs.pubkey) void this.refresh();
    return () => {
      this.started = false;
      release();
      clearInterval(this.pollTimer);
      clearTimeout(this.settleTimer);
      this.pollTimer = undefined;
      this.round++;
    };
  }

  setInputs(next: PortfolioInputs): void {
    const before = this.inputs;
    this.inputs = next;
    const changed =
      before.pubkey !== next.pubkey ||
      before.isConnected !== next.isConnected ||
      before.trackedMints.size !== next.trackedMints.size;
    if (!this.started) return;
    if (before.pubkey !== next.pubkey || before.isConnected !== next.isConnected) this.schedule();
    if (changed && next.pubkey) void this.refresh();
  }

  // The 30-s poll runs only while a wallet is known and the stream is down.
  private schedule(): void {
    clearInterval(this.pollTimer);
    this.pollTimer = undefined;
    if (!this.inputs.isConnected) clearTimeout(this.settleTimer);
    if (!this.inputs.pubkey || this.inputs.isConnected) return;
    this.pollTimer = setInterval(() => void this.refresh(), PORTFOLIO_POLL_MS);
  }

  private onBalanceEvent(): void {
    if (!this.inputs.isConnected || !this.inputs.pubkey) return;
    clearTimeout(this.settleTimer);
    this.settleTimer = setTimeout(() => void this.refresh(), BALANCE_SETTLE_MS);
  }

  // Only the newest refresh lands: an older one that answers late would show another wallet's holdings.
  refresh = async (): Promise<void> => {
    const { pubkey, trackedMints } = this.inputs;
    if (!pubkey) return;
    const round = ++this.round;
    this.update({ loading: true, error: null });
    try {
      const balances = await dashboardApi.tokenBalances(pubkey);
      const tokens = Array.isArray(balances?.tokens) ? balances.tokens : [];
      if (tokens.length === 0 && Number(balances?.sol_lamports ?? 0) === 0) {
        if (round === this.round) this.update({ portfolio: [], loading: false });
        return;
      }
      const tokenMints = tokens.map((token) => token.mint).filter((mint) => mint !== SOL_MINT);
      const [tokenPrices, solPrices] = await Promise.all([
        tokenMints.length > 0 ? dashboardApi.tokenPrices(tokenMints) : Promise.resolve([]),
        dashboardApi.tokenPrices([SOL_MINT]),
      ]);
      const prices = new Map<string, TokenPrice>();
      for (const price of [...(tokenPrices ?? []), ...(solPrices ?? [])]) prices.set(price.mint, price);
      const unknown = Array.from(new Set(tokenMints.filter((mint) => !this.metadata.has(mint))));
      if (unknown.length > 0) {
        const records = await dashboardApi.tokenMetadata(unknown);
        for (const record of records ?? []) this.metadata.set(record.mint, record);
      }
      if (round !== this.round) return;
      this.update({
        portfolio: buildPortfolio({ ...balances, tokens }, prices, this.metadata, trackedMints),
        loading: false,
      });
    } catch (failure) {
      if (round === this.round) this.update({ loading: false, error: failureText(failure) });
    }
  };
}
