import type { AppConfig, WatchWalletConfig } from "../../bridge/contract";
import { readSettings } from "../../lib/settings";
import { mirrorApi } from "./api";
import { BASE58_ADDRESS_PATTERN, SOL_DOMAIN_PATTERN } from "../../lib/amounts";

export const MIRROR_SLOTS = 25;

export type AddError =
  "mirror.slotsFull" | "mirror.invalidAddress" | "mirror.alreadyWatching" | "mirror.domainNotFound";

// What the add field's text asks for: nothing, a refusal, a name to resolve first, or a wallet to add.
export type AddPlan =
  | { kind: "none" }
  | { kind: "error"; error: AddError }
  | { kind: "resolve"; name: string }
  | { kind: "add"; wallet: WatchWalletConfig };

export function newWatchWallet(pubkey: string, label?: string): WatchWalletConfig {
  const wallet: WatchWalletConfig = { pubkey, buy_amount: 0.1, buy_amount_usd1: 5, enabled: true };
  return label === undefined ? wallet : { pubkey, label, buy_amount: 0.1, buy_amount_usd1: 5, enabled: true };
}

const watching = (list: readonly WatchWalletConfig[], pubkey: string) =>
  list.some((w) => w.pubkey === pubkey);

export function planAdd(text: string, list: readonly WatchWalletConfig[]): AddPlan {
  const trimmed = text.trim();
  if (trimmed === "") return { kind: "none" };
  if (list.length >= MIRROR_SLOTS) return { kind: "error", error: "mirror.slotsFull" };
  if (SOL_DOMAIN_PATTERN.test(trimmed)) return { kind: "resolve", name: trimmed };
  if (!BASE58_ADDRESS_PATTERN.test(trimmed)) return { kind: "error", error: "mirror.invalidAddress" };
  if (watching(list, trimmed)) return { kind: "error", error: "mirror.alreadyWatching" };
  return { kind: "add", wallet: newWatchWallet(trimmed) };
}

// The second step of a name: the address it resolved to, checked against the list as it is now.
export function planResolved(
  name: string,
  address: string | null,
  list: readonly WatchWalletConfig[],
): AddPlan {
  if (address === null) return { kind: "error", error: "mirror.domainNotFound" };
  if (list.length >= MIRROR_SLOTS) return { kind: "error", error: "mirror.slotsFull" };
  if (watching(list, address)) return { kind: "error", error: "mirror.alreadyWatching" };
  return { kind: "add", wallet: newWatchWallet(address, name) };
}

export function withLabel(wallet: WatchWalletConfig, text: string): WatchWalletConfig {
  const { label: _dropped, ...rest } = wallet;
  const label = text.trim();
  return label === "" ? rest : { ...rest, label };
}

export const isEnabled = (wallet: WatchWalletConfig) => wallet.enabled !== false;

export interface MirrorSettings {
  wallets: WatchWalletConfig[];
  mirrorUsd1: boolean;
}

export async function readMirrorSettings(): Promise<MirrorSettings> {
  const config: AppConfig = await readSettings();
  return {
    wallets: Array.isArray(config?.watch_wallets) ? config.watch_wallets : [],
    mirrorUsd1: config?.mirror_usd1 === true,
  };
}

export const saveWatchWallets = (wallets: WatchWalletConfig[]): Promise<null> =>
  mirrorApi.saveWatchWallets(wallets);
