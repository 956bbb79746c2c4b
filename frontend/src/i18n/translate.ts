// How a text is found and filled in: the key's path in the language's table ("unlock.walletsUnlocked"); with a
// count, first the form of its CLDR category in that language ("_one", "_few", "_other"), the bare key serving
// every category without a form of its own; then each table down the language's line (ja-JP, ja, en), an
// inline default, and the key itself. Placeholders are {{name}}; a value the call does not pass leaves its
// placeholder as it is, one passed as undefined empties it.

export type Table = { [key: string]: unknown };
export type Tables = ReadonlyMap<string, Table>;

export interface TOptions {
  count?: number;
  defaultValue?: string;
  [name: string]: unknown;
}

// A string as the second argument is the inline default.
export type TFunction = (key: string, options?: TOptions | string) => string;

export const FALLBACK_LANGUAGE = "en";
// The debugging language, which answers every key with itself.
const KEYS_ONLY = "cimode";
const NAMESPACE = "translation";

const cleaned = (code: string) => code.replace(/_/g, "-");

// "zh-hant-tw" is written "zh-Hant-TW"; a code without a region ("ja") or one the runtime cannot read stays.
export function formatLanguageCode(code: string): string {
  if (code.includes("-")) {
    try {
      const [canonical] = Intl.getCanonicalLocales(code);
      if (canonical) return canonical;
    } catch {
      // not a well-formed tag: taken as written
    }
  }
  return code;
}

function scriptPart(code: string): string | null {
  const parts = cleaned(code).split("-");
  if (parts.length < 3) return null;
  parts.pop();
  return parts[parts.length - 1]!.toLowerCase() === "x" ? null : formatLanguageCode(parts.join("-"));
}

function languagePart(code: string): string {
  const c = cleaned(code);
  return c.includes("-") ? formatLanguageCode(c.split("-")[0]!) : c;
}

// The tables a language reads, most specific first, English last: "zh-Hant-TW" reads zh-Hant-TW, zh-Hant, zh, en.
export function languageLine(code: string): string[] {
  const codes: string[] = [];
  const add = (c: string | null) => {
    if (c) codes.push(c);
  };
  if (code.includes("-") || code.includes("_")) {
    add(formatLanguageCode(code));
    add(scriptPart(code));
    add(languagePart(code));
  } else {
    add(formatLanguageCode(code));
  }
  if (!codes.includes(FALLBACK_LANGUAGE)) codes.push(FALLBACK_LANGUAGE);
  return codes;
}

// The first candidate decides, written canonically; none at all gives English.
export function bestMatch(candidates: readonly string[]): string {
  for (const code of candidates) {
    const formatted = formatLanguageCode(code);
    if (formatted) return formatted;
  }
  return FALLBACK_LANGUAGE;
}

// The CLDR category of a count in a language; a code the runtime does not know uses its base language's rules,
// and a bare unknown code English-like ones (one for 1, other for the rest).
function pluralCategory(code: string, count: number): string {
  let rules: Intl.PluralRules;
  try {
    rules = new Intl.PluralRules(cleaned(code));
  } catch {
    if (/-|_/.test(code)) return pluralCategory(languagePart(code), count);
    return count === 1 ? "one" : "other";
  }
  return rules.select(count);
}

function hasOwn(object: object, key: string): boolean {
  return Object.prototype.hasOwnProperty.call(object, key);
}

function lookUp(table: Table | undefined, key: string): unknown {
  let node: unknown = table;
  for (const part of key.split(".")) {
    if (!node || typeof node !== "object" || !hasOwn(node, part)) return undefined;
    node = (node as Table)[part];
  }
  return node;
}

// A key "name:rest" that reads like a path (no spaces or punctuation before its first dot) names a namespace;
// the tables are all in one, so such a key is never found and answers its rest.
function splitNamespace(key: string): [string, string] {
  if (!key.includes(":")) return [NAMESPACE, key];
  const prose = /[ ,?!;]/;
  const dot = key.indexOf(".");
  const pathLike = !prose.test(key) || (dot > 0 && !prose.test(key.substring(0, dot)));
  if (!pathLike || /\$t\(.*\)/.test(key)) return [NAMESPACE, key];
  const [namespace, ...rest] = key.split(":");
  return [namespace!, rest.join(".")];
}

function interpolate(text: string, values: TOptions): string {
  return text.replace(/\{\{(.+?)\}\}/g, (placeholder, inner: string) => {
    const name = (inner.startsWith("-") ? inner.slice(1) : inner).trim();
    const value = lookUp(values, name);
    if (value === undefined) return hasOwn(values, name) ? "" : placeholder;
    return value === null ? "" : String(value);
  });
}

export function translate(
  tables: Tables,
  language: string,
  key: string,
  options?: TOptions | string,
): string {
  if (key == null) return "";
  const opts: TOptions = typeof options === "string" ? { defaultValue: options } : { ...options };
  key = String(key);
  if (language.toLowerCase() === KEYS_ONLY) return key;
  const [namespace, path] = splitNamespace(key);
  const counted = opts.count !== undefined && typeof opts.count !== "string";
  let found: unknown;
  if (namespace === NAMESPACE) {
    for (const code of languageLine(language)) {
      const table = tables.get(code);
      // The most specific form first: "_zero" for a count of 0, then the count's category, then the bare key.
      const forms = counted
        ? [
            ...(opts.count === 0 ? [`${path}_zero`] : []),
            `${path}_${pluralCategory(code, opts.count!)}`,
            path,
          ]
        : [path];
      for (const form of forms) {
        found = lookUp(table, form);
        if (found !== undefined && found !== null) break;
      }
      if (found !== undefined && found !== null) break;
    }
  }
  // A section rather than a text: said so, as a text.
  if (found !== undefined && found !== null && typeof found === "object") {
    return `key '${path} (${language})' returned an object instead of string.`;
  }
  let text: string;
  if (found !== undefined && found !== null) text = String(found);
  else if (opts.defaultValue !== undefined) text = String(opts.defaultValue);
  else text = path;
  return interpolate(text, opts);
}
