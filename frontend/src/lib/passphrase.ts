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
