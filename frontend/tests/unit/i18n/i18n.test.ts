import { afterEach, describe, expect, it } from "vitest";
import { createI18n, TRANSLATIONS } from "../../../src/i18n";
import { LANGUAGE_STORAGE_KEY, SUPPORTED_LANGUAGES, baseLanguage } from "../../../src/i18n/languages";

const original = { languages: navigator.languages, language: navigator.language };

function preferLanguages(languages: string[]) {
  Object.defineProperty(navigator, "languages", { value: languages, configurable: true });
  Object.defineProperty(navigator, "language", { value: languages[0], configurable: true });
}

function flatten(table: object, prefix = ""): Record<string, string> {
  const out: Record<string, string> = {};
  for (const [key, value] of Object.entries(table)) {
    if (typeof value === "string") out[prefix + key] = value;
    else Object.assign(out, flatten(value as object, `${prefix}${key}.`));
  }
  return out;
}

const placeholders = (text: string) => (text.match(/\{\{\w+\}\}/g) ?? []).sort();

describe("languages", () => {
  afterEach(() => preferLanguages(Array.from(original.languages)));

  it("takes ja-JP on a first start, stores it and reads the Japanese table", () => {
    preferLanguages(["ja-JP", "en-US"]);
    const i18n = createI18n();
    expect(i18n.language).toBe("ja-JP");
    expect(localStorage.getItem(LANGUAGE_STORAGE_KEY)).toBe("ja-JP");
    expect(i18n.t("sidebar.settings")).toBe(TRANSLATIONS.ja.sidebar.settings);
    const selector = SUPPORTED_LANGUAGES.find((l) => l.code === baseLanguage(i18n.language));
    expect(selector?.name).toBe("日本語");
    expect(document.documentElement.dir).toBe("ltr");
    expect(document.documentElement.lang).toBe("ja-JP");
  });

  it("lets only the first candidate decide: de-DE then ja-JP gives English and stores de-DE", () => {
    preferLanguages(["de-DE", "ja-JP"]);
    const i18n = createI18n();
    expect(localStorage.getItem(LANGUAGE_STORAGE_KEY)).toBe("de-DE");
    expect(i18n.t("sidebar.settings")).toBe("Settings");
    // The texts are English, and the page says so.
    expect(document.documentElement.lang).toBe("en");
  });

  it("prefers the stored choice over the browser's list and formats codes canonically", () => {
    localStorage.setItem(LANGUAGE_STORAGE_KEY, "zh-hant-tw");
    preferLanguages(["ja-JP"]);
    const i18n = createI18n();
    expect(i18n.language).toBe("zh-Hant-TW");
    expect(i18n.t("sidebar.settings")).toBe(TRANSLATIONS.zh.sidebar.settings);
    expect(document.documentElement.lang).toBe("zh-Hant-TW");
  });

  it("picks plural texts by the language's CLDR rules", () => {
    preferLanguages(["en"]);
    const i18n = createI18n();
    expect(i18n.t("unlock.walletsUnlocked", { count: 1 })).toBe("1 wallet unlocked.");
    expect(i18n.t("unlock.walletsUnlocked", { count: 2 })).toBe("2 wallets unlocked.");
    expect(i18n.t("unlock.walletsUnlocked", { count: 0 })).toBe("0 wallets unlocked.");
    const ru = TRANSLATIONS.ru.unlock;
    i18n.changeLanguage("ru");
    for (const count of [1, 2, 5, 21]) {
      expect(i18n.t("unlock.walletsUnlocked", { count })).toBe(
        ru.walletsUnlocked.replace("{{count}}", String(count)),
      );
    }
    expect(i18n.t("unlock.walletsUnlocked", { count: 1.5 })).toBe(
      ru.walletsUnlocked_other.replace("{{count}}", "1.5"),
    );
    i18n.changeLanguage("ja");
    expect(i18n.t("unlock.walletsUnlocked", { count: 1 })).toBe(
      TRANSLATIONS.ja.unlock.walletsUnlocked_other.replace("{{count}}", "1"),
    );
    i18n.changeLanguage("ar");
    expect(i18n.t("unlock.walletsUnlocked", { count: 100 })).toBe(
      TRANSLATIONS.ar.unlock.walletsUnlocked_other.replace("{{count}}", "100"),
    );
  });

  it("keeps a placeholder whose value is missing, and uses an inline default only for keys no table has", () => {
    preferLanguages(["en"]);
    const i18n = createI18n();
    expect(i18n.t("mirror.slotsUsed", { used: 3 })).toBe("3 of {{max}} slots used");
    expect(i18n.t("activityLog.date", "Date")).toBe("Date");
    expect(i18n.t("positionDetail.executing", "Applying...")).toBe("Executing...");
    expect(i18n.t("nothing.here")).toBe("nothing.here");
  });

  it("falls back to English for a key the current table lacks", () => {
    preferLanguages(["ko-KR"]);
    const i18n = createI18n();
    i18n.removeResourceBundle("ko", "translation");
    i18n.addResourceBundle("ko", "translation", { sidebar: { settings: "설정" } });
    expect(i18n.t("coinCard.viewOnDexScreener")).toBe("View on DexScreener");
    expect(i18n.t("sidebar.settings")).toBe("설정");
  });

  it("writes Arabic right to left, and switches back at once", async () => {
    preferLanguages(["ar-EG"]);
    const i18n = createI18n();
    expect(document.documentElement.dir).toBe("rtl");
    expect(i18n.t("sidebar.settings")).toBe(TRANSLATIONS.ar.sidebar.settings);
    expect(document.documentElement.lang).toBe("ar-EG");
    await i18n.changeLanguage("en");
    expect(document.documentElement.dir).toBe("ltr");
    expect(document.documentElement.lang).toBe("en");
    expect(localStorage.getItem(LANGUAGE_STORAGE_KEY)).toBe("en");
  });

  it("has every key in every language, with the English placeholders", () => {
    const english = flatten(TRANSLATIONS.en);
    expect(Object.keys(english).length).toBeGreaterThan(450);
    for (const [code, table] of Object.entries(TRANSLATIONS)) {
      const texts = flatten(table);
      expect(Object.keys(texts).sort(), code).toEqual(Object.keys(english).sort());
      for (const [key, text] of Object.entries(texts)) {
        expect(text.trim(), `${code} ${key}`).not.toBe("");
        expect(placeholders(text), `${code} ${key}`).toEqual(placeholders(english[key]!));
      }
    }
  });
});
