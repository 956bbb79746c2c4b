import { invokePlugin } from "../../bridge/invoke";
import { activityCsv, activityExportName, type ActivityLogEntry } from "../../lib/activity";
import { recordError } from "../../lib/errorLog";
import { explorerTxUrl } from "../../lib/notifications";

// Asks where to save, then writes the whole list there; a cancelled dialog writes nothing.
export async function exportActivityCsv(
  entries: readonly ActivityLogEntry[],
  now = new Date(),
): Promise<void> {
  try {
    const path = await invokePlugin("plugin:dialog|save", {
      options: { defaultPath: activityExportName(now), filters: [{ name: "CSV", extensions: ["csv"] }] },
    });
    if (typeof path !== "string" || path === "") return;
    await invokePlugin("plugin:fs|write_text_file", { path, contents: activityCsv(entries) });
  } catch (failure) {
    recordError("activity", `Activity export failed: ${String(failure)}`, failure);
  }
}

// The explorer through the desktop's opener, else a new window of the page.
export function openExplorer(signature: string): void {
  const url = explorerTxUrl(signature);
  invokePlugin("plugin:opener|open_url", { url }).catch(() => {
    window.open(url, "_blank", "noopener");
  });
}
