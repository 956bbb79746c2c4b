import { describe, expect, it } from "vitest";
import { RPC_STEP_DONE_KEY, pendingOnboardingStep } from "../../../../src/features/onboarding/progress";
import { CRASH_REPORTS_ANSWERED_KEY } from "../../../../src/lib/crashReports";
import { DEFAULT_CONFIG } from "../../../support/fixtures";

describe("the onboarding's steps still owed after an unlock", () => {
  // rpc_url, sentry_enabled, what the page's storage notes -> the step shown first.
  it.each([
    ["", true, [], "rpc"],
    ["  ", true, [CRASH_REPORTS_ANSWERED_KEY], "rpc"],
    ["", true, [RPC_STEP_DONE_KEY], "done"],
    ["https://rpc.example", true, [], "done"],
    ["https://rpc.example", false, [], null],
    ["", false, [RPC_STEP_DONE_KEY], null],
    ["", true, [RPC_STEP_DONE_KEY, CRASH_REPORTS_ANSWERED_KEY], null],
  ] as const)("rpc_url %j, sentry_enabled %s, noted %j: %s", (rpcUrl, sentry, noted, step) => {
    for (const key of noted) localStorage.setItem(key, "1");
    expect(pendingOnboardingStep({ ...DEFAULT_CONFIG, rpc_url: rpcUrl, sentry_enabled: sentry })).toBe(step);
  });
});
