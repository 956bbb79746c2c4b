import { activityCsv, activityExportName, type ActivityLogEntry } from "../../lib/activity";
import { recordError } from "../../lib/errorLog";
import { explorerTxUrl } from "../../lib/notifications";
import { openUrl } from "../../lib/opener";
import { activityApi } from "./api";

// Asks where to save, then writes the whole list there; a cancelled dialog writes nothing.
export async function exportActivityCsv(
  entries: readonly ActivityLogEntry[],
  now = new Date(),
): Promise<void> {
  try {
    const path = await activityApi.chooseSavePath(activityExportName(now));
    if (typeof path !== "string" || path === "") return;
    await activityApi.writeTextFile(path, activityCsv(entries));
  } catch (failure) {
    recordError("activity", `Activity export failed: ${String(failure)}`, failure);
  }
}

// The explorer through the desktop's opener, else a new window of the page.
export function openExplorer(signature: string): void {
  const url = explorerTxUrl(signature);
  openUrl(url).catch(() => {
    window.open(url, "_blank", "noopener");
  });
}
