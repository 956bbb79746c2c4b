import { useEffect, useState } from "react";
import { useTranslation } from "../../i18n/react";
import { LockIcon } from "../../components/icons";
import { Button } from "../../components/ui/Button";
import { settingsApi, type PageFacts } from "./api";
import type { CardProps } from "./cardProps";
import { AUTO_LOCK_CHOICES } from "./model";
import { SELECT_CLASS, SettingRow, SettingsCard } from "./Rows";
import { TouchIdRow } from "./TouchIdRow";

// The unlock by fingerprint where the desktop has it, the auto-lock and the lock itself.
export function SecurityCard({
  config,
  change,
  linux,
  lock,
}: Pick<CardProps, "config" | "change"> & { linux: boolean; lock: () => void }) {
  const { t } = useTranslation();
  const [biometric, setBiometric] = useState<PageFacts>({
    biometricAvailable: false,
    biometricEnrolled: false,
  });
  useEffect(() => {
    let alive = true;
    void settingsApi.readBiometric().then((facts) => alive && setBiometric(facts));
    return () => {
      alive = false;
    };
  }, []);
  return (
    <SettingsCard name="security" title={t("settings.security")} description={t("settings.walletProtection")}>
      {biometric.biometricAvailable && !linux && (
        <TouchIdRow
          enrolled={biometric.biometricEnrolled}
          onEnrolled={(on) => setBiometric({ ...biometric, biometricEnrolled: on })}
        />
      )}
      <SettingRow name="auto_lock" label={t("settings.autoLock")} description={t("settings.autoLockDesc")}>
        <select
          data-no-drag=""
          aria-label={t("settings.autoLock")}
          className={SELECT_CLASS}
          value={String(config.auto_lock_minutes)}
          onChange={(event) => change({ auto_lock_minutes: Number(event.target.value) })}
        >
          {AUTO_LOCK_CHOICES.map(([minutes, key]) => (
            <option key={minutes} value={String(minutes)}>
              {t(key)}
            </option>
          ))}
        </select>
      </SettingRow>
      <SettingRow name="lock" label={t("settings.lockQuindarex")} description={t("settings.lockDesc")}>
        <Button size="sm" variant="outline" data-lock="" onClick={lock}>
          <LockIcon />
          {t("settings.lock")}
        </Button>
      </SettingRow>
    </SettingsCard>
  );
}
