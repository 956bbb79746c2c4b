import { invokePlugin } from "../bridge/invoke";

// Only web addresses leave the page: a link chosen by an outside party could otherwise name a local file or a
// script.
export function isWebAddress(url: string): boolean {
  try {
    const { protocol } = new URL(url);
    return protocol === "https:" || protocol === "http:";
  } catch {
    return false;
  }
}

// Hands an address to the desktop's opener; the caller decides what a failure means.
export const openUrl = (url: string): Promise<null> => invokePlugin("plugin:opener|open_url", { url });

// Opens a web address in the system's browser through the desktop's opener; when that fails, as a new window
// of the page, which the desktop shell hands to the browser as well. Anything but a web address is ignored.
export function openInBrowser(url: string): void {
  if (!isWebAddress(url)) return;
  openUrl(url).catch(() => {
    window.open(url, "_blank", "noopener,noreferrer");
  });
}
