import { WEB_APP_ORIGIN } from "../env";

export const PKCE_VERIFIER_KEY = "quindarex_pkce_verifier";
// The attempt's state is kept beside its verifier, so that a callback is checked on every path, the
// start-up one included: any page can launch the app with a callback URL.
export const SIGN_IN_STATE_KEY = "quindarex_pkce_state";
export const EXCHANGE_PATH = "/api/desktop-auth/exchange";
export const INVALID_AUTH_STATE = "Invalid auth state. Please try again.";

// A callback of another attempt. The sign-in screen names it in the user's language, not with the "Error: "
// text it gives the interface's own failures.
export class InvalidAuthStateError extends Error {
  constructor() {
    super(INVALID_AUTH_STATE);
    this.name = "InvalidAuthStateError";
  }
}

function read(key: string): string | null {
  try {
    return localStorage.getItem(key);
  } catch {
    return null;
  }
}

export function storeSignInAttempt(verifier: string, state: string): void {
  try {
    localStorage.setItem(PKCE_VERIFIER_KEY, verifier);
    localStorage.setItem(SIGN_IN_STATE_KEY, state);
  } catch {
    // Without storage the exchange reports the missing verifier.
  }
}

export function storedSignInState(): string | null {
  return read(SIGN_IN_STATE_KEY);
}

// Forgets the attempt: after a sign-in succeeded, or when a start-up exchange was given up.
export function clearSignInAttempt(): void {
  try {
    localStorage.removeItem(PKCE_VERIFIER_KEY);
    localStorage.removeItem(SIGN_IN_STATE_KEY);
  } catch {
    // Nothing stored, nothing to clear.
  }
}

function takeVerifier(): string | null {
  const verifier = read(PKCE_VERIFIER_KEY);
  try {
    localStorage.removeItem(PKCE_VERIFIER_KEY);
  } catch {
    // A verifier that cannot be removed cannot be read either.
  }
  return verifier;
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
