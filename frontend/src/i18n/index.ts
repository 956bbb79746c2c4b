import i18next, { type i18n } from "i18next";
import LanguageDetector from "i18next-browser-languagedetector";
import { initReactI18next } from "react-i18next";
import ar from "./locales/ar.json";
import en from "./locales/en.json";
import es from "./locales/es.json";
import ja from "./locales/ja.json";
import ko from "./locales/ko.json";
import ru from "./locales/ru.json";
import zh from "./locales/zh.json";
import { LANGUAGE_STORAGE_KEY, applyDocumentLanguage } from "./languages";

export const TRANSLATIONS = { en, zh, ja, ko, es, ru, ar } as const;

export function translationResources() {
  return Object.fromEntries(
    Object.entries(TRANSLATIONS).map(([code, table]) => [code, { translation: table }]),
  );
}

// One instance per page: detection from local storage, then the web view's preferred languages, with the
// choice cached under the storage key. No supported-languages list, so the first candidate always decides.
export function createI18n(): i18n {
  const instance = i18next.createInstance();
  instance
    .use(LanguageDetector)
    .use(initReactI18next)
    .init({
      resources: translationResources(),
      fallbackLng: "en",
      interpolation: { escapeValue: false },
      detection: {
        order: ["localStorage", "navigator"],
        caches: ["localStorage"],
        lookupLocalStorage: LANGUAGE_STORAGE_KEY,
      },
      initAsync: false,
    });
  instance.on("languageChanged", (code) => applyDocumentLanguage(code));
  if (instance.language) applyDocumentLanguage(instance.language);
  return instance;
}
