import { invokePlugin } from "../bridge/invoke";

// The version of the application configuration, as the desktop shell reports it.
export function getAppVersion(): Promise<string> {
  return invokePlugin("plugin:app|version");
}
