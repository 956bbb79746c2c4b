import { invoke, invokePlugin } from "../../bridge/invoke";
import { WEB_APP_ORIGIN } from "../env";
import { codeChallenge, createCodeVerifier } from "./pkce";
import { INVALID_AUTH_STATE, clearSignInAttempt, exchangeAuthCode, storeSignInAttempt } from "./exchange";

export type SignInPage = "sign-in" | "sign-up";

// The web app's page, which returns to the app through the callback with the state and a one-time code.
export function signInPageUrl(page: SignInPage, state: string, challenge: string): string {
  const next = `/desktop-auth?state=${state}&code_challenge=${challenge}`;
  return `${WEB_APP_ORIGIN}/auth/${page}?next=${encodeURIComponent(next)}`;
}

async function start(page: SignInPage, state: string): Promise<void> {
  const verifier = createCodeVerifier();
  storeSignInAttempt(verifier, state);
  const challenge = await codeChallenge(verifier);
  await invokePlugin("plugin:opener|open_url", { url: signInPageUrl(page, state, challenge) });
}

export function startSignIn(state: string): Promise<void> {
  return start("sign-in", state);
}

export function startSignUp(state: string): Promise<void> {
  return start("sign-up", state);
}

// A callback whose state is not the attempt's is refused before anything is exchanged; the verifier stays,
// so the attempt's own callback still succeeds.
export async function completeSignIn(
  callback: { code: string; state: string },
  expectedState: string,
): Promise<void> {
  if (!expectedState || callback.state !== expectedState) throw new Error(INVALID_AUTH_STATE);
  const key = await exchangeAuthCode(callback.code);
  await invoke("save_api_key", { key });
  clearSignInAttempt();
}
