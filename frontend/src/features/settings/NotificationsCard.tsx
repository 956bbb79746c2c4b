import { useEffect, useState } from "react";
import { useTranslation } from "../../i18n/react";
import type { NotificationStatus } from "../../bridge/contract";
import { BellIcon, TriangleAlertIcon } from "../../components/icons";
import { Switch } from "../../components/Switch";
import { getNotificationStatus } from "../../lib/notifications";
import type { CardProps } from "./cardProps";
import { SettingRow, SettingsCard } from "./Rows";

// The notification sound, and a warning when the desktop refuses the app's notifications.
export function NotificationsCard({
  config,
  change,
  linux,
}: Pick<CardProps, "config" | "change"> & { linux: boolean }) {
  const { t } = useTranslation();
  const [notificationStatus, setNotificationStatus] = useState<NotificationStatus>("authorized");
  useEffect(() => {
    let alive = true;
    void getNotificationStatus().then((status) => alive && setNotificationStatus(status));
    return () => {
      alive = false;
    };
  }, []);
  return (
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
  );
}
