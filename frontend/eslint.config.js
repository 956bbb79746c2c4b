import { readdirSync } from "node:fs";
import { dirname, join, relative } from "node:path";
import { fileURLToPath } from "node:url";
import js from "@eslint/js";
import globals from "globals";
import reactHooks from "eslint-plugin-react-hooks";
import tseslint from "typescript-eslint";

const ROOT = dirname(fileURLToPath(import.meta.url));
const subfolders = (folder) =>
  readdirSync(join(ROOT, folder), { withFileTypes: true })
    .filter((entry) => entry.isDirectory())
    .map((entry) => `${folder}/${entry.name}`);
const allFolders = (folder) => [folder, ...subfolders(folder).flatMap(allFolders)];

// The interface's layers, bottom to top: the bridge, translations and theme; lib/ (code without views);
// components/ (shared widgets); one folder per feature under features/; the shell, the one place that
// composes features. Each layer lists what it may not import; a new top folder needs a line here.
const FEATURES = subfolders("src/features");
const ABOVE_LIB = ["src/components", "src/features", "src/shell"];
const SHARED_MESSAGE = "Shared code stays below the features and the shell.";
const COMPOSE_MESSAGE = "Only the shell composes features.";
const LAYERS = {
  src: [{ from: ["src/features"], message: COMPOSE_MESSAGE }],
  "src/bridge": [{ from: ["src/lib", ...ABOVE_LIB], message: "The bridge depends on nothing built on it." }],
  "src/i18n": [
    { from: ["src/lib", ...ABOVE_LIB], message: "The translations depend on nothing built on them." },
  ],
  "src/theme": [{ from: ["src/lib", ...ABOVE_LIB], message: SHARED_MESSAGE }],
  "src/lib": [{ from: ABOVE_LIB, message: `${SHARED_MESSAGE} lib/ holds no views and uses no widgets.` }],
  "src/components": [{ from: ["src/features", "src/shell"], message: SHARED_MESSAGE }],
  "src/shell": [],
  "src/features": [{ from: FEATURES, message: COMPOSE_MESSAGE }],
  ...Object.fromEntries(
    FEATURES.map((feature) => [
      feature,
      [
        {
          from: FEATURES.filter((other) => other !== feature),
          message: "A feature does not import another: move what both need into lib/ or components/.",
        },
        {
          from: ["src/shell"],
          message: "A feature does not import the shell, which hands it what it needs.",
        },
      ],
    ]),
  ),
};

function layerOf(folder) {
  if (folder === "src") return "src";
  const owner = Object.keys(LAYERS)
    .filter((layer) => layer !== "src" && (folder === layer || folder.startsWith(`${layer}/`)))
    .sort((a, b) => b.length - a.length)[0];
  if (!owner) throw new Error(`eslint.config.js: ${folder} belongs to no layer`);
  return owner;
}

// The views reach the backend through their feature's api.ts (or lib/), never by calling the bridge themselves,
// so that each feature's calls have one home.
const CALLS = {
  from: ["src/bridge/invoke"],
  message: "Backend calls live in the feature's api.ts or in lib/.",
};
const CALLS_RESTRICTED = ["src/components", "src/features", "src/shell"];

// no-restricted-imports matches the text of an import, not the file it names, so each folder gets the
// folders it may not reach written as the relative paths its own files would use. A folder's api.ts gets
// its own entry, the same restrictions without the one on the bridge's calls.
const patternsOf = (folder, restrictions) =>
  restrictions.map(({ from, message }) => ({
    group: from.flatMap((target) => {
      const path = relative(folder, target);
      const text = path.startsWith(".") ? path : `./${path}`;
      return [text, `${text}/**`];
    }),
    message,
  }));
const restrictionRule = (folder, files, restrictions) =>
  restrictions.length === 0
    ? { files, rules: { "no-restricted-imports": "off" } }
    : {
        files,
        rules: { "no-restricted-imports": ["error", { patterns: patternsOf(folder, restrictions) }] },
      };
const layerRules = allFolders("src").flatMap((folder) => {
  const restrictions = LAYERS[layerOf(folder)].filter((r) => r.from.length > 0);
  const callsRestricted = CALLS_RESTRICTED.some((top) => folder === top || folder.startsWith(`${top}/`));
  if (!callsRestricted)
    return restrictions.length === 0 ? [] : [restrictionRule(folder, [`${folder}/*.{ts,tsx}`], restrictions)];
  return [
    restrictionRule(folder, [`${folder}/*.{ts,tsx}`], [...restrictions, CALLS]),
    restrictionRule(folder, [`${folder}/api.ts`], restrictions),
  ];
});

export default tseslint.config(
  { ignores: ["dist", "node_modules", "provisional"] },
  {
    extends: [js.configs.recommended, ...tseslint.configs.recommended],
    files: ["**/*.{ts,tsx,js,mjs}"],
    languageOptions: {
      ecmaVersion: 2022,
      globals: { ...globals.browser, ...globals.node },
    },
    plugins: { "react-hooks": reactHooks },
    rules: {
      ...reactHooks.configs.recommended.rules,
      "@typescript-eslint/no-unused-vars": ["error", { argsIgnorePattern: "^_", varsIgnorePattern: "^_" }],
    },
  },
  ...layerRules,
);
