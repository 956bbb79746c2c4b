import { readSettings } from "../lib/settings";

export const ACTIVITY_EVENTS = ["mousemove", "keydown", "click"] as const;
export const DEFAULT_AUTO_LOCK_MINUTES = 120;

export interface AutoLockOptions {
  // The minutes known from an earlier entry; 0 on the first one after the page loaded.
  minutes: number;
  onMinutes: (minutes: number) => void;
  onLock: () => void;
  doc?: Document;
}

// While the dashboard shows: locks after the configured minutes without a mouse movement, key press or
// click. The timer runs from the moment the minutes are known, so a user who unlocks and walks away is locked.
export function startAutoLock({ minutes, onMinutes, onLock, doc = document }: AutoLockOptions): () => void {
  let current = minutes;
  let timer: ReturnType<typeof setTimeout> | undefined;
  let stopped = false;

  const restart = () => {
    if (timer !== undefined) clearTimeout(timer);
    timer = undefined;
    if (stopped || !(current > 0)) return;
    timer = setTimeout(() => {
      timer = undefined;
      if (!stopped) onLock();
    }, current * 60_000);
  };

  ACTIVITY_EVENTS.forEach((name) => doc.addEventListener(name, restart));
  restart();

  readSettings().then(
    (config) => {
      if (stopped) return;
      const value = config?.auto_lock_minutes;
      current = typeof value === "number" ? value : DEFAULT_AUTO_LOCK_MINUTES;
      onMinutes(current);
      restart();
    },
    () => {},
  );

  return () => {
    stopped = true;
    ACTIVITY_EVENTS.forEach((name) => doc.removeEventListener(name, restart));
    if (timer !== undefined) clearTimeout(timer);
  };
}
