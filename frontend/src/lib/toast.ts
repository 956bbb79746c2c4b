import { FrontendBus, type ToastType } from "./bus";

// Only a mounted toast area shows it; the shell keeps one mounted beside every screen.
export function showToast(type: ToastType, message: string, link?: string): void {
  FrontendBus.publish("toast", { type, message, link });
}
