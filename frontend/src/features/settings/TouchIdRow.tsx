import { useState } from "react";
import { useTranslation } from "../../i18n/react";
import { Switch } from "../../components/Switch";
import { Button } from "../../components/ui/Button";
import { Input } from "../../components/ui/Input";
import { SettingRow } from "./Rows";
import { settingsApi } from "./api";

export function TouchIdRow({
  enrolled,
  onEnrolled,
}: {
  enrolled: boolean;
  onEnrolled: (on: boolean) => void;
}) {
  const { t } = useTranslation();
  const [expanded, setExpanded] = useState(false);
  const [passphrase, setPassphrase] = useState("");
  const [error, setError] = useState<string | null>(null);
  const [saving, setSaving] = useState(false);

  const collapse = () => {
    setExpanded(false);
    setPassphrase("");
    setError(null);
  };
  const enable = () => {
    if (passphrase === "" || saving) return;
    setSaving(true);
    setError(null);
    settingsApi
      .enableBiometricUnlock(passphrase)
      .then(
        () => {
          onEnrolled(true);
          collapse();
        },
        (failure: unknown) => setError(failure instanceof Error ? failure.message : String(failure)),
      )
      .finally(() => setSaving(false));
  };

  return (
    <div className="flex flex-col gap-2 py-3" data-setting="touch_id">
      <SettingRow
        className="py-0"
        label={t("settings.touchIdUnlock")}
        description={expanded ? t("settings.touchIdEnableDesc") : t("settings.touchIdDesc")}
      >
        {!expanded && (
          <Switch
            label={t("settings.touchIdUnlock")}
            checked={enrolled}
            onCheckedChange={(on) => {
              if (on) setExpanded(true);
              else
                settingsApi.disableBiometricUnlock().then(
                  () => onEnrolled(false),
                  () => {},
                );
            }}
          />
        )}
      </SettingRow>
      {expanded && (
        <div className="flex flex-col gap-2">
          <Input
            type="password"
            autoFocus
            value={passphrase}
            placeholder={t("settings.walletPassphrase")}
            onChange={(event) => setPassphrase(event.target.value)}
            onKeyDown={(event) => {
              if (event.key === "Enter") enable();
            }}
          />
          {error && <p className="text-xs text-destructive">{error}</p>}
          <div className="flex gap-2">
            <Button size="sm" disabled={saving || passphrase === ""} onClick={enable}>
              {saving ? t("settings.saving") : t("settings.enable")}
            </Button>
            <Button size="sm" variant="outline" disabled={saving} onClick={collapse}>
              {t("settings.cancel")}
            </Button>
          </div>
        </div>
      )}
    </div>
  );
}
