import { describe, expect, it } from "vitest";
import { displayLocale } from "../../../src/lib/locale";

describe("the display locale", () => {
  it("keeps a tag dates accept, mends the system's form of one, and drops the rest", () => {
    const cases: [string | undefined, string | undefined][] = [
      ["en", "en"],
      ["ar", "ar"],
      ["ja-JP", "ja-JP"],
      ["en_US", "en-US"],
      ["en_US.UTF-8", "en-US"],
      ["de_DE@euro", "de-DE"],
      ["", undefined],
      [undefined, undefined],
      ["C", undefined],
      ["cimode!", undefined],
    ];
    for (const [language, locale] of cases) {
      expect([language, displayLocale(language)]).toEqual([language, locale]);
      // Whatever it answers, a date takes it.
      expect(() => new Date(0).toLocaleDateString(displayLocale(language))).not.toThrow();
    }
  });
});
