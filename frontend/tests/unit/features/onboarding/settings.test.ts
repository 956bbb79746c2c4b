import { describe, expect, it, vi } from "vitest";
import { changeSettings, changeStrategy } from "../../../../src/features/onboarding/settings";
import { installFakeBridge } from "../../../support/fakeBridge";
import { DEFAULT_CONFIG, configReply, ok, refuse } from "../../../support/fixtures";

const namesOf = (shell: ReturnType<typeof installFakeBridge>) => shell.calls.map((c) => c.name);
const argsOf = (shell: ReturnType<typeof installFakeBridge>, name: string) =>
  shell.calls.filter((c) => c.name === name).map((c) => JSON.parse(c.args));

describe("the onboarding's settings changes", () => {
  it("reads the settings afresh for every change and writes back only what a change returns", async () => {
    const shell = installFakeBridge(window, {
      get_config: [
        configReply({ rpc_url: "https://a.example" }),
        configReply({ rpc_url: "https://b.example" }),
      ],
      save_config: ok(null),
    });
    const seen: string[] = [];
    const wrote = await changeSettings((config) => {
      seen.push(config.rpc_url);
      return { ...config, currency: "eur" };
    });
    const wroteAgain = await changeSettings((config) => {
      seen.push(config.rpc_url);
      return null;
    });
    expect([wrote, wroteAgain]).toEqual([true, false]);
    expect(seen).toEqual(["https://a.example", "https://b.example"]);
    expect(namesOf(shell)).toEqual(["get_config", "save_config", "get_config"]);
    expect(argsOf(shell, "save_config")).toEqual([
      { config: { ...DEFAULT_CONFIG, rpc_url: "https://a.example", currency: "eur" } },
    ]);
  });

  it("changes the stored exit rules through their own command and never saves the whole settings", async () => {
    const stored = { ...DEFAULT_CONFIG.strategy, trailing_stop_enabled: true, trailing_stop_pct: 7 };
    const shell = installFakeBridge(window, {
      get_config: configReply({ strategy: stored }),
      update_strategy: ok(null),
    });
    await changeStrategy((strategy) => ({ ...strategy, stop_loss_pct: 30 }));
    expect(namesOf(shell)).toEqual(["get_config", "update_strategy"]);
    expect(argsOf(shell, "update_strategy")).toEqual([{ strategy: { ...stored, stop_loss_pct: 30 } }]);
  });

  it.each([
    ["the settings cannot be read", refuse("Read config: denied"), ok(null), "Read config: denied", 0],
    ["they cannot be written", configReply(), refuse("Write: disk full"), "Write: disk full", 1],
  ])("passes the failure on when %s", async (_case, read, write, failure, changes) => {
    installFakeBridge(window, { get_config: read, save_config: write, update_strategy: write });
    const change = vi.fn((config: typeof DEFAULT_CONFIG) => ({ ...config, rpc_url: "https://c.example" }));
    await expect(changeSettings(change)).rejects.toBe(failure);
    await expect(changeStrategy((strategy) => strategy)).rejects.toBe(failure);
    expect(change).toHaveBeenCalledTimes(changes);
  });
});
