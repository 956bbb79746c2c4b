import { FrontendBus, type ToastType } from "./bus";

// Only a mounted toast area shows it; a toast raised while none is mounted is lost.
export function showToast(type: ToastType, message: string, link?: string): void {
  FrontendBus.publish("toast", { type, message, link });
}
