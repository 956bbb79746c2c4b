import { describe, expect, it } from "vitest";
import { listenEvent, listenScoped, onDeepLinkOpened } from "../../../src/bridge/events";
import { installFakeBridge } from "../../support/fakeBridge";
import { ok, refuse } from "../../support/fixtures";

const flush = () => new Promise((resolve) => setTimeout(resolve, 0));

describe("backend events", () => {
  it("subscribes with the target forms and releases the page listener before unsubscribing", async () => {
    const shell = installFakeBridge(window, {
      "plugin:event|listen": ok(7),
      "plugin:event|unlisten": ok(null),
    });
    const seen: unknown[] = [];
    const release = await listenEvent("stream-status", (m) => seen.push(m.payload));
    await listenEvent("tray-navigate", () => {}, "main");
    await listenEvent("tray-navigate", () => {}, { kind: "Any" });
    const listens = shell.calls
      .filter((c) => c.name === "plugin:event|listen")
      .map((c) => JSON.parse(c.args));
    expect(listens[0]).toEqual({
      event: "stream-status",
      target: { kind: "Any" },
      handler: expect.any(Number),
    });
    expect(listens[1].target).toEqual({ kind: "AnyLabel", label: "main" });
    expect(listens[2].target).toEqual({ kind: "Any" });

    shell.emit("stream-status", '"connected"');
    let countWhenUnlistening = -1;
    shell.setFixture("plugin:event|unlisten", ok(null));
    const before = shell.calls.length;
    const releasing = release();
    countWhenUnlistening = shell.listenerCount("stream-status");
    await releasing;
    shell.emit("stream-status", '"reconnecting"');
    expect(seen).toEqual(["connected"]);
    expect(countWhenUnlistening).toBe(0);
    expect(JSON.parse(shell.calls[before]!.args)).toEqual({ event: "stream-status", eventId: 7 });
  });

  it("rejects a failed subscription and leaves no listener behind", async () => {
    const shell = installFakeBridge(window, { "plugin:event|listen": refuse("denied") });
    await expect(listenEvent("pnl-update", () => {})).rejects.toBe("denied");
    expect(shell.listenerCount("pnl-update")).toBe(0);
  });

  it("releases a subscription whose release function arrives after the view went away", async () => {
    const shell = installFakeBridge(window, { "plugin:event|unlisten": ok(null) });
    const seen: unknown[] = [];
    const dispose = listenScoped("trade-tick", (m) => seen.push(m.payload));
    dispose();
    await flush();
    shell.emit("trade-tick", "{}");
    expect(seen).toEqual([]);
    expect(shell.listenerCount("trade-tick")).toBe(0);
    expect(shell.calls.map((c) => c.name)).toEqual(["plugin:event|listen", "plugin:event|unlisten"]);
  });

  it("passes the deep-link URL list on", async () => {
    const shell = installFakeBridge(window, {});
    const seen: string[][] = [];
    await onDeepLinkOpened((urls) => seen.push(urls));
    shell.emit("deep-link://new-url", '["quindarex://auth/callback?code=a&state=b"]');
    expect(seen).toEqual([["quindarex://auth/callback?code=a&state=b"]]);
  });
});
