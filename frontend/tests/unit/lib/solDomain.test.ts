import { afterEach, describe, expect, it, vi } from "vitest";
import { resolveSolDomain } from "../../../src/lib/solDomain";

const KEY = "7xKXtg2CW87d97TXJSDpbD5jBkheTqA83TZRuJosgAsU";
const ORIGIN = "https://resolver.test";

function answering(status: number, body: unknown) {
  const fetcher = vi.fn(async (url: string) => {
    void url;
    return new Response(typeof body === "string" ? body : JSON.stringify(body), { status });
  });
  vi.stubGlobal("fetch", fetcher);
  return fetcher;
}

afterEach(() => vi.unstubAllGlobals());

describe("resolveSolDomain", () => {
  it("asks for the name without its final .sol, in any case", async () => {
    const fetcher = answering(200, { s: "ok", result: KEY });
    expect(await resolveSolDomain("bonfida.sol", ORIGIN)).toBe(KEY);
    expect(await resolveSolDomain("Bonfida.SOL", ORIGIN)).toBe(KEY);
    expect(fetcher.mock.calls.map(([url]) => url)).toEqual([
      `${ORIGIN}/resolve/bonfida`,
      `${ORIGIN}/resolve/Bonfida`,
    ]);
  });

  it.each<[string, number, unknown, string | null]>([
    ["the member s when result is missing", 200, { s: KEY }, KEY],
    ["a result that is no address", 200, { s: "ok", result: "Domain not found" }, null],
    ["an address-shaped text that is no public key", 200, { result: "z".repeat(44) }, null],
    ["a result that is not text", 200, { result: 42 }, null],
    ["a failure status", 404, { result: KEY }, null],
    ["a body that is not JSON", 200, "<html>", null],
    ["a null body", 200, "null", null],
  ])("gives for %s: %s", async (_, status, body, expected) => {
    answering(status, body);
    expect(await resolveSolDomain("name.sol", ORIGIN)).toBe(expected);
  });

  it("gives none when the network fails", async () => {
    vi.stubGlobal(
      "fetch",
      vi.fn(async () => Promise.reject(new TypeError("Failed to fetch"))),
    );
    expect(await resolveSolDomain("name.sol", ORIGIN)).toBeNull();
  });
});
