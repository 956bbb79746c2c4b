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

// WebGL on the processor (the GPU switch off would drop it): SwiftShader, which ships with Chromium, or Mesa's
// llvmpipe through EGL, the renderer the desktop app's web view draws with on a machine without a graphics card.
// Chromium keeps llvmpipe off its list of usable renderers unless told to ignore that list.
export type SoftwareWebGl = "swiftshader" | "llvmpipe";
const SOFTWARE_WEBGL_ARGS: Record<SoftwareWebGl, string[]> = {
  swiftshader: ["--use-angle=swiftshader", "--enable-unsafe-swiftshader"],
  llvmpipe: ["--use-angle=gl-egl", "--ignore-gpu-blocklist"],
};

export function launchChromium(options: { softwareWebGl?: SoftwareWebGl } = {}): Promise<Browser> {
  const args = options.softwareWebGl
    ? [...CHROMIUM_ARGS.filter((a) => a !== "--disable-gpu"), ...SOFTWARE_WEBGL_ARGS[options.softwareWebGl]]
    : CHROMIUM_ARGS;
  return chromium.launch({ executablePath: CHROMIUM_PATH, headless: true, args });
}
