import { invoke } from "../../bridge/invoke";

// The unlock screen's calls to the backend.
export const unlockApi = {
  unlockWallet: (passphrase: string) => invoke("unlock_wallet", { passphrase }),
  biometricUnlock: () => invoke("biometric_unlock"),
  biometricAvailable: () => invoke("biometric_available"),
  biometricEnrolled: () => invoke("biometric_enrolled"),
  enableBiometricUnlock: (passphrase: string) => invoke("enable_biometric_unlock", { passphrase }),
};
