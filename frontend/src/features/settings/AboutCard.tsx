import { useEffect, useState } from "react";
import { useTranslation } from "../../i18n/react";
import { BugIcon, CheckIcon, QuestionIcon } from "../../components/icons";
import { useTimedFlag } from "../../components/useTimedMark";
import { copyText } from "../../lib/clipboard";
import { interfaceErrorLog } from "../../lib/errorLog";
import { openUrl } from "../../lib/opener";
import { settingsApi } from "./api";
import { COPIED_MS, DOCS_URL, errorReport } from "./model";
import { SettingRow, SettingsCard } from "./Rows";
import { UpdateControl } from "./UpdateControl";

// The version and platform, the update check, help, and the error report when the page has recorded errors.
export function AboutCard({ platform }: { platform: string }) {
  const { t } = useTranslation();
  const [version, setVersion] = useState("dev");
  const [errorCount] = useState(() => interfaceErrorLog.length);
  const [reportCopied, flagReportCopied] = useTimedFlag(COPIED_MS);
  useEffect(() => {
    let alive = true;
    settingsApi.appVersion().then(
      (v) => alive && setVersion(typeof v === "string" && v !== "" ? v : "dev"),
      () => {},
    );
    return () => {
      alive = false;
    };
  }, []);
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
  return (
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
  );
}
