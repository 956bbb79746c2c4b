// The two choices of the frame that survive restarts, in the page's local storage.
export const SIDEBAR_MODE_KEY = "sidebar-mode";
export const ACTIVE_SPLIT_KEY = "active-split";

export const SIDEBAR_FULL_PX = 240;
export const SIDEBAR_ICON_PX = 56;
export const SIDEBAR_FORM_THRESHOLD_PX = 160;

export const SPLIT_MIN = 30;
export const SPLIT_MAX = 75;
export const SPLIT_DEFAULT = 55;

export type SidebarMode = "full" | "icon";

function read(key: string): string | null {
  try {
    return localStorage.getItem(key);
  } catch {
    return null;
  }
}

function write(key: string, value: string): void {
  try {
    localStorage.setItem(key, value);
  } catch {
    // Without storage the choice lasts until the page closes.
  }
}

// Missing or empty means the full form; anything else but "icon" is drawn as the full form too.
export function readSidebarMode(): SidebarMode {
  return read(SIDEBAR_MODE_KEY) === "icon" ? "icon" : "full";
}

export function writeSidebarMode(mode: SidebarMode): void {
  write(SIDEBAR_MODE_KEY, mode);
}

export function parseSplit(text: string | null): number {
  const value = text === null || text.trim() === "" ? NaN : Number(text);
  return Number.isFinite(value) && value >= SPLIT_MIN && value <= SPLIT_MAX ? value : SPLIT_DEFAULT;
}

export function readSplit(): number {
  return parseSplit(read(ACTIVE_SPLIT_KEY));
}

export function writeSplit(value: number): void {
  write(ACTIVE_SPLIT_KEY, String(value));
}

export function clamp(value: number, min: number, max: number): number {
  return Math.min(max, Math.max(min, value));
}

export function dragWidth(startWidth: number, startX: number, x: number, rightToLeft = false): number {
  const moved = rightToLeft ? startX - x : x - startX;
  return clamp(startWidth + moved, SIDEBAR_ICON_PX, SIDEBAR_FULL_PX);
}

export function modeForWidth(width: number): SidebarMode {
  return width < SIDEBAR_FORM_THRESHOLD_PX ? "icon" : "full";
}

// The list pane's share when the divider is at x of a row that starts at left and is width wide.
export function splitAt(x: number, left: number, width: number, rightToLeft = false): number {
  const share = width > 0 ? ((rightToLeft ? left + width - x : x - left) / width) * 100 : SPLIT_DEFAULT;
  return clamp(share, SPLIT_MIN, SPLIT_MAX);
}
