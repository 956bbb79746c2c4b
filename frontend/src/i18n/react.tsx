import { createContext, useCallback, useContext, useSyncExternalStore, type ReactNode } from "react";
import type { I18n } from "./instance";
import type { TFunction } from "./translate";

const I18nContext = createContext<I18n | null>(null);

export function I18nProvider({ i18n, children }: { i18n: I18n; children?: ReactNode }) {
  return <I18nContext.Provider value={i18n}>{children}</I18nContext.Provider>;
}

// Outside a provider nothing is translated: the inline default where there is one, else the key.
const untranslated: TFunction = (key, options) =>
  typeof options === "string"
    ? options
    : typeof options?.defaultValue === "string"
      ? options.defaultValue
      : key;
const noSubscription = () => () => {};
const NO_I18N = {} as I18n;

// The page's texts in its language; the view renders again, with a new t, whenever the language changes.
export function useTranslation(): { t: TFunction; i18n: I18n } {
  const i18n = useContext(I18nContext);
  const subscribe = useCallback(
    (onChange: () => void) => (i18n ? i18n.on("languageChanged", onChange) : noSubscription()),
    [i18n],
  );
  const snapshot = () => (i18n ? i18n.t : untranslated);
  const t = useSyncExternalStore(subscribe, snapshot, snapshot);
  return { t, i18n: i18n ?? NO_I18N };
}
