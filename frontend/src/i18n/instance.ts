import { bestMatch, languageLine, translate, type TFunction, type Table, type TOptions } from "./translate";

// Answers a language's own table, null for a code without one (a regional "ja-JP" or an unknown "de"), or
// rejects when the table cannot be had.
export type TableLoader = (language: string) => Promise<Table | null>;

export interface I18nOptions {
  // Tables present from the start: their languages never wait.
  bundled: Record<string, Table>;
  loadTable: TableLoader;
  // Where the choice is kept, read first on the next start.
  storageKey: string;
}

export interface I18n {
  // The chosen code as written canonically ("zh-Hant-TW"); "" until the first choice.
  readonly language: string;
  // The most specific language of the chosen one's line that has texts ("zh" for "zh-Hant-TW").
  readonly resolvedLanguage: string | undefined;
  // Replaced on every change of language, so a view that keeps it sees the change.
  readonly t: TFunction;
  // Without a code: the stored choice, else the web view's languages; the first candidate decides. The new
  // language takes effect, and "languageChanged" is told, once its tables are in (or failed to come).
  changeLanguage(code?: string): Promise<TFunction>;
  // Answers the release.
  on(event: "languageChanged", listener: (code: string) => void): () => void;
  hasResourceBundle(language: string, namespace: string): boolean;
  addResourceBundle(language: string, namespace: string, table: Table): I18n;
  removeResourceBundle(language: string, namespace: string): I18n;
}

const NAMESPACE = "translation";
const KEYS_ONLY = "cimode";

// Codes as the page accepts them from storage or the web view: nothing that could break out of an attribute.
function isSafeLanguageCode(code: unknown): code is string {
  return (
    typeof code === "string" &&
    /^[A-Za-z0-9_@.-]{1,128}$/.test(code) &&
    !code.includes("..") &&
    !["__proto__", "constructor", "prototype"].includes(code)
  );
}

function detect(storageKey: string): string[] {
  const found: string[] = [];
  try {
    const stored = window.localStorage.getItem(storageKey);
    if (stored) found.push(stored);
  } catch {
    // storage refused: the web view's languages decide
  }
  if (typeof navigator !== "undefined") {
    const { languages, language } = navigator;
    const userLanguage = (navigator as { userLanguage?: string }).userLanguage;
    if (languages) for (let i = 0; i < languages.length; i++) found.push(languages[i]!);
    if (userLanguage) found.push(userLanguage);
    if (language) found.push(language);
  }
  return found.filter(isSafeLanguageCode);
}

function remember(storageKey: string, code: string) {
  if (code === KEYS_ONLY) return;
  try {
    window.localStorage.setItem(storageKey, code);
  } catch {
    // storage refused: the choice lasts for this page only
  }
}

export function createI18nInstance({ bundled, loadTable, storageKey }: I18nOptions): I18n {
  const tables = new Map<string, Table>(Object.entries(bundled));
  // One load per language and page; a failed one is not tried again, its texts come from the next table down.
  const loads = new Map<string, Promise<void>>();
  const listeners = new Set<(code: string) => void>();
  let language = "";
  let resolvedLanguage: string | undefined;
  let changingTo: string | undefined | null = null;

  const hasTexts = (code: string | undefined) => {
    const table = code === undefined ? undefined : tables.get(code);
    return table !== undefined && Object.keys(table).length > 0;
  };
  const fixedT = (): TFunction => (key: string, options?: TOptions | string) =>
    translate(tables, language, key, options);

  const load = (code: string): Promise<unknown> => {
    if (code.toLowerCase() === KEYS_ONLY) return Promise.resolve();
    const waits = languageLine(code)
      .filter((c) => c !== KEYS_ONLY && !tables.has(c))
      .map((c) => {
        let pending = loads.get(c);
        if (!pending) {
          pending = loadTable(c).then((table) => {
            tables.set(c, table ?? {});
          });
          loads.set(c, pending);
        }
        return pending;
      });
    return Promise.allSettled(waits);
  };

  const instance = {
    get language() {
      return language;
    },
    get resolvedLanguage() {
      return resolvedLanguage;
    },
    t: fixedT(),
    async changeLanguage(requested?: string) {
      changingTo = requested;
      const candidates = requested === undefined ? detect(storageKey) : [requested];
      const code = hasTexts(candidates[0]) ? candidates[0]! : bestMatch(candidates);
      const adopt = () => {
        language = code;
        resolvedLanguage = [KEYS_ONLY, "dev"].includes(code)
          ? undefined
          : languageLine(code).find((c) => ![KEYS_ONLY, "dev"].includes(c) && hasTexts(c));
      };
      if (!language) adopt();
      remember(storageKey, code);
      await load(code);
      if (changingTo === requested) {
        adopt();
        changingTo = null;
        instance.t = fixedT();
        for (const listener of [...listeners]) listener(code);
      }
      return instance.t;
    },
    on(_event: "languageChanged", listener: (code: string) => void) {
      listeners.add(listener);
      return () => void listeners.delete(listener);
    },
    hasResourceBundle: (code: string, namespace: string) => namespace === NAMESPACE && tables.has(code),
    addResourceBundle(code: string, namespace: string, table: Table) {
      if (namespace === NAMESPACE)
        tables.set(code, { ...tables.get(code), ...JSON.parse(JSON.stringify(table)) });
      return instance;
    },
    removeResourceBundle(code: string, namespace: string) {
      if (namespace === NAMESPACE) tables.delete(code);
      return instance;
    },
  };
  return instance;
}
