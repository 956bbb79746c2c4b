import { useEffect, useRef, useState } from "react";
import { useTranslation } from "../../i18n/react";
import type { AppConfig } from "../../bridge/contract";
import { LogOutIcon } from "../../components/icons";
import { Button } from "../../components/ui/Button";
import { recordError } from "../../lib/errorLog";
import { failureText } from "../../lib/failure";
import { desktopPlatform } from "../../lib/platform";
import { showToast } from "../../lib/toast";
import { AboutCard } from "./AboutCard";
import { settingsApi } from "./api";
import { ConnectionCard } from "./ConnectionCard";
import { DisplayCard } from "./DisplayCard";
import { withFallbacks } from "./model";
import { NetworkCard } from "./NetworkCard";
import { NotificationsCard } from "./NotificationsCard";
import { PrivacyCard } from "./PrivacyCard";
import { SecurityCard } from "./SecurityCard";
import { SettingsSkeleton } from "./SettingsSkeleton";
import { TradingCard } from "./TradingCard";

export interface SettingsPageProps {
  onLock: () => void;
  isConnected: boolean;
  isPaused: boolean;
  onTogglePause: () => void;
}

// The dashboard's settings view: one copy of the settings read when it is shown, each control replacing one
// key and sending the whole copy back. A save the backend refuses is shown, and the page then shows what the
// backend holds.
export function SettingsPage({ onLock, isConnected, isPaused, onTogglePause }: SettingsPageProps) {
  const { t } = useTranslation();
  const platform = desktopPlatform();
  const linux = platform === "Linux";
  const [config, setConfig] = useState<AppConfig | null>(null);
  const [revision, setRevision] = useState(0);
  const alive = useRef(true);

  useEffect(() => {
    alive.current = true;
    settingsApi.readConfig().then(
      (read) => alive.current && setConfig(withFallbacks(read)),
      (failure: unknown) => console.error("The settings could not be read:", failure),
    );
    return () => {
      alive.current = false;
    };
  }, []);

  if (config === null) {
    return (
      <div className="min-h-0 flex-1 overflow-y-auto">
        <div className="mx-auto w-full max-w-[672px] p-6">
          <SettingsSkeleton />
        </div>
      </div>
    );
  }

  // Shows the new copy at once, saves it whole, then runs the follow-up. A refused save is shown and the page
  // puts back what the backend answers now.
  const save = (next: AppConfig, followUp?: () => unknown) => {
    setConfig(next);
    settingsApi.saveConfig(next).then(
      async () => {
        try {
          await followUp?.();
        } catch (failure) {
          recordError("settings", failureText(failure), failure);
          showToast("error", failureText(failure));
        }
      },
      async (failure: unknown) => {
        recordError("settings", `Save settings failed: ${failureText(failure)}`, failure);
        showToast("error", t("settings.saveFailed", { reason: failureText(failure) }));
        try {
          const back = await settingsApi.readConfig();
          if (alive.current) {
            setConfig(withFallbacks(back));
            setRevision((r) => r + 1);
          }
        } catch {
          // The page keeps its copy; the next display reads the settings again.
        }
      },
    );
  };
  const change = (members: Partial<AppConfig>, followUp?: () => unknown) =>
    save({ ...config, ...members }, followUp);
  const edit = (members: Partial<AppConfig>) => setConfig({ ...config, ...members });
  const lock = () => {
    settingsApi.lockWallet().then(onLock, () => {});
  };
  const card = { config, change, edit, save };

  return (
    <div className="min-h-0 flex-1 overflow-y-auto" data-settings-page="">
      <div className="mx-auto flex w-full max-w-[672px] flex-col gap-6 p-6">
        <ConnectionCard isConnected={isConnected} isPaused={isPaused} onTogglePause={onTogglePause} />
        <NetworkCard {...card} />
        <DisplayCard {...card} linux={linux} />
        <NotificationsCard {...card} linux={linux} />
        <TradingCard key={revision} config={config} onConfigChange={setConfig} onSave={save} />
        <SecurityCard {...card} linux={linux} lock={lock} />
        <PrivacyCard {...card} />
        <AboutCard platform={platform} />
        <Button variant="destructive" className="w-full" data-logout="" onClick={lock}>
          <LogOutIcon />
          {t("settings.logout")}
        </Button>
      </div>
    </div>
  );
}
