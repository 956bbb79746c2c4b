import { StrictMode } from "react";
import { createRoot } from "react-dom/client";
import { I18nProvider } from "./i18n/react";
import { startI18n } from "./i18n";
import { initCrashReports } from "./lib/crashReports";
import { BUILD_APP_VERSION, CRASH_REPORT_DSN } from "./lib/env";
import { AppShell } from "./shell/AppShell";
import { installDragRegions } from "./shell/dragRegion";
import { ErrorBoundary } from "./shell/ErrorBoundary";
import "./theme/theme.css";

// The crash-report client is set up, and the language's table loaded, before the shell first renders. A table
// that cannot load leaves the texts in English rather than the page blank.
initCrashReports({ dsn: CRASH_REPORT_DSN, appVersion: BUILD_APP_VERSION });
installDragRegions();
const { i18n, ready } = startI18n();

function render() {
  createRoot(document.getElementById("root")!).render(
    <StrictMode>
      <I18nProvider i18n={i18n}>
        <ErrorBoundary>
          <AppShell />
        </ErrorBoundary>
      </I18nProvider>
    </StrictMode>,
  );
}

ready.then(render, render);
