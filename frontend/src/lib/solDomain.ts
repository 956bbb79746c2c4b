import { isPublicKey } from "./amounts";
import { SNS_RESOLVER_ORIGIN } from "./env";

// The address a ".sol" name stands for, asked of the name service's resolver proxy; null for an unknown
// name, any failure, or an answer that is not a public key, so that money never goes to a garbled address.
export async function resolveSolDomain(
  name: string,
  origin: string = SNS_RESOLVER_ORIGIN,
): Promise<string | null> {
  const label = name.replace(/\.sol$/i, "");
  try {
    const response = await fetch(`${origin}/resolve/${encodeURIComponent(label)}`);
    if (!response.ok) return null;
    const body = (await response.json()) as { result?: unknown; s?: unknown } | null;
    const address = body?.result ?? body?.s;
    return typeof address === "string" && isPublicKey(address) ? address : null;
  } catch {
    return null;
  }
}
