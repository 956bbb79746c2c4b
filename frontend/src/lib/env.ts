// Build settings, given to the build as environment variables (frontend/CMakeLists.txt passes them on).
export const WEB_APP_ORIGIN: string = import.meta.env.VITE_WEB_APP_ORIGIN || "https://app.quindarex.io";
// Empty in tests and CI: the crash-report client is then never started.
export const CRASH_REPORT_DSN: string = import.meta.env.VITE_CRASH_REPORT_DSN ?? "";
export const BUILD_APP_VERSION: string = import.meta.env.VITE_APP_VERSION ?? "";
