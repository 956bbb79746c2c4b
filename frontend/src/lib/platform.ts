// The desktop system the page runs on, by the web view's own description: the texts that name the system
// and the biometric controls follow it.
export type DesktopPlatform = "macOS" | "Linux";

export function desktopPlatform(userAgent: string = navigator.userAgent): DesktopPlatform {
  return /Macintosh|Mac OS X/.test(userAgent) ? "macOS" : "Linux";
}
