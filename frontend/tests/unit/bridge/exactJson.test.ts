import { describe, expect, it } from "vitest";
import { parseExact, stringifyExact } from "../../../src/bridge/exactJson";
import { listenNative } from "../../../src/bridge/native";
import { invoke } from "../../../src/bridge/invoke";
import { installFakeBridge } from "../../support/fakeBridge";

const MAX_U64 = 18446744073709551615n;

describe("exact-integer JSON", () => {
  it("reads and writes 2^64-1 and the signed extremes without loss", () => {
    const text = '{"a":18446744073709551615,"b":-9223372036854775808,"c":9007199254740993,"d":1.5,"e":42}';
    const value = parseExact(text) as Record<string, unknown>;
    expect(value.a).toBe(MAX_U64);
    expect(value.b).toBe(-9223372036854775808n);
    expect(value.c).toBe(9007199254740993n);
    expect(value.d).toBe(1.5);
    expect(value.e).toBe(42);
    expect(stringifyExact(value)).toBe(text);
  });

  it("leaves out undefined members as JSON.stringify does", () => {
    expect(stringifyExact({ limit: 50, mint: undefined, wallet: undefined })).toBe('{"limit":50}');
  });

  it("carries 2^64-1 through the bridge in both directions", async () => {
    const shell = installFakeBridge(window, { send_spl_token: '{"ok":{"signature":"sig"}}' });
    await invoke("send_spl_token", {
      fromPubkey: "a",
      toAddress: "b",
      mint: "m",
      amount: MAX_U64,
      decimals: 6,
    });
    expect(shell.calls[0]!.args).toBe(
      '{"fromPubkey":"a","toAddress":"b","mint":"m","amount":18446744073709551615,"decimals":6}',
    );

    shell.setFixture("get_token_balances", '{"ok":{"sol_lamports":18446744073709551615,"tokens":[]}}');
    const balances = await invoke("get_token_balances", { pubkey: "p" });
    expect(balances.sol_lamports).toBe(MAX_U64);

    const payloads: unknown[] = [];
    listenNative("balance-update", (p) => payloads.push(p));
    shell.emit("balance-update", '{"wallet_pubkey":"w","mint":"m","tokens":18446744073709551615}');
    expect(payloads).toEqual([{ wallet_pubkey: "w", mint: "m", tokens: MAX_U64 }]);
  });

  it("rejects a refusal with the backend's plain text", async () => {
    installFakeBridge(window, { save_api_key: '{"err":"API key cannot be empty"}' });
    await expect(invoke("save_api_key", { key: " " })).rejects.toBe("API key cannot be empty");
  });
});
