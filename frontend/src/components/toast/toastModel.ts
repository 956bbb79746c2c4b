import type { ToastMessage } from "../../lib/bus";

export interface HeldToast extends ToastMessage {
  id: number;
  expiresAt: number;
}

export interface ToastState {
  toasts: HeldToast[];
  expanded: boolean;
  nextId: number;
  last: { message: string; at: number } | null;
}

export const TOAST_LIMIT = 5;
export const DUPLICATE_WINDOW_MS = 500;
export const SWEEP_INTERVAL_MS = 1_000;
export const ERROR_LIFE_MS = 8_000;
export const OTHER_LIFE_MS = 5_000;

export const emptyToastState: ToastState = { toasts: [], expanded: false, nextId: 0, last: null };

// The same text within the duplicate window is dropped whatever its type; a dropped toast does not move the window.
export function acceptToast(state: ToastState, toast: ToastMessage, now: number): ToastState {
  if (state.last && state.last.message === toast.message && now - state.last.at < DUPLICATE_WINDOW_MS) {
    return state;
  }
  const held: HeldToast = {
    ...toast,
    id: state.nextId,
    expiresAt: now + (toast.type === "error" ? ERROR_LIFE_MS : OTHER_LIFE_MS),
  };
  return {
    toasts: [held, ...state.toasts].slice(0, TOAST_LIMIT),
    expanded: false,
    nextId: state.nextId + 1,
    last: { message: toast.message, at: now },
  };
}

export function sweepToasts(state: ToastState, now: number): ToastState {
  const toasts = state.toasts.filter((t) => t.expiresAt > now);
  if (toasts.length === state.toasts.length) return state;
  return { ...state, toasts, expanded: toasts.length === 0 ? false : state.expanded };
}

export function dismissToast(state: ToastState, id: number): ToastState {
  const toasts = state.toasts.filter((t) => t.id !== id);
  return { ...state, toasts, expanded: toasts.length === 0 ? false : state.expanded };
}

export function toggleExpanded(state: ToastState): ToastState {
  return { ...state, expanded: !state.expanded };
}
