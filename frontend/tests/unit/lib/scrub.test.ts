import { readFileSync } from "node:fs";
import { resolve } from "node:path";
import { describe, expect, it } from "vitest";
import { scrubMessage } from "../../../src/lib/scrub";

// The backend's scrubber is held to the same table (tests/error_log), so both redact alike.
const SHARED = JSON.parse(
  readFileSync(resolve(process.cwd(), "../tests/error_log/scrub_cases.json"), "utf8"),
) as { name: string; in: string; out: string }[];

describe("scrubMessage and the backend's scrub", () => {
  it.each(SHARED.map((c) => [c.name, c.in, c.out]))("%s", (_name, input, expected) => {
    expect(scrubMessage(input)).toBe(expected);
  });
});

const B58 = "123456789ABCDEFGHJKLMNPQRSTUVWXYZabcdefghijkmnopqrstuvwxyz";
const run = (n: number) => B58.repeat(3).slice(0, n);

describe("scrubMessage follows the backend's error-log rules", () => {
  it.each([
    [
      "Connection failed: https://rpc.example/?api-key=abc123&x=1 refused",
      "Connection failed: https://rpc.example/?api-key=[REDACTED] refused",
    ],
    ['{"api_key":"k-123","other":1}', '{"api_key":"[REDACTED]","other":1}'],
    ['{"password": "hunter2"}', '{"password": "[REDACTED]"}'],
    ["Authorization: Bearer: tok", "Authorization: Bearer: [REDACTED]"],
    ["SECRET=xyz,rest", "SECRET=[REDACTED],rest"],
    ["passphrase:\tx y", "passphrase:[REDACTED] y"],
    ["secret is fine", "secret is fine"],
    ["api_key=", "api_key="],
    ["x-api-key: a x-api-key: b", "x-api-key: [REDACTED] x-api-key: [REDACTED]"],
  ])("%s", (input, expected) => {
    expect(scrubMessage(input)).toBe(expected);
  });

  it("replaces base58 runs of 64 to 90 characters only", () => {
    expect(scrubMessage(`key ${run(63)} end`)).toBe(`key ${run(63)} end`);
    expect(scrubMessage(`key ${run(64)} end`)).toBe("key [REDACTED_KEY] end");
    expect(scrubMessage(`key ${run(90)} end`)).toBe("key [REDACTED_KEY] end");
    expect(scrubMessage(`key ${run(91)} end`)).toBe(`key ${run(91)} end`);
    const pubkey = "So11111111111111111111111111111111111111112";
    expect(scrubMessage(`wallet ${pubkey}`)).toBe(`wallet ${pubkey}`);
  });
});
