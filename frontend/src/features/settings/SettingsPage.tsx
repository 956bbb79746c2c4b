import { useEffect, useRef, useState } from "react";
import { useTranslation } from "../../i18n/react";
import type { AppConfig, NotificationStatus } from "../../bridge/contract";
import {
  BellIcon,
  BugIcon,
  CheckIcon,
  CopyIcon,
  EyeIcon,
  EyeOffIcon,
  LockIcon,
  LogOutIcon,
  PauseIcon,
  PlayIcon,
  QuestionIcon,
  TriangleAlertIcon,
} from "../../components/icons";
import { Switch } from "../../components/Switch";
import { useTimedFlag } from "../../components/useTimedMark";
import { Button } from "../../components/ui/Button";
import { Input } from "../../components/ui/Input";
import { Skeleton } from "../../components/ui/Skeleton";
import { SUPPORTED_LANGUAGES, baseLanguage } from "../../i18n/languages";
import { FrontendBus } from "../../lib/bus";
import { copyText } from "../../lib/clipboard";
import { cn } from "../../lib/cn";
import { setCrashReportsDisabled } from "../../lib/crashReports";
import { CURRENCY_GROUPS } from "../../lib/currency";
import { interfaceErrorLog, recordError } from "../../lib/errorLog";
import { getNotificationStatus } from "../../lib/notifications";
import { desktopPlatform } from "../../lib/platform";
import { showToast } from "../../lib/toast";
import {
  ASTRALANE_REGIONS,
  AUTO_LOCK_CHOICES,
  DOCS_URL,
  SEND_MODES,
  errorReport,
  maskedRpcUrl,
  sendModeDescriptionKey,
  tipLamports,
  withFallbacks,
} from "./model";
import { SELECT_CLASS, SettingRow, SettingsCard } from "./Rows";
import { settingsApi } from "./api";
import { TouchIdRow } from "./TouchIdRow";
import { TradingCard } from "./TradingCard";
import { UpdateControl } from "./UpdateControl";
import { failureText } from "../../lib/failure";
import { openUrl } from "../../lib/opener";

const COPIED_MS = 2_000;

export interface SettingsPageProps {
  onLock: () => void;
  isConnected: boolean;
  isPaused: boolean;
  onTogglePause: () => void;
}

function PageSkeleton() {
  const card = (rows: number, button: boolean) => (
    <div className="flex flex-col gap-4 rounded-xl border border-border p-5">
      <Skeleton className="h-4 w-40" />
      <Skeleton className="h-3 w-64" />
      {Array.from({ length: rows }, (_, i) => (
        <div key={i} className="flex items-center justify-between gap-4 border-t border-border pt-4">
          <div className="flex flex-col gap-2">
            <Skeleton className="h-3 w-32" />
            <Skeleton className="h-3 w-52" />
          </div>
          <Skeleton className={button && i === rows - 1 ? "h-8 w-20" : "h-5 w-9 rounded-full"} />
        </div>
      ))}
    </div>
  );
  return (
    <div data-settings-skeleton="" className="flex flex-col gap-6">
      {card(4, false)}
      {card(2, true)}
    </div>
  );
}

