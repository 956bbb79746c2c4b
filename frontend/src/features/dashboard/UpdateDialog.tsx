import { useEffect, useRef, useState } from "react";
import { useBackendEvent } from "../../bridge/events";
import { useTranslation } from "../../i18n/react";
import { Button } from "../../components/ui/Button";
import { CheckIcon } from "../../components/icons";
import { useEscape } from "../../components/useEscape";
import { FIRST_LOOK_DELAY_MS, UP_TO_DATE_MS, checkForUpdate, installUpdate } from "../../lib/updates";

export type UpdateDialogState =
  | { kind: "hidden" }
  | { kind: "checking" }
  | { kind: "up-to-date" }
  | { kind: "available"; version: string }
  | { kind: "installing"; version: string }
  // title: the key of the heading, the reason as the updater gave it
  | { kind: "failed"; title: string; reason: string };

function Ring({ blue }: { blue?: boolean }) {
  return (
    <span
      aria-hidden="true"
      className={`inline-block size-6 animate-spin rounded-full border-2 border-t-transparent ${
        blue ? "border-[#007aff] dark:border-[#0a84ff]" : "border-muted-foreground"
      } dark:border-t-transparent`}
    />
  );
}

// The dashboard's look for updates: once a while after it is shown (silent unless something is offered), and on
// every "Check for Updates..." of the app menu (every outcome shown). The texts are fixed English.
export function UpdateDialog() {
  const { t } = useTranslation();
  const [state, setState] = useState<UpdateDialogState>({ kind: "hidden" });
  const mounted = useRef(true);
  const hideTimer = useRef<ReturnType<typeof setTimeout> | undefined>(undefined);

  const set = (next: UpdateDialogState) => {
    if (!mounted.current) return;
    clearTimeout(hideTimer.current);
    setState(next);
    if (next.kind === "up-to-date") {
      hideTimer.current = setTimeout(() => setState({ kind: "hidden" }), UP_TO_DATE_MS);
    }
  };

  useEffect(() => {
    mounted.current = true;
    const firstLook = setTimeout(() => {
      void checkForUpdate().then((found) => {
        if (found.available && found.version) set({ kind: "available", version: found.version });
      });
    }, FIRST_LOOK_DELAY_MS);
    return () => {
      mounted.current = false;
      clearTimeout(firstLook);
      clearTimeout(hideTimer.current);
    };
  }, []);

  useBackendEvent("menu-check-updates", () => {
    set({ kind: "checking" });
    void checkForUpdate().then((found) => {
      if (found.available && found.version) set({ kind: "available", version: found.version });
      else if (found.failure !== undefined)
        set({ kind: "failed", title: "updateDialog.checkFailed", reason: found.failure });
      else set({ kind: "up-to-date" });
    });
  });

  const install = (version: string) => {
    set({ kind: "installing", version });
    installUpdate().catch((failure: unknown) =>
      set({
        kind: "failed",
        title: "updateDialog.failed",
        reason: failure instanceof Error ? failure.message : String(failure),
      }),
    );
  };

  // Escape is the Later or Close button of the states that have one; a check or an install runs to its end.
  useEscape(
    () => set({ kind: "hidden" }),
    state.kind === "available" || state.kind === "failed" || state.kind === "up-to-date",
  );

  if (state.kind === "hidden") return null;
  return (
    <div
      data-update-dialog={state.kind}
      className="fixed inset-0 z-50 flex items-center justify-center bg-black/40 backdrop-blur-sm"
    >
      <div
        role="dialog"
        aria-modal="true"
        aria-live="polite"
        className="flex w-80 flex-col items-center gap-4 rounded-xl border border-border bg-card p-6 text-center text-card-foreground shadow-2xl"
      >
        {state.kind === "checking" && (
          <>
            <Ring />
            <p className="text-sm">{t("updateDialog.checking")}</p>
          </>
        )}
        {state.kind === "up-to-date" && (
          <>
            <span className="text-[#30d158]">
              <CheckIcon size={28} />
            </span>
            <p className="text-sm font-semibold">{t("updateDialog.upToDate")}</p>
            <p className="text-xs text-muted-foreground">{t("updateDialog.upToDateDesc")}</p>
          </>
        )}
        {state.kind === "available" && (
          <>
            <p className="text-sm font-semibold">{t("updateDialog.available")}</p>
            <p className="text-xs text-muted-foreground">
              {t("updateDialog.readyToInstall", { version: state.version })}
            </p>
            <div className="flex w-full gap-2">
              <Button
                variant="outline"
                className="flex-1 text-muted-foreground"
                onClick={() => set({ kind: "hidden" })}
              >
                {t("updateDialog.later")}
              </Button>
              <Button
                className="flex-1 bg-[#007aff] font-semibold text-white hover:bg-[#007aff]/90 dark:bg-[#0a84ff]"
                onClick={() => install(state.version)}
              >
                {t("updateDialog.installRestart")}
              </Button>
            </div>
          </>
        )}
        {state.kind === "installing" && (
          <>
            <Ring blue />
            <p className="text-sm">{t("updateDialog.installing")}</p>
            <p className="text-xs text-muted-foreground">{t("updateDialog.willRestart")}</p>
          </>
        )}
        {state.kind === "failed" && (
          <>
            <p className="text-sm font-semibold text-destructive">{t(state.title)}</p>
            <p className="text-xs break-words text-muted-foreground" data-update-failure="">
              {state.reason}
            </p>
            <Button variant="outline" className="w-full" onClick={() => set({ kind: "hidden" })}>
              {t("updateDialog.close")}
            </Button>
          </>
        )}
      </div>
    </div>
  );
}
