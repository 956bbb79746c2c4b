import { afterEach, describe, expect, it } from "vitest";
import { createI18n, startI18n } from "../../../src/i18n";
import ar from "../../../src/i18n/locales/ar.json";
import en from "../../../src/i18n/locales/en.json";
import es from "../../../src/i18n/locales/es.json";
import ja from "../../../src/i18n/locales/ja.json";
import ko from "../../../src/i18n/locales/ko.json";
import ru from "../../../src/i18n/locales/ru.json";
import zh from "../../../src/i18n/locales/zh.json";
import { LANGUAGE_STORAGE_KEY, SUPPORTED_LANGUAGES, baseLanguage } from "../../../src/i18n/languages";
import { flatten } from "./flatten";

const original = { languages: navigator.languages, language: navigator.language };

function preferLanguages(languages: string[]) {
  Object.defineProperty(navigator, "languages", { value: languages, configurable: true });
  Object.defineProperty(navigator, "language", { value: languages[0], configurable: true });
}

const TRANSLATIONS = { en, zh, ja, ko, es, ru, ar } as const;

const placeholders = (text: string) => (text.match(/\{\{\w+\}\}/g) ?? []).sort();

describe("languages", () => {
  afterEach(() => preferLanguages(Array.from(original.languages)));

  it("takes ja-JP on a first start, stores it and reads the Japanese table", async () => {
    preferLanguages(["ja-JP", "en-US"]);
    const i18n = await createI18n();
    expect(i18n.language).toBe("ja-JP");
    expect(localStorage.getItem(LANGUAGE_STORAGE_KEY)).toBe("ja-JP");
    expect(i18n.t("sidebar.settings")).toBe(TRANSLATIONS.ja.sidebar.settings);
    const selector = SUPPORTED_LANGUAGES.find((l) => l.code === baseLanguage(i18n.language));
    expect(selector?.name).toBe("日本語");
    expect(document.documentElement.dir).toBe("ltr");
    expect(document.documentElement.lang).toBe("ja-JP");
  });

  it("lets only the first candidate decide: de-DE then ja-JP gives English and stores de-DE", async () => {
    preferLanguages(["de-DE", "ja-JP"]);
    const i18n = await createI18n();
    expect(localStorage.getItem(LANGUAGE_STORAGE_KEY)).toBe("de-DE");
    expect(i18n.t("sidebar.settings")).toBe("Settings");
    // The texts are English, and the page says so.
    expect(document.documentElement.lang).toBe("en");
  });

  it("prefers the stored choice over the browser's list and formats codes canonically", async () => {
    localStorage.setItem(LANGUAGE_STORAGE_KEY, "zh-hant-tw");
    preferLanguages(["ja-JP"]);
    const i18n = await createI18n();
    expect(i18n.language).toBe("zh-Hant-TW");
    expect(i18n.t("sidebar.settings")).toBe(TRANSLATIONS.zh.sidebar.settings);
    expect(document.documentElement.lang).toBe("zh-Hant-TW");
  });

  it("picks plural texts by the language's CLDR rules", async () => {
    preferLanguages(["en"]);
    const i18n = await createI18n();
    expect(i18n.t("unlock.walletsUnlocked", { count: 1 })).toBe("1 wallet unlocked.");
    expect(i18n.t("unlock.walletsUnlocked", { count: 2 })).toBe("2 wallets unlocked.");
    expect(i18n.t("unlock.walletsUnlocked", { count: 0 })).toBe("0 wallets unlocked.");
    const ru = TRANSLATIONS.ru.unlock;
    await i18n.changeLanguage("ru");
    for (const count of [1, 2, 5, 21]) {
      expect(i18n.t("unlock.walletsUnlocked", { count })).toBe(
        ru.walletsUnlocked.replace("{{count}}", String(count)),
      );
    }
    expect(i18n.t("unlock.walletsUnlocked", { count: 1.5 })).toBe(
      ru.walletsUnlocked_other.replace("{{count}}", "1.5"),
    );
    await i18n.changeLanguage("ja");
    expect(i18n.t("unlock.walletsUnlocked", { count: 1 })).toBe(
      TRANSLATIONS.ja.unlock.walletsUnlocked_other.replace("{{count}}", "1"),
    );
    await i18n.changeLanguage("ar");
    expect(i18n.t("unlock.walletsUnlocked", { count: 100 })).toBe(
      TRANSLATIONS.ar.unlock.walletsUnlocked_other.replace("{{count}}", "100"),
    );
  });

  it("keeps a placeholder whose value is missing, and uses an inline default only for keys no table has", async () => {
    preferLanguages(["en"]);
    const i18n = await createI18n();
    expect(i18n.t("mirror.slotsUsed", { used: 3 })).toBe("3 of {{max}} slots used");
    expect(i18n.t("activityLog.date", "Date")).toBe("Date");
    expect(i18n.t("positionDetail.executing", "Applying...")).toBe("Executing...");
    expect(i18n.t("nothing.here")).toBe("nothing.here");
  });

  it("falls back to English for a key the current table lacks", async () => {
    preferLanguages(["ko-KR"]);
    const i18n = await createI18n();
    i18n.removeResourceBundle("ko", "translation");
    i18n.addResourceBundle("ko", "translation", { sidebar: { settings: "설정" } });
    expect(i18n.t("coinCard.viewOnDexScreener")).toBe("View on DexScreener");
    expect(i18n.t("sidebar.settings")).toBe("설정");
  });

  it("writes Arabic right to left, and switches back at once", async () => {
    preferLanguages(["ar-EG"]);
    const i18n = await createI18n();
    expect(document.documentElement.dir).toBe("rtl");
    expect(i18n.t("sidebar.settings")).toBe(TRANSLATIONS.ar.sidebar.settings);
    expect(document.documentElement.lang).toBe("ar-EG");
    await i18n.changeLanguage("en");
    expect(document.documentElement.dir).toBe("ltr");
    expect(document.documentElement.lang).toBe("en");
    expect(localStorage.getItem(LANGUAGE_STORAGE_KEY)).toBe("en");
  });

  it("ships English only, and loads another table when its language is first used", async () => {
    preferLanguages(["en-US"]);
    const { i18n, ready } = startI18n();
    // English is there at once, before anything has loaded.
    expect(i18n.t("sidebar.settings")).toBe("Settings");
    await ready;
    for (const code of ["zh", "ja", "ko", "es", "ru", "ar"]) {
      expect(i18n.hasResourceBundle(code, "translation"), code).toBe(false);
    }
    await i18n.changeLanguage("ko");
    expect(i18n.hasResourceBundle("ko", "translation")).toBe(true);
    expect(i18n.hasResourceBundle("ja", "translation")).toBe(false);
    expect(i18n.t("sidebar.settings")).toBe(TRANSLATIONS.ko.sidebar.settings);
  });

  it("has every key in every language, with the English placeholders", async () => {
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
