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

// WebGL on the processor through SwiftShader, which ships with Chromium (the GPU switch off would drop it).
const SWIFTSHADER_ARGS = ["--use-angle=swiftshader", "--enable-unsafe-swiftshader"];

export function launchChromium(options: { softwareWebGl?: boolean } = {}): Promise<Browser> {
  const args = options.softwareWebGl
    ? [...CHROMIUM_ARGS.filter((a) => a !== "--disable-gpu"), ...SWIFTSHADER_ARGS]
    : CHROMIUM_ARGS;
  return chromium.launch({ executablePath: CHROMIUM_PATH, headless: true, args });
}
