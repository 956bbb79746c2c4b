import type { AppConfig } from "../../bridge/contract";
import { invoke } from "../../bridge/invoke";

export interface PageFacts {
  biometricAvailable: boolean;
  biometricEnrolled: boolean;
}

// Both answers or neither: a failure of one hides the Touch ID row.
export async function readBiometric(): Promise<PageFacts> {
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

export function saveConfig(config: AppConfig): Promise<null> {
  return invoke("save_config", { config });
}

export function readConfig(): Promise<AppConfig> {
  return invoke("get_config");
}
