import { invoke } from "../../bridge/invoke";
import { saveWatchWallets } from "../../lib/settings";

// The mirror view's calls to the backend beside the settings.
export const mirrorApi = {
  stats: () => invoke("fetch_mirror_stats"),
  saveWatchWallets,
};
