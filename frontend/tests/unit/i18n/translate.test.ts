import i18next, { type BackendModule, type i18n as LibraryI18n } from "i18next";
import LanguageDetector from "i18next-browser-languagedetector";
import { afterEach, describe, expect, it } from "vitest";
import { startI18n, type I18n } from "../../../src/i18n";
import { LANGUAGE_STORAGE_KEY } from "../../../src/i18n/languages";
import ar from "../../../src/i18n/locales/ar.json";
import en from "../../../src/i18n/locales/en.json";
import es from "../../../src/i18n/locales/es.json";
import ja from "../../../src/i18n/locales/ja.json";
import ko from "../../../src/i18n/locales/ko.json";
import ru from "../../../src/i18n/locales/ru.json";
import zh from "../../../src/i18n/locales/zh.json";
import type { TOptions } from "../../../src/i18n/translate";

// The page's texts came from a general translation library before the small translator replaced it; the
// library stays a test dependency so that every key form the tables use is checked against what it answered.
const TABLES: Record<string, object> = { en, zh, ja, ko, es, ru, ar };

// The library set up exactly as the page set it up, reading the same tables.
function startLibrary(): { i18n: LibraryI18n; ready: Promise<unknown> } {
  const backend: BackendModule = {
    type: "backend",
    init() {},
    read(language, _namespace, callback) {
      const table = language === "en" ? undefined : TABLES[language];
      if (!table) callback(null, {});
      else Promise.resolve(table).then((t) => callback(null, t));
    },
  };
  const instance = i18next.createInstance();
  const ready = instance
    .use(backend)
    .use(LanguageDetector)
    .init({
      resources: { en: { translation: en } },
      partialBundledLanguages: true,
      fallbackLng: "en",
      interpolation: { escapeValue: false },
      detection: {
        order: ["localStorage", "navigator"],
        caches: ["localStorage"],
        lookupLocalStorage: LANGUAGE_STORAGE_KEY,
      },
      initAsync: false,
    });
  return { i18n: instance, ready };
}

function keysOf(table: object, prefix = ""): string[] {
  return Object.entries(table).flatMap(([key, value]) =>
    typeof value === "string" ? [prefix + key] : keysOf(value as object, `${prefix}${key}.`),
  );
}

// Every key a call can name: the plural forms by their bare key, as the views name them.
const KEYS = [...new Set(keysOf(en).map((key) => key.replace(/_(zero|one|two|few|many|other)$/, "")))];
const COUNTED = keysOf(en)
  .filter((key) => key.endsWith("_other"))
  .map((key) => key.slice(0, -"_other".length));

// Values for every placeholder the tables use, so that a text comes out whole.
const VALUES: TOptions = {
  reason: "timeout",
  field: "Amount",
  dex: "Raydium",
  amount: "1.5",
  view: "Mirror",
  version: "1.0.6",
  used: 3,
  max: 5,
  symbol: "SOL",
  quote: "USDC",
  inputSymbol: "SOL",
  outAmount: "12",
  outputSymbol: "BONK",
};

// Calls besides the plain key: inline defaults, absent or undefined values, and keys no table has, with and
// without what reads as a namespace.
const ODD_CALLS: [string, TOptions | string | undefined][] = [
  ["activityLog.date", "Date"],
  ["positionDetail.executing", "Applying..."],
  ["mirror.slotsUsed", { used: 3 }],
  ["mirror.slotsUsed", { used: 3, max: undefined }],
  ["mirror.slotsUsed", { used: null, max: 0 }],
  ["nothing.here", undefined],
  ["nothing.here", { defaultValue: "" }],
  ["nothing.here", { defaultValue: "{{count}} left", count: 2 }],
  ["Network error: connection refused", undefined],
  ["errors:network.down", undefined],
  ["a:b:c", "Fallback {{x}}"],
  ["unlock", undefined],
  ["unlock.walletsUnlocked", { count: "2" } as unknown as TOptions],
  ["", undefined],
];

const COUNTS = [0, 1, 2, 3, 5, 11, 21, 22, 100, 101, 1.5, -1];

function sameTexts(mine: I18n, library: LibraryI18n) {
  for (const key of KEYS) expect(mine.t(key, VALUES), key).toBe(library.t(key, VALUES));
  for (const key of KEYS) expect(mine.t(key), key).toBe(library.t(key));
  for (const key of COUNTED) {
    for (const count of COUNTS)
      expect(mine.t(key, { count }), `${key} ${count}`).toBe(library.t(key, { count }));
  }
  for (const [key, options] of ODD_CALLS) {
    expect(mine.t(key, options), key).toBe(library.t(key, options as never));
  }
}

function preferLanguages(languages: string[]) {
  Object.defineProperty(navigator, "languages", { value: languages, configurable: true });
  Object.defineProperty(navigator, "language", { value: languages[0], configurable: true });
}
const original = Array.from(navigator.languages);

afterEach(() => preferLanguages(original));

describe("the translator against the library it replaced", () => {
  // [stored choice, the web view's languages]
  const STARTS: [string | null, string[]][] = [
    [null, ["en-US"]],
    [null, ["ja-JP", "en-US"]],
    [null, ["de-DE", "ja-JP"]],
    [null, ["ar-EG"]],
    [null, ["ru"]],
    [null, []],
    ["zh-hant-tw", ["ja-JP"]],
    ["ko", ["en"]],
    ["es_ES", ["en"]],
    ["<b>x</b>", ["ko-KR"]],
    ["pt-BR", ["ja"]],
  ];

  it.each(STARTS)(
    "starts alike with stored %s and languages %j, with the same texts",
    async (stored, languages) => {
      const starts = [];
      for (const start of [startLibrary, startI18n]) {
        localStorage.clear();
        if (stored !== null) localStorage.setItem(LANGUAGE_STORAGE_KEY, stored);
        preferLanguages(languages);
        const { i18n, ready } = start();
        await ready;
        starts.push({ i18n, kept: localStorage.getItem(LANGUAGE_STORAGE_KEY) });
      }
      const [library, mine] = starts as [{ i18n: LibraryI18n; kept: string }, { i18n: I18n; kept: string }];
      expect(mine.i18n.language).toBe(library.i18n.language);
      expect(mine.i18n.resolvedLanguage).toBe(library.i18n.resolvedLanguage);
      expect(mine.kept).toBe(library.kept);
      sameTexts(mine.i18n, library.i18n);
    },
  );

  it("changes language alike, in every language of the selector and a few it does not list", async () => {
    preferLanguages(["en-US"]);
    const library = startLibrary();
    const mine = startI18n();
    await Promise.all([library.ready, mine.ready]);
    for (const code of ["ru", "ar", "ja", "zh-Hant-TW", "zh", "ko", "es", "pt-BR", "sr-Latn-RS", "en"]) {
      await Promise.all([library.i18n.changeLanguage(code), mine.i18n.changeLanguage(code)]);
      expect(mine.i18n.language, code).toBe(library.i18n.language);
      expect(mine.i18n.resolvedLanguage, code).toBe(library.i18n.resolvedLanguage);
      expect(localStorage.getItem(LANGUAGE_STORAGE_KEY), code).toBe(code);
      sameTexts(mine.i18n, library.i18n);
    }
  });

  it("uses only plain {{name}} placeholders and no nested keys, the only forms the translator fills in", () => {
    for (const [code, table] of Object.entries(TABLES)) {
      const text = JSON.stringify(table);
      expect(text.match(/\{\{(?!\w+\}\})/g), code).toBeNull();
      expect(text.includes("$t("), code).toBe(false);
    }
  });
});
