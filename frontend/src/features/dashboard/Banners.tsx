import { useTranslation } from "../../i18n/react";
import { CrossIcon } from "../../components/icons";

export function IdleBanner({ onReconnect, onDismiss }: { onReconnect: () => void; onDismiss: () => void }) {
  const { t } = useTranslation();
  return (
    <div
      role="status"
      data-banner="idle"
      className="flex shrink-0 items-center gap-3 bg-amber-500/12 px-4 py-2 text-[12px] text-amber-800 dark:text-amber-300"
    >
      <p dir="auto" className="min-w-0 flex-1">
        {t("dashboard.idleDisconnected")}
      </p>
      <button
        type="button"
        onClick={onReconnect}
        className="rounded-md bg-amber-500/20 px-2.5 py-1 font-semibold hover:bg-amber-500/30"
      >
        {t("dashboard.reconnect")}
      </button>
      <button
        type="button"
        aria-label={t("dashboard.dismiss")}
        onClick={onDismiss}
        className="opacity-60 hover:opacity-100"
      >
        <CrossIcon size={12} />
      </button>
    </div>
  );
}

// The text is the backend's or the stream's own, in English, and shown unchanged.
export function ErrorBanner({ error, onDismiss }: { error: string; onDismiss: () => void }) {
  const { t } = useTranslation();
  return (
    <div
      role="alert"
      data-banner="error"
      className="flex shrink-0 items-center gap-3 bg-destructive/10 px-4 py-2 text-[12px] text-destructive"
    >
      <p dir="ltr" className="min-w-0 flex-1 text-start break-words">
        {error}
      </p>
      <button
        type="button"
        aria-label={t("dashboard.dismissError")}
        onClick={onDismiss}
        className="opacity-60 hover:opacity-100"
      >
        <CrossIcon size={12} />
      </button>
    </div>
  );
}
