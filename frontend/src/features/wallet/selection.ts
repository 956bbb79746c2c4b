// The pending list of active wallets: switching one off removes it, switching one on appends it, so the first
// wallet switched on after the others were switched off becomes the first active wallet.
export function toggleWallet(pending: readonly string[], pubkey: string): string[] {
  return pending.includes(pubkey) ? pending.filter((key) => key !== pubkey) : [...pending, pubkey];
}

// A pure change of order is no difference.
export function selectionDiffers(saved: readonly string[] | null, pending: readonly string[]): boolean {
  if (saved === null) return false;
  return saved.length !== pending.length || pending.some((key) => !saved.includes(key));
}

// The wallet a tab starts on: the first active one, else the first listed one.
export function initialWallet(wallets: readonly string[], activeWallets: readonly string[]): string {
  return activeWallets[0] ?? wallets[0] ?? "";
}
