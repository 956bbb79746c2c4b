import { shellApi } from "./api";

// The version of the application configuration, as the desktop shell reports it.
export function getAppVersion(): Promise<string> {
  return shellApi.appVersion();
}
