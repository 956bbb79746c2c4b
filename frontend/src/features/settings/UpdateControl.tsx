import { useEffect, useRef, useState } from "react";
import { useTranslation } from "../../i18n/react";
import { CheckIcon, DownloadIcon, LoaderIcon } from "../../components/icons";
import { cn } from "../../lib/cn";
import { showToast } from "../../lib/toast";
import { UP_TO_DATE_MS, checkForUpdate, installUpdate } from "../../lib/updates";

export type UpdateControlState =
  | { kind: "idle" }
  | { kind: "checking" }
  | { kind: "up-to-date" }
  | { kind: "available"; version: string }
  | { kind: "installing"; version: string }
  | { kind: "failed"; reason: string };

// The About card's own look for updates. A check that could not be made reads as a failure with its reason,
// and pressing the control then checks again.
export function UpdateControl() {
  const { t } = useTranslation();
  const [state, setState] = useState<UpdateControlState>({ kind: "idle" });
  const busy = useRef(false);
  const mounted = useRef(true);
  const timer = useRef<ReturnType<typeof setTimeout> | undefined>(undefined);

  useEffect(() => {
    mounted.current = true;
    return () => {
      mounted.current = false;
      clearTimeout(timer.current);
    };
  }, []);

  const set = (next: UpdateControlState) => {
    if (!mounted.current) return;
    clearTimeout(timer.current);
    setState(next);
    if (next.kind === "up-to-date")
      timer.current = setTimeout(() => setState({ kind: "idle" }), UP_TO_DATE_MS);
  };

  const press = () => {
    // A second press before the first one's state is drawn still finds the control busy.
    if (busy.current || state.kind === "up-to-date") return;
    busy.current = true;
    if (state.kind === "available") {
      set({ kind: "installing", version: state.version });
      installUpdate()
        .catch((failure: unknown) => {
          const reason = failure instanceof Error ? failure.message : String(failure);
          showToast("error", t("settings.updateFailed", { reason }));
          set({ kind: "idle" });
        })
        .finally(() => {
          busy.current = false;
        });
      return;
    }
    set({ kind: "checking" });
    void checkForUpdate().then((found) => {
      busy.current = false;
      if (found.available && found.version) set({ kind: "available", version: found.version });
      else if (found.failure !== undefined) set({ kind: "failed", reason: found.failure });
      else set({ kind: "up-to-date" });
    });
  };

  const waiting = state.kind === "checking" || state.kind === "installing";
  return (
    <button
      type="button"
      data-no-drag=""
      data-update-control={state.kind}
      disabled={waiting}
      onClick={press}
      className={cn(
        "flex w-full items-center gap-2 rounded-md px-1 py-2 text-start text-sm transition-colors hover:bg-accent/50",
        "disabled:pointer-events-none",
        state.kind === "available" && "font-semibold text-[#007aff] dark:text-[#0a84ff]",
        state.kind === "up-to-date" && "text-[#30d158]",
      )}
    >
      {state.kind === "idle" && (
        <>
          <DownloadIcon />
          {t("settings.checkForUpdates")}
        </>
      )}
      {waiting && (
        <>
          <LoaderIcon />
          {state.kind === "checking" ? t("settings.checkingForUpdates") : t("settings.installing")}
        </>
      )}
      {state.kind === "up-to-date" && (
        <>
          <CheckIcon />
          {t("settings.upToDate")}
        </>
      )}
      {state.kind === "available" && (
        <>
          <DownloadIcon />
          {t("settings.updateAvailable", { version: state.version })}
        </>
      )}
      {state.kind === "failed" && (
        <span className="flex min-w-0 flex-col">
          <span className="flex items-center gap-2 text-destructive">
            <DownloadIcon />
            {t("settings.updateCheckFailed")}
          </span>
          <span className="text-xs break-words text-muted-foreground" data-update-failure="">
            {state.reason}
          </span>
        </span>
      )}
    </button>
  );
}
