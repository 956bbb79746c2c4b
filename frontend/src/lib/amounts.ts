// Amounts typed by the user become exact base units here, and base units become text, with bigint only:
// a token balance above 2^53 base units must reach the backend to the last unit.

const DIGITS = /^[0-9]+$/;

export const BASE58_ALPHABET = "123456789ABCDEFGHJKLMNPQRSTUVWXYZabcdefghijkmnopqrstuvwxyz";
export const BASE58_ADDRESS_PATTERN = /^[1-9A-HJ-NP-Za-km-z]{32,44}$/;
export const SOL_DOMAIN_PATTERN = /^[A-Za-z0-9_-]+\.sol$/;

// What Max leaves behind in a SOL balance for the fees: 0.005 SOL.
export const SOL_SEND_RESERVE_LAMPORTS = 5_000_000n;
export const LAMPORTS_PER_SOL = 1_000_000_000n;
export const U64_MAX = 2n ** 64n - 1n;

export function toBigInt(value: number | bigint | string | null | undefined): bigint {
  if (typeof value === "bigint") return value;
  if (typeof value === "number") return Number.isSafeInteger(value) && value >= 0 ? BigInt(value) : 0n;
  if (typeof value === "string" && DIGITS.test(value)) return BigInt(value);
  return 0n;
}

// The decimal text in base units, or null when it is not a plain non-negative decimal number. Digits beyond
// the token's decimals are dropped, not rounded; the empty text and a lone point give 0. What no unsigned
// 64-bit amount can hold is refused, since no command could carry it.
export function parseBaseUnits(text: string, decimals: number): bigint | null {
  if (!Number.isInteger(decimals) || decimals < 0) return null;
  const parts = text.split(".");
  if (parts.length > 2) return null;
  const whole = parts[0] === "" ? "0" : parts[0]!;
  const fraction = parts[1] ?? "";
  if (!DIGITS.test(whole) || (fraction !== "" && !DIGITS.test(fraction))) return null;
  const cut = fraction.padEnd(decimals, "0").slice(0, decimals);
  const units = BigInt(whole) * 10n ** BigInt(decimals) + (cut === "" ? 0n : BigInt(cut));
  return units > U64_MAX ? null : units;
}

function groupThousands(digits: string): string {
  return digits.replace(/\B(?=(\d{3})+(?!\d))/g, ",");
}

// The whole part grouped en-US, then at most six fraction digits, cut and without trailing zeros.
export function formatBaseUnits(amount: bigint, decimals: number, grouping = true): string {
  const scale = 10n ** BigInt(Math.max(0, decimals));
  const whole = (amount / scale).toString();
  const wholeText = grouping ? groupThousands(whole) : whole;
  const fraction = decimals > 0 ? (amount % scale).toString().padStart(decimals, "0").replace(/0+$/, "") : "";
  return fraction === "" ? wholeText : `${wholeText}.${fraction.slice(0, 6)}`;
}

// What Max fills in: the SOL balance less the reserve, or a token's whole balance as far as six decimals go.
export function maxSolText(lamports: bigint): string {
  const rest = lamports > SOL_SEND_RESERVE_LAMPORTS ? lamports - SOL_SEND_RESERVE_LAMPORTS : 0n;
  const whole = (rest / LAMPORTS_PER_SOL).toString();
  const fraction = (rest % LAMPORTS_PER_SOL).toString().padStart(9, "0").replace(/0+$/, "");
  return fraction === "" ? whole : `${whole}.${fraction}`;
}

export function maxTokenText(amount: bigint, decimals: number): string {
  return formatBaseUnits(amount, decimals, false);
}

// A SOL balance as shown beside the asset: two to four decimals, en-US grouping.
export function solBalanceText(lamports: bigint): string {
  return (Number(lamports) / 1e9).toLocaleString("en-US", {
    minimumFractionDigits: 2,
    maximumFractionDigits: 4,
  });
}

// Keeps the digits and points of a keystroke's text; null when it would hold a second point.
export function cleanAmountInput(text: string): string | null {
  const kept = text.replace(/[^0-9.]/g, "");
  return kept.split(".").length > 2 ? null : kept;
}

// A base58 text that decodes to exactly 32 bytes: the form of every Solana public key.
export function isPublicKey(text: string): boolean {
  if (!BASE58_ADDRESS_PATTERN.test(text)) return false;
  let value = 0n;
  for (const char of text) value = value * 58n + BigInt(BASE58_ALPHABET.indexOf(char));
  let bytes = 0;
  while (value > 0n) {
    value >>= 8n;
    bytes += 1;
  }
  const leadingOnes = text.length - text.replace(/^1+/, "").length;
  return bytes + leadingOnes === 32;
}
