import { afterEach, describe, expect, it, vi } from "vitest";
import { parseAuthCallback } from "../../../../src/lib/signin/callback";
import { PKCE_VERIFIER_KEY, SIGN_IN_STATE_KEY } from "../../../../src/lib/signin/exchange";
import { codeChallenge, createCodeVerifier, newSignInState } from "../../../../src/lib/signin/pkce";
import { completeSignIn, signInPageUrl, startSignIn, startSignUp } from "../../../../src/lib/signin/signIn";
import { installFakeBridge } from "../../../support/fakeBridge";
import { ok, refuse } from "../../../support/fixtures";

function answer(status: number, body: unknown) {
  return vi.fn(async (_url: string, _init?: RequestInit) => new Response(JSON.stringify(body), { status }));
}

describe("sign-in", () => {
  afterEach(() => vi.unstubAllGlobals());

  it("makes 43-character verifiers and the S256 challenge of RFC 7636", async () => {
    for (let i = 0; i < 20; i++) expect(createCodeVerifier()).toMatch(/^[A-Za-z0-9_-]{43}$/);
    expect(await codeChallenge("dBjftJeZ4CVP-mB92K27uhbUJU1p1r_wW1gFWFOEjXk")).toBe(
      "E9Melhoa2OwvFrEMTJguCHaoeK1t8URWbuGJSstw-cM",
    );
    expect(newSignInState()).toMatch(/^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$/);
  });

  it("opens the sign-in and sign-up pages with the state and challenge in next", async () => {
    expect(signInPageUrl("sign-in", "st", "ch")).toBe(
      "https://app.quindarex.io/auth/sign-in?next=%2Fdesktop-auth%3Fstate%3Dst%26code_challenge%3Dch",
    );
    const shell = installFakeBridge(window, { "plugin:opener|open_url": ok(null) });
    expect(await startSignUp("state-1")).toEqual({ opened: true });
    const verifier = localStorage.getItem(PKCE_VERIFIER_KEY)!;
    expect(localStorage.getItem(SIGN_IN_STATE_KEY)).toBe("state-1");
    const { url } = JSON.parse(shell.calls[0]!.args);
    expect(url).toBe(signInPageUrl("sign-up", "state-1", await codeChallenge(verifier)));
  });

  it("answers the page and the opener's refusal when the browser cannot be opened, keeping the attempt", async () => {
    const shell = installFakeBridge(window, { "plugin:opener|open_url": refuse("xdg-open exited with 3") });
    const opening = await startSignIn("s");
    const verifier = localStorage.getItem(PKCE_VERIFIER_KEY)!;
    const url = signInPageUrl("sign-in", "s", await codeChallenge(verifier));
    expect(opening).toEqual({ opened: false, url, reason: "xdg-open exited with 3" });
    expect(JSON.parse(shell.calls[0]!.args)).toEqual({ url });
    expect(localStorage.getItem(SIGN_IN_STATE_KEY)).toBe("s");
  });

  it.each([
    ["quindarex://auth/callback?code=a%20b&state=s+t", { code: "a b", state: "s t" }],
    ["quindarex://auth/callback?code=a&state=", null],
    ["quindarex://auth/callback?state=s", null],
    ["quindarex://auth/other?code=a&state=s", null],
    ["quindarex://login/callback?code=a&state=s", null],
    ["https://auth/callback?code=a&state=s", null],
    ["not a url", null],
  ])("reads the callback %s", (url, expected) => {
    expect(parseAuthCallback(url)).toEqual(expected);
  });

  it("refuses a callback of another state and keeps the verifier for the right one", async () => {
    const shell = installFakeBridge(window, { save_api_key: ok(null) });
    localStorage.setItem(PKCE_VERIFIER_KEY, "verifier");
    localStorage.setItem(SIGN_IN_STATE_KEY, "mine");
    const fetch = answer(200, { api_key: "qx-key" });
    vi.stubGlobal("fetch", fetch);
    await expect(completeSignIn({ code: "c", state: "theirs" }, "mine")).rejects.toThrow(
      "Invalid auth state. Please try again.",
    );
    expect(fetch).not.toHaveBeenCalled();
    await completeSignIn({ code: "c", state: "mine" }, "mine");
    expect(fetch).toHaveBeenCalledTimes(1);
    expect(JSON.parse(fetch.mock.calls[0]![1]!.body as string)).toEqual({
      code: "c",
      code_verifier: "verifier",
    });
    expect(shell.calls.map((c) => [c.name, c.args])).toEqual([["save_api_key", '{"key":"qx-key"}']]);
    expect([localStorage.getItem(PKCE_VERIFIER_KEY), localStorage.getItem(SIGN_IN_STATE_KEY)]).toEqual([
      null,
      null,
    ]);
  });

  it.each([
    [400, { error: "Code expired" }, "Code expired"],
    [500, "not json", "Failed to exchange code for API key"],
  ])("reports a refused exchange (%s) and consumes the verifier", async (status, body, text) => {
    installFakeBridge(window, { save_api_key: ok(null) });
    localStorage.setItem(PKCE_VERIFIER_KEY, "verifier");
    vi.stubGlobal("fetch", answer(status, body));
    await expect(completeSignIn({ code: "c", state: "s" }, "s")).rejects.toThrow(text);
    expect(localStorage.getItem(PKCE_VERIFIER_KEY)).toBeNull();
    await expect(completeSignIn({ code: "c", state: "s" }, "s")).rejects.toThrow(
      "PKCE verifier not found. Please sign in again.",
    );
  });

  it("refuses every callback when no attempt was stored", async () => {
    await expect(completeSignIn({ code: "c", state: "" }, "")).rejects.toThrow("Invalid auth state");
  });
});
