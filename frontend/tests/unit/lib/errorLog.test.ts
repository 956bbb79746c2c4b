import { describe, expect, it } from "vitest";
import { interfaceErrorLog, loadErrorLog, recordError } from "../../../src/lib/errorLog";
import { installFakeBridge } from "../../support/fakeBridge";
import { ok, refuse } from "../../support/fixtures";

const logged = (shell: ReturnType<typeof installFakeBridge>) =>
  shell.calls.filter((c) => c.name === "log_error").map((c) => JSON.parse(c.args));

const flush = () => new Promise((resolve) => setTimeout(resolve, 0));

describe("the interface's error log", () => {
  it("keeps the newest 100, counting the entries copied from the backend", async () => {
    const backend = Array.from({ length: 60 }, (_, i) => ({
      timestamp: i,
      source: "api",
      message: `b${i}`,
      code: "c",
    }));
    installFakeBridge(window, { get_error_log: ok(backend), log_error: ok(null) });
    await loadErrorLog();
    expect(interfaceErrorLog).toHaveLength(60);
    expect(interfaceErrorLog[0]).toEqual({ timestamp: 0, source: "api", message: "b0", code: "c" });
    for (let i = 0; i < 41; i++) recordError("trade", `m${i}`);
    expect(interfaceErrorLog).toHaveLength(100);
    expect(interfaceErrorLog[0]!.message).toBe("b1");
    expect(interfaceErrorLog.at(-1)).toMatchObject({ source: "trade", message: "m40" });
    expect(interfaceErrorLog.at(-1)).not.toHaveProperty("code");
  });

  it("scrubs a message before it keeps it or sends it", async () => {
    const shell = installFakeBridge(window, { get_error_log: ok([]), log_error: ok(null) });
    await loadErrorLog();
    const key = "5".repeat(88);
    recordError("stream", `Connection failed: https://rpc.example/?api-key=SECRET123 key ${key}`);
    await flush();
    const expected = "Connection failed: https://rpc.example/?api-key=[REDACTED] key [REDACTED_KEY]";
    expect(interfaceErrorLog.at(-1)!.message).toBe(expected);
    expect(logged(shell)).toEqual([{ source: "stream", message: expected }]);
  });

  it("keeps entries in the page only when the backend log cannot be read", async () => {
    const shell = installFakeBridge(window, { get_error_log: refuse("broken"), log_error: ok(null) });
    await loadErrorLog();
    recordError("send", "Send transaction failed: x");
    await flush();
    expect(interfaceErrorLog.map((e) => e.message)).toEqual(["Send transaction failed: x"]);
    expect(logged(shell)).toEqual([]);
  });

  it("does not send what was recorded before the backend answered, and survives a failing log_error", async () => {
    const shell = installFakeBridge(window, { get_error_log: ok([]), log_error: refuse("disk full") });
    const loading = loadErrorLog();
    recordError("wallet", "early");
    await loading;
    recordError("wallet", "late");
    await flush();
    expect(logged(shell)).toEqual([{ source: "wallet", message: "late" }]);
    expect(interfaceErrorLog.map((e) => e.message)).toEqual(["early", "late"]);
  });

  it("never throws, even without any bridge", async () => {
    await expect(loadErrorLog()).resolves.toBeUndefined();
    expect(() => recordError("unhandled", "no bridge")).not.toThrow();
    expect(interfaceErrorLog.at(-1)!.message).toBe("no bridge");
  });
});
