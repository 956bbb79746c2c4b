import { invokePlugin } from "../../bridge/invoke";

// The activity view's calls to the desktop: the save dialog and the write of the chosen file.
export const activityApi = {
  // The chosen path, or null when the dialog was cancelled.
  chooseSavePath: (defaultPath: string) =>
    invokePlugin("plugin:dialog|save", {
      options: { defaultPath, filters: [{ name: "CSV", extensions: ["csv"] }] },
    }),
  writeTextFile: (path: string, contents: string) =>
    invokePlugin("plugin:fs|write_text_file", { path, contents }),
};
