import { describe, expect, it } from "vitest";
import {
  dexLabel,
  fixed,
  formatAge,
  formatQuoteCompact,
  formatUsdCompact,
  formatUsdPrice,
  hexToRgba,
  platformColor,
  platformIcon,
  shortAddress,
  signed,
  toAmount,
  tokenImageUrl,
} from "../../../../src/lib/display/format";
import { TOKEN_IMAGE_ORIGIN } from "../../../../src/lib/env";

describe("fixed decimals and the sign rule", () => {
  it.each([
    [1.005, 2, "1.00"], // the double just below 1.005
    [0.125, 2, "0.13"], // an exact tie goes away from zero
    [-0.125, 2, "-0.13"],
    [-0.00001, 4, "-0.0000"],
    [1234567.891, 1, "1234567.9"],
    [1e22, 2, "10000000000000000000000.00"],
  ])("fixed(%d, %d) is %s", (value, digits, text) => {
    expect(fixed(value, digits)).toBe(text);
  });

  it.each([
    [0, "+0.0000"],
    [2.5, "+2.5000"],
    [-0.5, "-0.5000"],
  ])("signed(%d) is %s", (value, text) => {
    expect(signed(value, 4)).toBe(text);
  });

  it.each([
    [2_500_000, "USD1", "2.5000"],
    [2_500_000, undefined, "0.0025"],
    [2_500_000, "SOL", "0.0025"],
    [2_500_000, "BONK", "0.0025"],
    [12_000_000_000_000_000_000n, "SOL", "12000000000.0000"],
  ])("%s units of %s are %s", (units, asset, text) => {
    expect(fixed(toAmount(units, asset), 4)).toBe(text);
  });
});

describe("formatUsdPrice", () => {
  it.each([
    [null, "--"],
    [0.00999, "$0.00999"],
    [0.01, "$0.0100"],
    [0.5, "$0.5000"],
    [1, "$1.00"],
    [999.999, "$1000.00"],
    [1000, "$1.00K"],
    [2_500_000, "$2.50M"],
    [0, "$0.00"],
    [-5, "$0.00"],
    [1.2345e-5, "$0.0000123"],
    [1.234e-7, "$1.23e-7"],
  ])("of %s gives %s", (value, text) => {
    expect(formatUsdPrice(value)).toBe(text);
  });
});

describe("formatUsdCompact", () => {
  it.each([
    [undefined, "--"],
    [999.6, "$1000"],
    [1500, "$1.5K"],
    [2_340_000, "$2.34M"],
    [2e9, "$2.00B"],
    [0, "$0"],
  ])("of %s gives %s", (value, text) => {
    expect(formatUsdCompact(value)).toBe(text);
  });
});

describe("formatQuoteCompact", () => {
  it.each([
    // Below a thousandth three significant digits show, so that no price of a lamport or more reads as zero.
    [1234, "0.00000123"],
    [999_999, "0.001"],
    [500_000, "0.0005"],
    [123_456, "0.000123"],
    [3, "0.000000003"],
    [1, "0.000000001"],
    [0, "0.000000"],
    [5e8, "0.5000"],
    [1_000_000, "0.0010"],
    [2.5e9, "2.50"],
    [1.5e12, "1.5K"],
    [2e15, "2.0M"],
    [2e18, "2000.0M"],
  ])("of %s lamports gives %s", (units, text) => {
    expect(formatQuoteCompact(units)).toBe(text);
  });
});

describe("dexLabel and the platform badge", () => {
  it.each([
    ["meteora-dyn", "Meteora DAMM v2"],
    ["meteora-damm-v2", "Meteora DAMM v2"],
    ["raydium-launchlab", "Raydium Launchlab"],
    ["pumpfun", "Pump.fun"],
    ["uniswap", "uniswap"],
    ["", "--"],
    [null, "--"],
  ])("dexLabel(%s) is %s", (id, label) => {
    expect(dexLabel(id)).toBe(label);
  });

  it.each([
    ["raydiumlaunchpad", "bonk_fun", "/bonk.svg", "#E78C19"],
    ["pumpfun", "bags_fm", "/bags.svg", "#00D52B"],
    ["pumpswap", undefined, "/pump.svg", "#53D38E"],
    ["meteoradammv2", undefined, "/meteora.svg", "#FF2189"],
    ["raydiumcpmm", undefined, "/launchlab.svg", "#4BBCCF"],
    ["orca", undefined, undefined, undefined],
    [undefined, undefined, undefined, undefined],
    [undefined, "other_platform", undefined, undefined],
  ])("market %s on %s shows %s ringed %s", (market, platform, icon, color) => {
    expect(platformIcon(market, platform)).toBe(icon);
    expect(platformColor(market, platform)).toBe(color);
  });
});

describe("formatAge", () => {
  const now = 1_700_000_000_000;
  const ago = (seconds: number) => now - seconds * 1000;
  it.each([
    [59, "59s", "59s", "59s ago"],
    [61, "1m", "1m 1s", "1m 1s ago"],
    [3_661, "1h 1m", "1h 1m", "1h 1m ago"],
    [90_061, "1d 1h", "1d 1h", "25h 1m ago"],
    [-30, "0s", "0s", "0s ago"],
  ])("%d seconds: %s / %s / %s", (seconds, compact, detail, elapsed) => {
    expect(formatAge(ago(seconds), "compact", now)).toBe(compact);
    expect(formatAge(ago(seconds), "detail", now)).toBe(detail);
    expect(formatAge(ago(seconds), "elapsed", now)).toBe(elapsed);
  });

  it.each([[0], [undefined], [null]])("without a time (%s) is empty or a dash", (time) => {
    expect(formatAge(time, "compact", now)).toBe("");
    expect(formatAge(time, "detail", now)).toBe("—");
    expect(formatAge(time, "elapsed", now)).toBe("—");
  });
});

describe("addresses, images and colours", () => {
  const mint = "7xKXtg2CW87d97TXJSDpbD5jBkheTqA83TZRuJosgAsU";
  it.each([
    [4, 4, "...", "7xKX...gAsU"],
    [6, 4, "...", "7xKXtg...gAsU"],
    [4, 3, "..", "7xKX..AsU"],
  ])("shortens %d+%d with %s", (head, tail, separator, text) => {
    expect(shortAddress(mint, head, tail, separator)).toBe(text);
  });

  it("shortens even an address shorter than both ends", () => {
    expect(shortAddress("abc", 4, 4)).toBe("abc...abc");
  });

  it("fetches token images from the image host by mint", () => {
    expect(tokenImageUrl(mint)).toBe(`${TOKEN_IMAGE_ORIGIN}/coin-image/${mint}`);
    expect(tokenImageUrl("../../admin?x=1#y")).toBe(
      `${TOKEN_IMAGE_ORIGIN}/coin-image/..%2F..%2Fadmin%3Fx%3D1%23y`,
    );
  });

  it("turns a theme colour into rgba", () => {
    expect(hexToRgba("#16a34a", 0.4)).toBe("rgba(22, 163, 74, 0.4)");
  });
});
