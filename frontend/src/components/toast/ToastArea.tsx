import { useEffect, useState } from "react";
import { createPortal } from "react-dom";
import { FrontendBus } from "../../lib/bus";
import { openUrl } from "../../lib/opener";
import { clsx } from "clsx";
import {
  SWEEP_INTERVAL_MS,
  acceptToast,
  dismissToast,
  emptyToastState,
  sweepToasts,
  toggleExpanded,
  type HeldToast,
} from "./toastModel";

const EDGE: Record<HeldToast["type"], string> = {
  info: "border-l-accent-cyan",
  success: "border-l-positive",
  error: "border-l-destructive",
};

function ExternalLinkIcon() {
  return (
    <svg
      aria-hidden="true"
      width="10"
      height="10"
      viewBox="0 0 24 24"
      fill="none"
      stroke="currentColor"
      strokeWidth="2"
      strokeLinecap="round"
      strokeLinejoin="round"
    >
      <path d="M15 3h6v6" />
      <path d="M10 14 21 3" />
      <path d="M18 13v6a2 2 0 0 1-2 2H5a2 2 0 0 1-2-2V8a2 2 0 0 1 2-2h6" />
    </svg>
  );
}

function openLink(url: string) {
  openUrl(url).catch(() => {});
}

function ToastCard({ toast, more, onClose }: { toast: HeldToast; more?: number; onClose?: () => void }) {
  return (
    <div
      role="status"
      data-toast-type={toast.type}
      className={clsx(
        "toast-enter relative flex items-start gap-3 rounded-lg border-l-2 bg-card/95 px-4 py-2.5 shadow-lg backdrop-blur-xl",
        EDGE[toast.type],
      )}
    >
      <p dir="auto" className="min-w-0 flex-1 text-[12px] break-words text-foreground/70">
        {toast.message}
      </p>
      {toast.link && (
        <button
          dir="auto"
          type="button"
          className="flex shrink-0 items-center gap-1 text-[11px] text-foreground/40 hover:text-foreground/70"
          onClick={(e) => {
            e.stopPropagation();
            openLink(toast.link!);
          }}
        >
          View TX <ExternalLinkIcon />
        </button>
      )}
      {more !== undefined && more > 0 && (
        <span className="shrink-0 text-[10px] text-foreground/30">+{more}</span>
      )}
      {onClose && (
        <button
          type="button"
          aria-label="Close"
          className="shrink-0 text-[12px] leading-none text-foreground/40 hover:text-foreground/70"
          onClick={(e) => {
            e.stopPropagation();
            onClose();
          }}
        >
          x
        </button>
      )}
    </div>
  );
}

// Shows the toasts raised on the bus while it is mounted; it starts empty every time.
export function ToastArea() {
  const [state, setState] = useState(emptyToastState);

  useEffect(
    () =>
      FrontendBus.subscribe("toast", ({ payload }) => setState((s) => acceptToast(s, payload, Date.now()))),
    [],
  );
  useEffect(() => {
    const timer = setInterval(() => setState((s) => sweepToasts(s, Date.now())), SWEEP_INTERVAL_MS);
    return () => clearInterval(timer);
  }, []);

  if (state.toasts.length === 0) return null;
  const [front, ...rest] = state.toasts as [HeldToast, ...HeldToast[]];

  return createPortal(
    <div className="fixed top-2 left-1/2 z-[100] -translate-x-1/2" data-testid="toast-area">
      <div
        className="relative min-w-[360px] max-w-[520px] cursor-pointer"
        data-expanded={state.expanded}
        onClick={() => setState(toggleExpanded)}
      >
        {state.expanded ? (
          <div className="flex flex-col gap-1.5">
            {state.toasts.map((toast) => (
              <ToastCard
                key={toast.id}
                toast={toast}
                onClose={() => setState((s) => dismissToast(s, toast.id))}
              />
            ))}
          </div>
        ) : (
          <>
            {rest.length >= 2 && (
              <div className="absolute inset-x-2 top-2 bottom-[-8px] rounded-lg border border-foreground/5 bg-card/20 backdrop-blur-sm" />
            )}
            {rest.length >= 1 && (
              <div className="absolute inset-x-1 top-1 bottom-[-4px] rounded-lg border border-foreground/10 bg-card/40 backdrop-blur-sm" />
            )}
            <ToastCard toast={front} more={rest.length} />
          </>
        )}
      </div>
    </div>,
    document.body,
  );
}
