import type { Browser } from "playwright-core";
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { configReply, ok } from "../../support/fixtures";
import { launchBrowser, openApp } from "../harness";

let browser: Browser;
beforeAll(async () => {
  browser = await launchBrowser();
});
afterAll(async () => {
  await browser?.close();
});

const LATIN = ["-apple-system", "BlinkMacSystemFont", "SF Pro Text", "system-ui"];
const MONO = ["SF Mono", "ui-monospace", "Menlo", "monospace"];
const CJK = ["Noto Sans CJK SC", "Noto Sans CJK JP", "Noto Sans CJK KR", "Noto Sans CJK TC"];
const ARABIC = "Noto Sans Arabic";

const families = (list: string) => list.split(",").map((f) => f.trim().replace(/^"|"$/g, ""));

// The web view's language -> the script font that comes first after the Latin ones.
const CASES: [string, string][] = [
  ["en-US", "Noto Sans CJK SC"],
  ["zh-CN", "Noto Sans CJK SC"],
  ["zh-TW", "Noto Sans CJK TC"],
  ["ja-JP", "Noto Sans CJK JP"],
  ["ko-KR", "Noto Sans CJK KR"],
  ["ar-EG", ARABIC],
];

describe("the font lists", () => {
  it.each(CASES)("in %s name the Latin fonts, then %s first of the script fonts", async (locale, first) => {
    const app = await openApp(browser, {
      locale,
      fixtures: { load_config: configReply({ api_key: "k1" }), has_wallet: ok(false) },
    });
    try {
      await app.page.locator('[data-step="wallet"]').waitFor();
      const [lang, text, mono] = await app.page.evaluate(() => [
        document.documentElement.lang,
        getComputedStyle(document.body).fontFamily,
        getComputedStyle(document.querySelector("textarea")!).fontFamily,
      ]);
      expect(lang).toBe(locale);
      const scripts = [first, ...[...CJK, ARABIC].filter((f) => f !== first)];
      expect(families(text!)).toEqual([...LATIN, ...scripts, "sans-serif"]);
      expect(families(mono!)).toEqual([...MONO, ...scripts]);
    } finally {
      await app.close();
    }
  });
});
