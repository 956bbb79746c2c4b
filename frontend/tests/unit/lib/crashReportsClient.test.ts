import { beforeEach, describe, expect, it, vi } from "vitest";

const sentry = vi.hoisted(() => ({
  init: vi.fn(),
  captureException: vi.fn(),
  browserTracingIntegration: vi.fn(() => ({ name: "BrowserTracing" })),
  makeFetchTransport: vi.fn(),
}));
vi.mock("@sentry/browser", () => sentry);

// A fresh module per case: the client is started once per page.
async function freshModule() {
  vi.resetModules();
  return import("../../../src/lib/crashReports");
}

describe("the crash-report client", () => {
  beforeEach(() => {
    for (const spy of Object.values(sentry)) spy.mockClear();
  });

  it("stays off without a DSN", async () => {
    const reports = await freshModule();
    expect(reports.initCrashReports({ dsn: "", appVersion: "1.0.5" })).toBe(false);
    reports.reportError(new Error("lost"), "test", "lost");
    reports.reportRenderFailure(new Error("lost"));
    await new Promise((resolve) => setTimeout(resolve, 0));
    expect(sentry.init).not.toHaveBeenCalled();
    expect(sentry.captureException).not.toHaveBeenCalled();
  });

  it("starts once, and sends the reports made while it loaded in their order", async () => {
    const reports = await freshModule();
    expect(reports.initCrashReports({ dsn: "https://key@crash.example/1", appVersion: "1.0.5" })).toBe(true);
    const first = new Error("first");
    const second = new Error("second");
    reports.reportError(first, "bridge", "first message");
    reports.reportRenderFailure(second);
    expect(reports.initCrashReports({ dsn: "https://key@crash.example/1", appVersion: "1.0.5" })).toBe(true);
    await vi.waitFor(() => expect(sentry.captureException).toHaveBeenCalledTimes(2));
    expect(sentry.init).toHaveBeenCalledTimes(1);
    expect(sentry.init.mock.calls[0]![0]).toMatchObject({
      dsn: "https://key@crash.example/1",
      release: "quindarex-app@1.0.5",
    });
    expect(sentry.captureException.mock.calls).toEqual([
      [first, { tags: { source: "bridge" }, extra: { message: "first message" } }],
      [second],
    ]);
  });

  it("does not report an error made while reports are off", async () => {
    const reports = await freshModule();
    reports.initCrashReports({ dsn: "https://key@crash.example/1", appVersion: "1.0.5" });
    reports.setCrashReportsDisabled(true);
    reports.reportError(new Error("kept home"), "bridge", "kept home");
    reports.setCrashReportsDisabled(false);
    reports.reportError(new Error("sent"), "bridge", "sent");
    await vi.waitFor(() => expect(sentry.captureException).toHaveBeenCalledTimes(1));
    expect((sentry.captureException.mock.calls[0]![0] as Error).message).toBe("sent");
  });
});