// The dashboard's settings view: one copy of the settings read when it is shown, each control replacing one
// key and sending the whole copy back. A save the backend refuses is shown, and the page then shows what the
// backend holds.
export function SettingsPage({ onLock, isConnected, isPaused, onTogglePause }: SettingsPageProps) {
  const { t, i18n } = useTranslation();
  const platform = desktopPlatform();
  const linux = platform === "Linux";
  const [config, setConfig] = useState<AppConfig | null>(null);
  const [revision, setRevision] = useState(0);
  const [biometric, setBiometric] = useState({ biometricAvailable: false, biometricEnrolled: false });
  const [version, setVersion] = useState("dev");
  const [errorCount] = useState(() => interfaceErrorLog.length);
  const [notificationStatus, setNotificationStatus] = useState<NotificationStatus>("authorized");
  const [keyShown, setKeyShown] = useState(false);
  const [keyCopied, flagKeyCopied] = useTimedFlag(COPIED_MS);
  const [reportCopied, flagReportCopied] = useTimedFlag(COPIED_MS);
  const [rpcFocused, setRpcFocused] = useState(false);
  const [advanced, setAdvanced] = useState(false);
  const [tipDraft, setTipDraft] = useState<string | null>(null);
  const alive = useRef(true);

  useEffect(() => {
    alive.current = true;
    settingsApi.readConfig().then(
      (read) => alive.current && setConfig(withFallbacks(read)),
      (failure: unknown) => console.error("The settings could not be read:", failure),
    );
    void settingsApi.readBiometric().then((facts) => alive.current && setBiometric(facts));
    settingsApi.appVersion().then(
      (v) => alive.current && setVersion(typeof v === "string" && v !== "" ? v : "dev"),
      () => {},
    );
    void getNotificationStatus().then((status) => alive.current && setNotificationStatus(status));
    return () => {
      alive.current = false;
    };
  }, []);

  if (config === null) {
    return (
      <div className="min-h-0 flex-1 overflow-y-auto">
        <div className="mx-auto w-full max-w-[672px] p-6">
          <PageSkeleton />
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
  const openHelp = () => {
    openUrl(DOCS_URL).catch(() => {
      window.open(DOCS_URL, "_blank");
    });
  };
  const copyReport = () => {
    void copyText(errorReport(interfaceErrorLog, version, platform, Date.now())).then(
      (copied) => copied && flagReportCopied(),
    );
  };

  const language = baseLanguage(i18n.language || "en");
  const tipShown = config.send_mode === "helius_sender" || config.send_mode === "astralane";
  const regionKnown = ASTRALANE_REGIONS.some(([value]) => value === config.astralane_region);

  return (
    <div className="min-h-0 flex-1 overflow-y-auto" data-settings-page="">
      <div className="mx-auto flex w-full max-w-[672px] flex-col gap-6 p-6">
        <SettingsCard name="connection" title={t("settings.connectionAccount")}>
          <SettingRow
            name="connection_status"
            label={t("settings.connectionStatus")}
            description={t("settings.connectionStatusDesc")}
          >
            <span className="flex items-center gap-2 text-sm" data-connection-word="">
              <span
                className="size-2 rounded-full"
                style={{ backgroundColor: isPaused ? "#FF9F0A" : isConnected ? "#30D158" : "#FF453A" }}
              />
              {isPaused
                ? t("sidebar.paused")
                : isConnected
                  ? t("sidebar.connected")
                  : t("sidebar.disconnected")}
            </span>
          </SettingRow>
          <SettingRow
            name="pause"
            label={t("settings.pauseMonitoring")}
            description={t("settings.pauseMonitoringDesc")}
          >
            <Button
              size="sm"
              variant="outline"
              className={cn(isPaused && "border-[#30d158]/40 bg-[#30d158]/15 text-[#30d158]")}
              onClick={onTogglePause}
            >
              {isPaused ? <PlayIcon /> : <PauseIcon />}
              {isPaused ? t("sidebar.resume") : t("sidebar.pause")}
            </Button>
          </SettingRow>
        </SettingsCard>

        <SettingsCard name="network" title={t("settings.network")} description={t("settings.networkDesc")}>
          <div className="flex flex-col gap-2 py-3" data-setting="api_key">
            <label className="text-sm font-medium" htmlFor="settings-api-key">
              {t("connectionPage.apiKey")}
            </label>
            <div className="flex items-center gap-1">
              <Input
                id="settings-api-key"
                dir="ltr"
                type={keyShown ? "text" : "password"}
                value={config.api_key ?? ""}
                onChange={(event) => edit({ api_key: event.target.value })}
                onBlur={(event) => change({ api_key: event.target.value === "" ? null : event.target.value })}
              />
              <Button
                variant="ghost"
                size="icon"
                aria-label={t("connectionPage.apiKey")}
                data-reveal-key=""
                onClick={() => setKeyShown(!keyShown)}
              >
                {keyShown ? <EyeOffIcon /> : <EyeIcon />}
              </Button>
              <Button
                variant="ghost"
                size="icon"
                data-copy-key=""
                aria-label={t("settings.copied")}
                onClick={() => {
                  if (config.api_key)
                    void copyText(config.api_key).then((copied) => copied && flagKeyCopied());
                }}
              >
                {keyCopied ? <CheckIcon className="text-positive" /> : <CopyIcon />}
              </Button>
            </div>
          </div>
          <div className="flex flex-col gap-2 py-3" data-setting="rpc_url">
            <label className="text-sm font-medium" htmlFor="settings-rpc-url">
              {t("connectionPage.rpcUrl")}
            </label>
            <Input
              id="settings-rpc-url"
              dir="ltr"
              value={rpcFocused ? config.rpc_url : maskedRpcUrl(config.rpc_url)}
              placeholder="https://api.mainnet-beta.solana.com"
              onFocus={() => setRpcFocused(true)}
              onChange={(event) => edit({ rpc_url: event.target.value })}
              onBlur={(event) => {
                setRpcFocused(false);
                change({ rpc_url: event.target.value });
              }}
            />
            <p className="text-xs text-muted-foreground">{t("connectionPage.rpcRecommendation")}</p>
          </div>
          <div className="flex flex-col gap-3 py-3">
            <button
              type="button"
              data-no-drag=""
              data-advanced={advanced ? "open" : "closed"}
              className="self-start text-sm font-medium text-muted-foreground hover:text-foreground"
              onClick={() => setAdvanced(!advanced)}
            >
              {`${advanced ? "\u25BE" : "\u25B8"} ${t("connectionPage.advanced")}`}
            </button>
            {advanced && (
              <div className="flex flex-col gap-4" data-advanced-block="">
                <div className="flex flex-col gap-2" data-setting="send_mode">
                  <span className="text-sm font-medium">{t("connectionPage.sendMode")}</span>
                  <div className="flex gap-2">
                    {SEND_MODES.map(([mode, label]) => (
                      <Button
                        key={mode}
                        size="sm"
                        data-send-mode={mode}
                        variant={config.send_mode === mode ? "default" : "secondary"}
                        onClick={() => change({ send_mode: mode })}
                      >
                        {label}
                      </Button>
                    ))}
                  </div>
                  <p className="text-xs text-muted-foreground">
                    {t(sendModeDescriptionKey(config.send_mode))}
                  </p>
                </div>
                {tipShown && (
                  <div className="flex flex-col gap-2" data-setting="tip">
                    <label className="text-sm font-medium" htmlFor="settings-tip">
                      {t("connectionPage.senderTip")}
                    </label>
                    <Input
                      id="settings-tip"
                      type="number"
                      step="0.0001"
                      value={tipDraft ?? String(Number(config.tip_lamports) / 1e9)}
                      onChange={(event) => {
                        // The copy holds the clamped amount at every keystroke; the text stays as typed
                        // until the field is left, so that "0.001" can be typed through "0".
                        setTipDraft(event.target.value);
                        edit({ tip_lamports: tipLamports(event.target.value) });
                      }}
                      onBlur={() => {
                        setTipDraft(null);
                        save(config);
                      }}
                      className="w-40"
                    />
                    <p className="text-xs text-muted-foreground">{t("connectionPage.tipDesc")}</p>
                    <p className="text-xs text-muted-foreground">{t("connectionPage.tipMinMax")}</p>
                  </div>
                )}
                {config.send_mode === "astralane" && (
                  <div className="flex flex-col gap-2" data-setting="astralane">
                    <label className="text-sm font-medium" htmlFor="settings-astralane-key">
                      {t("connectionPage.astralaneApiKey")}
                    </label>
                    <div className="flex gap-2">
                      <Input
                        id="settings-astralane-key"
                        dir="ltr"
                        type="password"
                        value={config.astralane_api_key ?? ""}
                        placeholder={t("connectionPage.yourAstralaneKey")}
                        onChange={(event) => edit({ astralane_api_key: event.target.value })}
                        onBlur={(event) =>
                          change({ astralane_api_key: event.target.value === "" ? null : event.target.value })
                        }
                      />
                      <select
                        data-no-drag=""
                        aria-label={t("connectionPage.astralaneApiKey")}
                        className={SELECT_CLASS}
                        value={regionKnown ? config.astralane_region : ASTRALANE_REGIONS[0][0]}
                        onChange={(event) => change({ astralane_region: event.target.value })}
                      >
                        {ASTRALANE_REGIONS.map(([value, key]) => (
                          <option key={value} value={value}>
                            {t(key)}
                          </option>
                        ))}
                      </select>
                    </div>
                  </div>
                )}
              </div>
            )}
          </div>
        </SettingsCard>

        <SettingsCard
          name="display"
          title={t("settings.display")}
          description={t("settings.customizeValues")}
        >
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
          <SettingRow
            name="show_usd1"
            label={t("settings.showUsd1")}
            description={t("settings.showUsd1Desc")}
          >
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

        <SettingsCard
          name="notifications"
          title={t("settings.notifications")}
          description={t("settings.notificationsDesc")}
          icon={<BellIcon size={14} />}
        >
          {notificationStatus === "denied" && (
            <div
              data-notifications-denied=""
              className="my-3 flex gap-3 rounded-lg border border-yellow-500/30 bg-yellow-500/10 p-3 text-yellow-700 dark:text-yellow-400"
            >
              <TriangleAlertIcon className="mt-0.5 shrink-0" />
              <div className="flex flex-col gap-1">
                <span className="text-sm font-semibold">{t("settings.notifDeniedTitle")}</span>
                <span className="text-xs">
                  {linux ? t("settings.notifDeniedDescLinux") : t("settings.notifDeniedDesc")}
                </span>
              </div>
            </div>
          )}
          <SettingRow
            name="notification_sound"
            label={t("settings.notificationSound")}
            description={t("settings.notificationSoundDesc")}
          >
            <Switch
              label={t("settings.notificationSound")}
              checked={config.notification_sound}
              onCheckedChange={(on) => change({ notification_sound: on })}
            />
          </SettingRow>
        </SettingsCard>

        <TradingCard key={revision} config={config} onConfigChange={setConfig} onSave={save} />

        <SettingsCard
          name="security"
          title={t("settings.security")}
          description={t("settings.walletProtection")}
        >
          {biometric.biometricAvailable && !linux && (
            <TouchIdRow
              enrolled={biometric.biometricEnrolled}
              onEnrolled={(on) => setBiometric({ ...biometric, biometricEnrolled: on })}
            />
          )}
          <SettingRow
            name="auto_lock"
            label={t("settings.autoLock")}
            description={t("settings.autoLockDesc")}
          >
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

        <SettingsCard name="about" title={t("settings.about")}>
          <SettingRow name="version" label={t("settings.version")}>
            <span className="font-mono text-sm text-muted-foreground" data-app-version="">
              {version}
            </span>
          </SettingRow>
          <SettingRow name="platform" label={t("settings.platform")}>
            <span className="text-sm text-muted-foreground" data-platform="">
              {platform}
            </span>
          </SettingRow>
          <div className="py-2">
            <UpdateControl />
          </div>
          <div className="flex flex-col py-2">
            <button
              type="button"
              data-no-drag=""
              data-help=""
              onClick={openHelp}
              className="flex items-center gap-2 rounded-md px-1 py-2 text-sm hover:bg-accent/50"
            >
              <QuestionIcon />
              {t("settings.getHelp")}
            </button>
            {errorCount > 0 && (
              <button
                type="button"
                data-no-drag=""
                data-copy-report=""
                onClick={copyReport}
                className="flex items-center gap-2 rounded-md px-1 py-2 text-sm hover:bg-accent/50"
              >
                {reportCopied ? <CheckIcon className="text-positive" /> : <BugIcon />}
                {reportCopied ? t("settings.copied") : t("settings.copyErrorReport")}
              </button>
            )}
          </div>
        </SettingsCard>

        <Button variant="destructive" className="w-full" data-logout="" onClick={lock}>
          <LogOutIcon />
          {t("settings.logout")}
        </Button>
      </div>
    </div>
  );
}
