import type { OnboardingStep } from "../features/onboarding/OnboardingScreen";
import { pendingOnboardingStep } from "../features/onboarding/progress";
import { crashReportsAllowed, setCrashReportsDisabled, settleCrashReports } from "../lib/crashReports";
import { loadErrorLog } from "../lib/errorLog";
import { getStartupDeepLinks, startupCallback } from "../lib/signin/callback";
import { clearSignInAttempt, storedSignInState } from "../lib/signin/exchange";
import { completeSignIn } from "../lib/signin/signIn";
import { readSettings } from "../lib/settings";
import { shellApi } from "./api";

export type Screen = "loading" | "onboarding" | "unlock" | "dashboard";

export interface StartDecision {
  screen: "onboarding" | "unlock";
  initialStep: OnboardingStep;
}

const FIRST_STEP: StartDecision = { screen: "onboarding", initialStep: "api-key" };

// Runs once before the first screen: error log, a sign-in callback that launched the app, then the
// settings and the wallet presence. Any failure of the exchange or the settings starts the onboarding silently.
export async function runStartSequence(): Promise<StartDecision> {
  try {
    await loadErrorLog();
    const urls = await getStartupDeepLinks();
    let keyJustObtained = false;
    try {
      for (const url of urls) {
        const callback = startupCallback(url);
        if (!callback) continue;
        try {
          await completeSignIn(callback, storedSignInState() ?? "");
        } catch (failure) {
          clearSignInAttempt();
          throw failure;
        }
        keyJustObtained = true;
        break;
      }
      const [config, hasWallet] = await Promise.all([shellApi.loadConfig(), shellApi.hasWallet()]);
      setCrashReportsDisabled(!crashReportsAllowed(config ?? {}));
      const hasKey = keyJustObtained || (typeof config?.api_key === "string" && config.api_key !== "");
      if (!hasKey) return FIRST_STEP;
      return hasWallet === true
        ? { screen: "unlock", initialStep: "api-key" }
        : { screen: "onboarding", initialStep: "wallet" };
    } catch {
      // Without the settings the user's answer is unknown, so nothing is reported.
      setCrashReportsDisabled(true);
      return FIRST_STEP;
    }
  } finally {
    settleCrashReports();
  }
}

// After an unlock: the dashboard, or first the onboarding's last steps for a user who quit before them. The
// dashboard also when the settings cannot be read, as the unlock itself succeeded.
export async function screenAfterUnlock(): Promise<{ screen: "dashboard" } | StartDecision> {
  try {
    const pending = pendingOnboardingStep(await readSettings());
    return pending ? { screen: "onboarding", initialStep: pending } : { screen: "dashboard" };
  } catch {
    return { screen: "dashboard" };
  }
}
