import { describe, expect, it } from "vitest";
import { BASE58_ADDRESS_PATTERN, SOL_DOMAIN_PATTERN, resolveSolDomain } from "../../../src/lib/solDomain";

const ADDRESS = "7xKXtg2CW87d97TXJSDpbD5jBkheTqA83TZRuJosgAsU";

function answering(status: number, body: string, seen: string[] = []): typeof fetch {
  return (async (url: string | URL | Request) => {
    seen.push(String(url));
    return new Response(body, { status });
  }) as typeof fetch;
}

describe("the .sol names", () => {
  it("tells names and addresses apart", () => {
    const cases: [string, boolean, boolean][] = [
      ["bonfida.sol", true, false],
      ["My_Name-2.sol", true, false],
      ["name.SOL", false, false],
      [".sol", false, false],
      ["a b.sol", false, false],
      [ADDRESS, false, true],
      ["1".repeat(32), false, true],
      ["1".repeat(31), false, false],
      ["1".repeat(45), false, false],
      ["0".repeat(32), false, false],
      [`${ADDRESS.slice(0, 40)}Il0O`, false, false],
    ];
    for (const [text, name, address] of cases) {
      expect([text, SOL_DOMAIN_PATTERN.test(text), BASE58_ADDRESS_PATTERN.test(text)]).toEqual([
        text,
        name,
        address,
      ]);
    }
  });

  it("asks the resolver for the label and takes result, else s, when it is an address", async () => {
    const seen: string[] = [];
    expect(
      await resolveSolDomain("bonfida.sol", answering(200, JSON.stringify({ result: ADDRESS }), seen)),
    ).toBe(ADDRESS);
    expect(seen).toEqual(["https://sns-sdk-proxy.bonfida.workers.dev/resolve/bonfida"]);
    expect(await resolveSolDomain("x.sol", answering(200, JSON.stringify({ s: ADDRESS })))).toBe(ADDRESS);
    expect(
      await resolveSolDomain("x.sol", answering(200, JSON.stringify({ result: "not an address" }))),
    ).toBeNull();
    expect(await resolveSolDomain("x.sol", answering(404, JSON.stringify({ result: ADDRESS })))).toBeNull();
    expect(await resolveSolDomain("x.sol", answering(200, "<html>"))).toBeNull();
    const refused = (async () => {
      throw new TypeError("Failed to fetch");
    }) as typeof fetch;
    expect(await resolveSolDomain("x.sol", refused)).toBeNull();
  });
});
