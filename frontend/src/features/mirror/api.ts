import type { WatchWalletConfig } from "../../bridge/contract";
import { invoke } from "../../bridge/invoke";

// The mirror view's calls to the backend beside the settings.
export const mirrorApi = {
  stats: () => invoke("fetch_mirror_stats"),
  saveWatchWallets: (wallets: WatchWalletConfig[]) => invoke("update_watch_wallets", { wallets }),
};
