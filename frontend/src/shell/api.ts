import { invoke, invokePlugin } from "../bridge/invoke";

// The shell's calls to the backend and the desktop beside the settings.
export const shellApi = {
  loadConfig: () => invoke("load_config"),
  hasWallet: () => invoke("has_wallet"),
  lockWallet: () => invoke("lock_wallet"),
  // The version of the application configuration, as the desktop shell reports it.
  appVersion: () => invokePlugin("plugin:app|version"),
  startDragging: () => invokePlugin("plugin:window|start_dragging"),
};
