import { useTranslation } from "../../i18n/react";
import { Switch } from "../../components/Switch";
import { SUPPORTED_LANGUAGES, baseLanguage } from "../../i18n/languages";
import { FrontendBus } from "../../lib/bus";
import { CURRENCY_GROUPS } from "../../lib/currency";
import { settingsApi } from "./api";
import type { CardProps } from "./cardProps";
import { SELECT_CLASS, SettingRow, SettingsCard } from "./Rows";

// The currency, the language and what the app shows beside the page.
export function DisplayCard({
  config,
  change,
  linux,
}: Pick<CardProps, "config" | "change"> & { linux: boolean }) {
  const { t, i18n } = useTranslation();
  const language = baseLanguage(i18n.language || "en");
  return (
    <SettingsCard name="display" title={t("settings.display")} description={t("settings.customizeValues")}>
      <SettingRow name="currency" label={t("settings.currency")} description={t("settings.currencyDesc")}>
        <select
          data-no-drag=""
          aria-label={t("settings.currency")}
          className={SELECT_CLASS}
          value={config.currency}
          onChange={(event) => {
            const code = event.target.value;
            change({ currency: code }, () => FrontendBus.publish("currency-changed", code));
          }}
        >
          {CURRENCY_GROUPS.map((group) => (
            <optgroup key={group.groupKey} label={t(group.groupKey)}>
              {group.currencies.map((c) => (
                <option key={c.code} value={c.code}>
                  {t(c.labelKey)}
                </option>
              ))}
            </optgroup>
          ))}
        </select>
      </SettingRow>
      <SettingRow name="language" label={t("settings.language")} description={t("settings.languageDesc")}>
        <select
          data-no-drag=""
          aria-label={t("settings.language")}
          className={SELECT_CLASS}
          value={language}
          onChange={(event) => void i18n.changeLanguage(event.target.value)}
        >
          {SUPPORTED_LANGUAGES.map((l) => (
            <option key={l.code} value={l.code}>
              {l.name}
            </option>
          ))}
        </select>
      </SettingRow>
      <SettingRow name="show_usd1" label={t("settings.showUsd1")} description={t("settings.showUsd1Desc")}>
        <Switch
          label={t("settings.showUsd1")}
          checked={config.show_usd1}
          onCheckedChange={(on) =>
            change({ show_usd1: on }, () => FrontendBus.publish("show-usd1-changed", on))
          }
        />
      </SettingRow>
      <SettingRow
        name="show_tray_icon"
        label={t("settings.menuBarIcon")}
        description={linux ? t("settings.menuBarIconDescLinux") : t("settings.menuBarIconDesc")}
      >
        <Switch
          label={t("settings.menuBarIcon")}
          checked={config.show_tray_icon}
          onCheckedChange={(on) => change({ show_tray_icon: on }, () => settingsApi.setTrayVisible(on))}
        />
      </SettingRow>
      <SettingRow
        name="connect_on_startup"
        label={t("settings.connectOnStartup")}
        description={t("settings.connectOnStartupDesc")}
      >
        <Switch
          label={t("settings.connectOnStartup")}
          checked={config.connect_on_startup}
          onCheckedChange={(on) => change({ connect_on_startup: on })}
        />
      </SettingRow>
    </SettingsCard>
  );
}
