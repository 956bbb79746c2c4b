import { chromium, type Browser } from "playwright-core";

// Debian's Chromium, never a downloaded one; without the networking switches it keeps calling hosts that
// this closed network refuses. Playwright gives every launch a fresh, empty profile folder.
export const CHROMIUM_PATH = process.env.QX_CHROMIUM ?? "/usr/bin/chromium";
export const CHROMIUM_ARGS = [
  "--headless",
  "--no-sandbox",
  "--disable-gpu",
  "--disable-quic",
  "--no-first-run",
  "--disable-background-networking",
  "--disable-component-update",
  "--disable-sync",
];

export function launchChromium(): Promise<Browser> {
  return chromium.launch({ executablePath: CHROMIUM_PATH, headless: true, args: CHROMIUM_ARGS });
}
