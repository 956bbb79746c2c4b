import { createI18nInstance, type I18n } from "./instance";
import en from "./locales/en.json";
import { LANGUAGE_STORAGE_KEY, applyDocumentLanguage } from "./languages";
import type { Table } from "./translate";

export type { I18n } from "./instance";
export type { TFunction, TOptions } from "./translate";

// English is the fallback of every text and ships with the first script; each other table is a chunk of its own,
// fetched when its language is first used, so the first screen carries only the table it shows.
const LAZY_TABLES = import.meta.glob<Table>(["./locales/*.json", "!./locales/en.json"], {
  import: "default",
});

// Answers a table for a supported language code ("ja"), and nothing for regional or unknown codes ("ja-JP",
// "de"), which read their base language's table and then English.
function loadTable(language: string): Promise<Table | null> {
  const load = LAZY_TABLES[`./locales/${language}.json`];
  return load ? load() : Promise.resolve(null);
}

export interface LoadingI18n {
  i18n: I18n;
  // Settles once the detected language's table is in place.
  ready: Promise<unknown>;
}

// One instance per page: detection from local storage, then the web view's preferred languages, with the
// choice cached under the storage key. No supported-languages list, so the first candidate always decides.
export function startI18n(): LoadingI18n {
  const instance = createI18nInstance({ bundled: { en }, loadTable, storageKey: LANGUAGE_STORAGE_KEY });
  const ready = instance.changeLanguage();
  instance.on("languageChanged", (code) => applyDocumentLanguage(code));
  if (instance.language) applyDocumentLanguage(instance.language);
  return { i18n: instance, ready };
}

// The instance once the detected language's table has loaded.
export async function createI18n(): Promise<I18n> {
  const { i18n: instance, ready } = startI18n();
  await ready;
  return instance;
}
