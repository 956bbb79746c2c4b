import { useTranslation } from "../../i18n/react";
import { Switch } from "../../components/Switch";
import { setCrashReportsDisabled } from "../../lib/crashReports";
import type { CardProps } from "./cardProps";
import { SettingRow, SettingsCard } from "./Rows";

// Whether crash reports leave the machine; the reporter follows the switch at once.
export function PrivacyCard({ config, change }: Pick<CardProps, "config" | "change">) {
  const { t } = useTranslation();
  return (
    <SettingsCard name="privacy" title={t("settings.privacy")} description={t("settings.privacyDesc")}>
      <SettingRow
        name="sentry_enabled"
        label={t("settings.crashReports")}
        description={t("settings.crashReportsDesc")}
      >
        <Switch
          label={t("settings.crashReports")}
          checked={config.sentry_enabled}
          onCheckedChange={(on) => change({ sentry_enabled: on }, () => setCrashReportsDisabled(!on))}
        />
      </SettingRow>
    </SettingsCard>
  );
}
