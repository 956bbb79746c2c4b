import { isWeakPassphrase, MIN_PASSPHRASE_LENGTH } from "../../lib/passphrase";

export { isWeakPassphrase, MIN_PASSPHRASE_LENGTH };

// The first failing check's translation key, or null when the passphrase is accepted.
export function passphraseProblem(passphrase: string, confirmation: string): string | null {
  if (!passphrase) return "onboarding.passphraseRequired";
  if (passphrase !== confirmation) return "onboarding.passphraseMismatch";
  if (passphrase.length < MIN_PASSPHRASE_LENGTH) return "onboarding.passphraseMinLength";
  if (isWeakPassphrase(passphrase)) return "onboarding.passphraseWeak";
  return null;
}
