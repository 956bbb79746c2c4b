// The languages of the settings page's selector, in its order.
export const SUPPORTED_LANGUAGES = [
  { code: "en", name: "English" },
  { code: "zh", name: "中文" },
  { code: "ja", name: "日本語" },
  { code: "ko", name: "한국어" },
  { code: "es", name: "Español" },
  { code: "ru", name: "Русский" },
  { code: "ar", name: "العربية" },
] as const;

export type LanguageCode = (typeof SUPPORTED_LANGUAGES)[number]["code"];

export const RTL_LANGUAGES: readonly string[] = ["ar"];

export const LANGUAGE_STORAGE_KEY = "quindarex-lang";

export function baseLanguage(code: string): string {
  return code.split("-")[0] || "en";
}

export function applyTextDirection(code: string, root: HTMLElement = document.documentElement): void {
  root.dir = RTL_LANGUAGES.includes(baseLanguage(code)) ? "rtl" : "ltr";
}

// The page's language, by which the stylesheet orders its script fonts, and its direction. A language without
// a table of its own reads English texts, so the page says English then.
export function applyDocumentLanguage(code: string, root: HTMLElement = document.documentElement): void {
  const hasTable = SUPPORTED_LANGUAGES.some((language) => language.code === baseLanguage(code));
  root.lang = hasTable ? code : "en";
  applyTextDirection(code, root);
}
