import { describe, expect, it } from "vitest";
import { CRASH_REPORTS_ANSWERED_KEY, crashReportsDisabled } from "../../../src/lib/crashReports";
import { runStartSequence } from "../../../src/shell/startSequence";
import { installFakeBridge } from "../../support/fakeBridge";
import { configReply, defaultFixtures, ok, refuse } from "../../support/fixtures";

describe("the start sequence's crash-report decision", () => {
  // The settings' answer (or a failing load_config), whether the page notes the question as answered -> off.
  it.each([
    ["a yes never given", configReply({ sentry_enabled: true }), false, true],
    ["a yes given", configReply({ sentry_enabled: true }), true, false],
    ["a no given", configReply({ sentry_enabled: false }), true, true],
    ["a no from settings the page has no note for", configReply({ sentry_enabled: false }), false, true],
    ["settings that cannot be read", refuse("bridge down"), true, true],
  ])("keeps reports off for %s: %s", async (_name, settings, answered, off) => {
    if (answered) localStorage.setItem(CRASH_REPORTS_ANSWERED_KEY, "1");
    installFakeBridge(window, { ...defaultFixtures(), load_config: settings, has_wallet: ok(true) });
    await runStartSequence();
    expect(crashReportsDisabled()).toBe(off);
  });
});
