import { afterEach, describe, expect, it, vi } from "vitest";
import type { ErrorEvent } from "@sentry/browser";
import {
  crashReportRelease,
  filterReport,
  gatedTransport,
  setCrashReportsDisabled,
  settleCrashReports,
} from "../../../src/lib/crashReports";

function fakeTransport() {
  const sent: unknown[] = [];
  return {
    sent,
    transport: gatedTransport({
      send: (envelope) => {
        sent.push(envelope);
        return Promise.resolve({});
      },
      flush: () => Promise.resolve(true),
    }),
  };
}

const envelope = (name: string) =>
  [{ name }, []] as unknown as Parameters<ReturnType<typeof gatedTransport>["send"]>[0];

describe("crash reports", () => {
  afterEach(() => setCrashReportsDisabled(false));

  it("holds everything until the settings are read, then drops it all when reports are off", async () => {
    const { sent, transport } = fakeTransport();
    await transport.send(envelope("session"));
    expect(sent).toEqual([]);
    setCrashReportsDisabled(true);
    await transport.send(envelope("trace"));
    await transport.send(envelope("error"));
    setCrashReportsDisabled(true);
    expect(sent).toEqual([]);
  });

  it("sends what it held once reports are on", async () => {
    // A fresh module state: the gate starts closed from the previous test's reset, so reopen it explicitly.
    vi.resetModules();
    const fresh = await import("../../../src/lib/crashReports");
    const sent: unknown[] = [];
    const transport = fresh.gatedTransport({
      send: (e) => {
        sent.push(e);
        return Promise.resolve({});
      },
      flush: () => Promise.resolve(true),
    });
    await transport.send(envelope("session"));
    expect(sent).toHaveLength(0);
    fresh.settleCrashReports();
    expect(sent).toHaveLength(1);
    await transport.send(envelope("error"));
    expect(sent).toHaveLength(2);
  });

  it("drops error reports while off and scrubs them while on", () => {
    settleCrashReports();
    const event = (): ErrorEvent =>
      ({
        type: undefined,
        message: "Send transaction failed: api_key=abc",
        exception: { values: [{ type: "Error", value: `bad ${"7".repeat(70)}` }] },
        extra: { message: "password: hunter2" },
        breadcrumbs: [
          { message: "fetch https://rpc/?api-key=zzz", data: { url: "https://rpc/?api-key=zzz" } },
        ],
      }) as ErrorEvent;
    const kept = filterReport(event())!;
    expect(kept.message).toBe("Send transaction failed: api_key=[REDACTED]");
    expect(kept.exception!.values![0]!.value).toBe("bad [REDACTED_KEY]");
    expect(kept.extra!.message).toBe("password: [REDACTED]");
    expect(kept.breadcrumbs![0]!.data!.url).toBe("https://rpc/?api-key=[REDACTED]");
    setCrashReportsDisabled(true);
    expect(filterReport(event())).toBeNull();
  });

  it("names the release after the build's version", () => {
    expect(crashReportRelease("1.0.5")).toBe("quindarex-app@1.0.5");
    expect(crashReportRelease("")).toBe("dev");
  });
});
