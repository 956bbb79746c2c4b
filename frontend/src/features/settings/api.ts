import { invoke, invokePlugin } from "../../bridge/invoke";
import { readSettings, saveSettings, saveWatchWallets } from "../../lib/settings";

export interface PageFacts {
  biometricAvailable: boolean;
  biometricEnrolled: boolean;
}

// Both answers or neither: a failure of one hides the Touch ID row.
async function readBiometric(): Promise<PageFacts> {
  try {
    const [available, enrolled] = await Promise.all([
      invoke("biometric_available"),
      invoke("biometric_enrolled"),
    ]);
    return { biometricAvailable: available === true, biometricEnrolled: enrolled === true };
  } catch {
    return { biometricAvailable: false, biometricEnrolled: false };
  }
}

// The settings page's calls to the backend, each with its arguments as the commands take them.
export const settingsApi = {
  readConfig: readSettings,
  saveConfig: saveSettings,
  readBiometric,
  appVersion: () => invokePlugin("plugin:app|version"),
  lockWallet: () => invoke("lock_wallet"),
  setTrayVisible: (visible: boolean) => invoke("set_tray_visible", { visible }),
  enableBiometricUnlock: (passphrase: string) => invoke("enable_biometric_unlock", { passphrase }),
  disableBiometricUnlock: () => invoke("disable_biometric_unlock"),
  saveWatchWallets,
};
