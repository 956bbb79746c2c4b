import i18next, { type BackendModule, type i18n } from "i18next";
import LanguageDetector from "i18next-browser-languagedetector";
import { initReactI18next } from "react-i18next";
import en from "./locales/en.json";
import { LANGUAGE_STORAGE_KEY, applyDocumentLanguage } from "./languages";

// English is the fallback of every text and ships with the first script; each other table is a chunk of its own,
// fetched when its language is first used, so the first screen carries only the table it shows.
const LAZY_TABLES = import.meta.glob<Record<string, unknown>>(["./locales/*.json", "!./locales/en.json"], {
  import: "default",
});

// Answers a table for a supported language code ("ja"), and nothing for regional or unknown codes ("ja-JP",
// "de"), which read their base language's table and then English.
const lazyBackend: BackendModule = {
  type: "backend",
  init() {},
  read(language, _namespace, callback) {
    const load = LAZY_TABLES[`./locales/${language}.json`];
    if (!load) {
      callback(null, {});
      return;
    }
    load().then(
      (table) => callback(null, table),
      (error: unknown) => callback(error instanceof Error ? error : new Error(String(error)), false),
    );
  },
};

export interface LoadingI18n {
  i18n: i18n;
  // Settles once the detected language's table is in place.
  ready: Promise<unknown>;
}

// One instance per page: detection from local storage, then the web view's preferred languages, with the
// choice cached under the storage key. No supported-languages list, so the first candidate always decides.
export function startI18n(): LoadingI18n {
  const instance = i18next.createInstance();
  const ready = instance
    .use(lazyBackend)
    .use(LanguageDetector)
    .use(initReactI18next)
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
      react: { useSuspense: false },
      initAsync: false,
    });
  instance.on("languageChanged", (code) => applyDocumentLanguage(code));
  if (instance.language) applyDocumentLanguage(instance.language);
  return { i18n: instance, ready };
}

// The instance once the detected language's table has loaded.
export async function createI18n(): Promise<i18n> {
  const { i18n: instance, ready } = startI18n();
  await ready;
  return instance;
}
