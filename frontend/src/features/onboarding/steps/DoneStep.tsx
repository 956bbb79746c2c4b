import { useRef, useState } from "react";
import { useTranslation } from "../../../i18n/react";
import { Switch } from "../../../components/Switch";
import { noteCrashReportsAnswered, setCrashReportsDisabled } from "../../../lib/crashReports";
import { changeSettings } from "../settings";
import { Check, primary } from "./parts";

// The end of the setup: the new wallet, the crash-report choice, and the way to the dashboard.
export function DoneStep({ walletPubkey, onComplete }: { walletPubkey: string; onComplete: () => void }) {
  const { t } = useTranslation();
  const [crashReports, setCrashReports] = useState(true);
  const completing = useRef(false);

  const openDashboard = async () => {
    if (completing.current) return;
    completing.current = true;
    try {
      await changeSettings((config) =>
        config.sentry_enabled === crashReports ? null : { ...config, sentry_enabled: crashReports },
      );
      // Reports stayed off until now, also for a yes that the settings already held.
      noteCrashReportsAnswered();
      setCrashReportsDisabled(!crashReports);
      onComplete();
    } finally {
      completing.current = false;
    }
  };

  return (
    <div className="flex flex-col gap-3 text-sm">
      <Check />
      <p dir="auto" className="text-center font-medium">
        {t("onboarding.walletConnected")}
      </p>
      {walletPubkey && (
        <p dir="ltr" className="text-center font-mono text-xs text-muted-foreground">
          {walletPubkey.slice(0, 8)}...{walletPubkey.slice(-4)}
        </p>
      )}
      <div className="flex items-center justify-between gap-3">
        <div>
          <p dir="auto" className="font-medium">
            {t("onboarding.crashReports")}
          </p>
          <p dir="auto" className="text-xs text-muted-foreground">
            {t("onboarding.crashReportsDesc")}
          </p>
        </div>
        <Switch
          checked={crashReports}
          onCheckedChange={setCrashReports}
          label={t("onboarding.crashReports")}
        />
      </div>
      <button dir="auto" type="button" className={primary} onClick={() => void openDashboard()}>
        {t("onboarding.openDashboard")}
      </button>
    </div>
  );
}
