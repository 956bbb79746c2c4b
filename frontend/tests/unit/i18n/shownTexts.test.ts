import { readFileSync, readdirSync } from "node:fs";
import { join, relative } from "node:path";
import ts from "typescript";
import { describe, expect, it } from "vitest";
import ar from "../../../src/i18n/locales/ar.json";
import en from "../../../src/i18n/locales/en.json";
import es from "../../../src/i18n/locales/es.json";
import ja from "../../../src/i18n/locales/ja.json";
import ko from "../../../src/i18n/locales/ko.json";
import ru from "../../../src/i18n/locales/ru.json";
import zh from "../../../src/i18n/locales/zh.json";
import { flatten } from "./flatten";

const SRC = join(process.cwd(), "src");

// The surfaces that stay English in every language: toasts, the release-notes dialog and the whole-page error
// view, which must render even when the translations are what failed.
const ENGLISH_SURFACES = [
  "components/toast/ToastArea.tsx",
  "shell/WhatsNewDialog.tsx",
  "shell/ErrorBoundary.tsx",
];

// Literals a view may write as they are: names, symbols and addresses that read the same in every language.
const SAME_IN_EVERY_LANGUAGE = new Set(["Quindarex", "SOL", "USD1", "Solana", "Solscan", "x"]);

// Texts a language writes exactly as English does: abbreviations, names and loanwords of the trade.
const SAME_AS_ENGLISH: Record<string, string[]> = {
  zh: ["DEX"],
  ja: ["DEX", "RPC URL", "TX"],
  ko: ["DEX", "RPC URL", "TX"],
  es: [
    "DEX",
    "Euro (EUR)",
    "FDV",
    "Maker",
    "Mint",
    "P&L",
    "San Francisco",
    "Swap",
    "TX",
    "Token",
    "Tokens",
    "Trading",
    "Trailing",
  ],
  ru: ["DEX", "FDV", "P&L", "TX"],
  ar: [],
};

// Attributes whose text the user reads or hears.
const SHOWN_ATTRIBUTES = new Set(["placeholder", "title", "aria-label", "alt", "label"]);

function sourceFiles(folder: string): string[] {
  return readdirSync(folder, { withFileTypes: true }).flatMap((entry) => {
    const path = join(folder, entry.name);
    if (entry.isDirectory()) return sourceFiles(path);
    return /\.tsx?$/.test(entry.name) && !entry.name.endsWith(".d.ts") ? [path] : [];
  });
}

function parse(path: string): ts.SourceFile {
  const kind = path.endsWith(".tsx") ? ts.ScriptKind.TSX : ts.ScriptKind.TS;
  return ts.createSourceFile(path, readFileSync(path, "utf8"), ts.ScriptTarget.Latest, true, kind);
}

function walk(node: ts.Node, visit: (node: ts.Node) => void) {
  visit(node);
  ts.forEachChild(node, (child) => walk(child, visit));
}

const FILES = sourceFiles(SRC).map((path) => ({ name: relative(SRC, path), source: parse(path) }));
const ENGLISH = flatten(en);

// The keys of calls t("group.name", ...) and i18n.t("group.name", ...).
function requestedKeys(source: ts.SourceFile): string[] {
  const keys: string[] = [];
  walk(source, (node) => {
    if (!ts.isCallExpression(node)) return;
    const callee = node.expression;
    const named =
      (ts.isIdentifier(callee) && callee.text === "t") ||
      (ts.isPropertyAccessExpression(callee) && callee.name.text === "t");
    const [first] = node.arguments;
    if (named && first && ts.isStringLiteralLike(first)) keys.push(first.text);
  });
  return keys;
}

const hasWords = (text: string) => /\p{L}/u.test(text);

// The literal texts an expression can give: a string or template literal itself, or one reached through a
// choice (a ? "x" : "y", a && "x", a ?? "x") or parentheses. Template literals give their fixed parts.
function literalsOf(node: ts.Expression): string[] {
  if (ts.isStringLiteralLike(node)) return [node.text];
  if (ts.isTemplateExpression(node))
    return [[node.head.text, ...node.templateSpans.map((span) => span.literal.text)].join(" ")];
  if (ts.isParenthesizedExpression(node)) return literalsOf(node.expression);
  if (ts.isConditionalExpression(node)) return [...literalsOf(node.whenTrue), ...literalsOf(node.whenFalse)];
  if (
    ts.isBinaryExpression(node) &&
    [
      ts.SyntaxKind.AmpersandAmpersandToken,
      ts.SyntaxKind.BarBarToken,
      ts.SyntaxKind.QuestionQuestionToken,
    ].includes(node.operatorToken.kind)
  )
    return [...literalsOf(node.left), ...literalsOf(node.right)];
  return [];
}

