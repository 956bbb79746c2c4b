import { StrictMode } from "react";
import { createRoot } from "react-dom/client";
import { I18nextProvider } from "react-i18next";
import { createI18n } from "./i18n";
import { initCrashReports } from "./lib/crashReports";
import { BUILD_APP_VERSION, CRASH_REPORT_DSN } from "./lib/env";
import { AppShell } from "./shell/AppShell";
import { installDragRegions } from "./shell/dragRegion";
import { ErrorBoundary } from "./shell/ErrorBoundary";
import "./theme/theme.css";

// The language and the crash-report client are set up before the shell first renders.
const i18n = createI18n();
initCrashReports({ dsn: CRASH_REPORT_DSN, appVersion: BUILD_APP_VERSION });
installDragRegions();

createRoot(document.getElementById("root")!).render(
  <StrictMode>
    <I18nextProvider i18n={i18n}>
      <ErrorBoundary>
        <AppShell />
      </ErrorBoundary>
    </I18nextProvider>
  </StrictMode>,
);
