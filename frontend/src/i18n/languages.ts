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
