import { useTranslation } from "../../i18n/react";
import { PauseIcon, PlayIcon } from "../../components/icons";
import { Button } from "../../components/ui/Button";
import { cn } from "../../lib/cn";
import { SettingRow, SettingsCard } from "./Rows";

// The stream's state and the pause of monitoring, as the sidebar shows them.
export function ConnectionCard({
  isConnected,
  isPaused,
  onTogglePause,
}: {
  isConnected: boolean;
  isPaused: boolean;
  onTogglePause: () => void;
}) {
  const { t } = useTranslation();
  return (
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
          {isPaused ? t("sidebar.paused") : isConnected ? t("sidebar.connected") : t("sidebar.disconnected")}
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
  );
}
