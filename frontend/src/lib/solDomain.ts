import { SNS_RESOLVER_ORIGIN } from "./env";

// The whole text is 32 to 44 characters of the base58 alphabet.
export const BASE58_ADDRESS_PATTERN = /^[1-9A-HJ-NP-Za-km-z]{32,44}$/;
// The whole text is a name of ASCII letters, digits, "_" or "-" with ".sol" in lower case after it.
export const SOL_DOMAIN_PATTERN = /^[A-Za-z0-9_-]+\.sol$/;

// The address a ".sol" name stands for, or null: a refused request, an unreadable answer or an answer that
// is no address all give null.
export async function resolveSolDomain(
  name: string,
  fetcher: typeof fetch = (...args) => fetch(...args),
): Promise<string | null> {
  const label = name.replace(/\.sol$/i, "");
  try {
    const response = await fetcher(`${SNS_RESOLVER_ORIGIN}/resolve/${encodeURIComponent(label)}`);
    if (!response.ok) return null;
    const body = (await response.json()) as { result?: unknown; s?: unknown } | null;
    const address = body?.result ?? body?.s;
    return typeof address === "string" && BASE58_ADDRESS_PATTERN.test(address) ? address : null;
  } catch {
    return null;
  }
}