// An address (a URL placeholder) is no text to translate.
const wordsOf = (text: string) =>
  /^https?:\/\/\S+$/.test(text)
    ? []
    : text.split(/[^\p{L}\d]+/u).filter((word) => hasWords(word) && !SAME_IN_EVERY_LANGUAGE.has(word));

// Texts written into the markup as they are: element text, shown attributes, and literals placed directly
// between tags.
function literalTexts(source: ts.SourceFile): string[] {
  const found: string[] = [];
  const at = (node: ts.Node, text: string) =>
    found.push(`${source.getLineAndCharacterOfPosition(node.getStart()).line + 1}: ${text}`);
  walk(source, (node) => {
    if (ts.isJsxText(node)) {
      const text = node.text.trim();
      if (hasWords(text) && !SAME_IN_EVERY_LANGUAGE.has(text)) at(node, text);
    } else if (ts.isJsxAttribute(node) && node.initializer && SHOWN_ATTRIBUTES.has(node.name.getText())) {
      const value = ts.isJsxExpression(node.initializer) ? node.initializer.expression : node.initializer;
      if (value && literalsOf(value).some((text) => wordsOf(text).length > 0))
        at(node, `${node.name.getText()}=${value.getText()}`);
    } else if (ts.isJsxExpression(node) && node.expression && !ts.isJsxAttribute(node.parent)) {
      if (literalsOf(node.expression).some((text) => wordsOf(text).length > 0))
        at(node, node.expression.getText());
    }
  });
  return found;
}

describe("shown texts", () => {
  it("finds every key a view asks for in the English table", () => {
    const missing = FILES.flatMap(({ name, source }) =>
      requestedKeys(source)
        .filter((key) => !(key in ENGLISH))
        .map((key) => `${name}: ${key}`),
    );
    expect(missing).toEqual([]);
  });

  it("writes no shown text literally in a view, outside the surfaces that stay English", () => {
    const literal = FILES.filter(
      ({ name }) => name.endsWith(".tsx") && !ENGLISH_SURFACES.includes(name),
    ).flatMap(({ name, source }) => literalTexts(source).map((text) => `${name}:${text}`));
    expect(literal).toEqual([]);
  });

  it("has each language's own text for every key, English only where the language writes it so", () => {
    for (const [code, table] of Object.entries({ zh, ja, ko, es, ru, ar })) {
      const texts = flatten(table);
      const allowed = new Set(SAME_AS_ENGLISH[code]);
      const english = Object.entries(ENGLISH)
        .filter(([key, text]) => texts[key] === text && !allowed.has(text))
        .map(([key, text]) => `${key}: ${text}`);
      expect(english, code).toEqual([]);
    }
  });

  it("keeps the scan honest: it sees element text, shown attributes and literals between tags", () => {
    const sample = ts.createSourceFile(
      "sample.tsx",
      'const a = <p title="Open it">Hello <b>{"Bye now"}</b>{`${n} levels`}<img alt="SOL" /> SOL{a ? "On" : "Off"}{b && c}<i aria-label={open ? "Close" : label} /></p>;',
      ts.ScriptTarget.Latest,
      true,
      ts.ScriptKind.TSX,
    );
    expect(literalTexts(sample)).toEqual([
      '1: title="Open it"',
      "1: Hello",
      '1: "Bye now"',
      "1: `${n} levels`",
      '1: a ? "On" : "Off"',
      '1: aria-label=open ? "Close" : label',
    ]);
    const calls = ts.createSourceFile(
      "c.ts",
      't("a.b"); i18n.t("c.d", "D"); x.t(key);',
      ts.ScriptTarget.Latest,
    );
    expect(requestedKeys(calls)).toEqual(["a.b", "c.d"]);
  });
});
