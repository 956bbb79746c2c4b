import { invokePlugin } from "../../bridge/invoke";

export const CALLBACK_SCHEME = "quindarex:";

function callbackParams(url: string): URLSearchParams | null {
  let parsed: URL;
  try {
    parsed = new URL(url);
  } catch {
    return null;
  }
  if (parsed.protocol !== CALLBACK_SCHEME || parsed.host !== "auth" || parsed.pathname !== "/callback")
    return null;
  return parsed.searchParams;
}

// The sign-in callback's code and state, only when both are present and not empty.
export function parseAuthCallback(url: string): { code: string; state: string } | null {
  const params = callbackParams(url);
  const code = params?.get("code");
  const state = params?.get("state");
  return code && state ? { code, state } : null;
}

// The start-up path takes a callback with a code; its state is checked against the stored attempt.
export function startupCallback(url: string): { code: string; state: string } | null {
  const params = callbackParams(url);
  const code = params?.get("code");
  return code ? { code, state: params?.get("state") ?? "" } : null;
}

// The URLs the app was opened with; none when the shell cannot say.
export async function getStartupDeepLinks(): Promise<string[]> {
  try {
    const urls = await invokePlugin("plugin:deep-link|get_current");
    return Array.isArray(urls) ? urls.filter((u): u is string => typeof u === "string") : [];
  } catch {
    return [];
  }
}
