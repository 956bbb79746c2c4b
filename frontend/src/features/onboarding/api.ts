import { invoke } from "../../bridge/invoke";

// The onboarding's calls to the backend beside the settings, each with its arguments as the commands take them.
export const onboardingApi = {
  importWallet: (secretKeyB58: string, passphrase: string) =>
    invoke("import_wallet", { secretKeyB58, passphrase }),
  generateWallet: (passphrase: string) => invoke("generate_wallet", { passphrase }),
  registerWallet: (walletPubkey: string) => invoke("register_wallet", { walletPubkey }),
};
