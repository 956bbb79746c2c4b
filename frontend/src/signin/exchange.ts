import { WEB_APP_ORIGIN } from "../env";

export const PKCE_VERIFIER_KEY = "quindarex_pkce_verifier";
export const EXCHANGE_PATH = "/api/desktop-auth/exchange";

function takeVerifier(): string | null {
  try {
    const verifier = localStorage.getItem(PKCE_VERIFIER_KEY);
    localStorage.removeItem(PKCE_VERIFIER_KEY);
    return verifier;
  } catch {
    return null;
  }
}

// Trades a one-time code for the API key; the stored verifier is consumed before anything is sent.
export async function exchangeAuthCode(code: string): Promise<string> {
  const verifier = takeVerifier();
  if (!verifier) throw new Error("PKCE verifier not found. Please sign in again.");
  const response = await fetch(WEB_APP_ORIGIN + EXCHANGE_PATH, {
    method: "POST",
    headers: { "Content-Type": "application/json" },
    body: JSON.stringify({ code, code_verifier: verifier }),
  });
  let body: unknown = {};
  try {
    body = await response.json();
  } catch {
    body = {};
  }
  const record = (typeof body === "object" && body !== null ? body : {}) as Record<string, unknown>;
  if (!response.ok) {
    throw new Error(typeof record.error === "string" ? record.error : "Failed to exchange code for API key");
  }
  return record.api_key as string;
}
