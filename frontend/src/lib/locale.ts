// The language as dates and numbers take it: the page's language when it is a tag they know, else the
// system's own. The language detector can hand over forms such as "en_US" that they refuse with an error.
export function displayLocale(language: string | undefined): string | undefined {
  if (!language) return undefined;
  try {
    return Intl.getCanonicalLocales(language)[0];
  } catch {
    const dashed = language.replace(/_/g, "-").split(/[.@]/)[0];
    try {
      return Intl.getCanonicalLocales(dashed)[0];
    } catch {
      return undefined;
    }
  }
}
