// Well-known passwords of 8 to 10 characters that guessing tools try first.
const WEAK_PASSPHRASES = new Set([
  "password",
  "password1",
  "12345678",
  "123456789",
  "1234567890",
  "qwertyuiop",
  "qwerty123",
  "iloveyou",
  "sunshine",
  "football",
  "abcdefgh",
  "abc12345",
  "baseball",
  "trustno1",
  "letmein1",
]);

export const MIN_PASSPHRASE_LENGTH = 8;

export function isWeakPassphrase(passphrase: string): boolean {
  const lower = passphrase.toLowerCase();
  if (WEAK_PASSPHRASES.has(lower)) return true;
  if (new Set(Array.from(lower)).size <= 2) return true;
  if (/^[0-9]+$/.test(passphrase)) return true;
  const classes = [/[a-z]/, /[A-Z]/, /[0-9]/, /[^a-zA-Z0-9]/].filter((c) => c.test(passphrase)).length;
  return classes < 2;
}

// The first failing check's translation key, or null when the passphrase is accepted.
export function passphraseProblem(passphrase: string, confirmation: string): string | null {
  if (!passphrase) return "onboarding.passphraseRequired";
  if (passphrase !== confirmation) return "onboarding.passphraseMismatch";
  if (passphrase.length < MIN_PASSPHRASE_LENGTH) return "onboarding.passphraseMinLength";
  if (isWeakPassphrase(passphrase)) return "onboarding.passphraseWeak";
  return null;
}
