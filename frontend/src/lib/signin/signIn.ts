import { invoke, invokePlugin } from "../../bridge/invoke";
import { WEB_APP_ORIGIN } from "../env";
import { codeChallenge, createCodeVerifier } from "./pkce";
import { InvalidAuthStateError, clearSignInAttempt, exchangeAuthCode, storeSignInAttempt } from "./exchange";

export type SignInPage = "sign-in" | "sign-up";

// The web app's page, which returns to the app through the callback with the state and a one-time code.
export function signInPageUrl(page: SignInPage, state: string, challenge: string): string {
  const next = `/desktop-auth?state=${state}&code_challenge=${challenge}`;
  return `${WEB_APP_ORIGIN}/auth/${page}?next=${encodeURIComponent(next)}`;
}

// Whether the browser took the page. When it did not, the attempt stands all the same: its page, opened in a
// browser by hand, returns through the callback like any other.
export type SignInOpening = { opened: true } | { opened: false; url: string; reason: string };

export async function startSignInPage(page: SignInPage, state: string): Promise<SignInOpening> {
  const verifier = createCodeVerifier();
  storeSignInAttempt(verifier, state);
  const challenge = await codeChallenge(verifier);
  const url = signInPageUrl(page, state, challenge);
  try {
    await invokePlugin("plugin:opener|open_url", { url });
    return { opened: true };
  } catch (failure) {
    return { opened: false, url, reason: failure instanceof Error ? failure.message : String(failure) };
  }
}

export function startSignIn(state: string): Promise<SignInOpening> {
  return startSignInPage("sign-in", state);
}

export function startSignUp(state: string): Promise<SignInOpening> {
  return startSignInPage("sign-up", state);
}

// A callback whose state is not the attempt's is refused before anything is exchanged; the verifier stays,
// so the attempt's own callback still succeeds.
export async function completeSignIn(
  callback: { code: string; state: string },
  expectedState: string,
): Promise<void> {
  if (!expectedState || callback.state !== expectedState) throw new InvalidAuthStateError();
  const key = await exchangeAuthCode(callback.code);
  await invoke("save_api_key", { key });
  clearSignInAttempt();
}
