// What the interface's first screen loads (its entry script, the chunks that script imports statically and the
// stylesheets they carry), brotli-compressed as the app's asset store keeps it, against a fresh minimal
// Vite + React + TypeScript page built with the same vite, react, react-dom and typescript and the same build
// options. Both builds go to a temporary folder; frontend/dist is left as it is. By hand or from `make bench`:
//
//     node frontend/scripts/first-screen-size.mjs
//
// A missed goal is reported, not failed: the exit status is non-zero only when a build or a read fails.
import { spawnSync } from "node:child_process";
import { mkdirSync, mkdtempSync, readFileSync, rmSync, symlinkSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { dirname, join } from "node:path";
import { fileURLToPath } from "node:url";
import { brotliCompressSync, constants } from "node:zlib";
import { build, resolveConfig } from "vite";

const GOAL = 1.6;
const FRONTEND = dirname(dirname(fileURLToPath(import.meta.url)));
// src/assets/pack stores every file of the export at this quality and window.
const BROTLI_QUALITY = 11;
const BROTLI_WINDOW = 22;

function brotliSize(bytes) {
  return brotliCompressSync(bytes, {
    params: {
      [constants.BROTLI_PARAM_QUALITY]: BROTLI_QUALITY,
      [constants.BROTLI_PARAM_LGWIN]: BROTLI_WINDOW,
      [constants.BROTLI_PARAM_MODE]: constants.BROTLI_MODE_GENERIC,
      [constants.BROTLI_PARAM_SIZE_HINT]: bytes.length,
    },
  }).length;
}

// The files the page's entry loads before it runs: the entry chunk, every chunk it imports statically (the
// modulepreloads), transitively, and their stylesheets. Dynamic imports are left out.
export function firstScreenFiles(manifest) {
  const entries = Object.entries(manifest).filter(([, chunk]) => chunk.isEntry && chunk.src === "index.html");
  if (entries.length !== 1) throw new Error(`the manifest names ${entries.length} entries for index.html`);
  const files = [];
  const seen = new Set();
  const visit = (key) => {
    if (seen.has(key)) return;
    seen.add(key);
    const chunk = manifest[key];
    if (!chunk) throw new Error(`the manifest has no chunk ${key}`);
    files.push(chunk.file);
    for (const css of chunk.css ?? []) if (!files.includes(css)) files.push(css);
    for (const imported of chunk.imports ?? []) visit(imported);
  };
  visit(entries[0][0]);
  return files;
}

// With one stylesheet for the whole page (cssCodeSplit off) the manifest may list it apart from the chunks; the
// built page's own <link rel="stylesheet"> tags say which the page loads.
function pageStylesheets(html) {
  return [...html.matchAll(/<link\b[^>]*rel="stylesheet"[^>]*>/g)]
    .map((tag) => /href="\/?([^"?#]+)/.exec(tag[0])?.[1])
    .filter(Boolean);
}

async function buildPage(root, outDir, inline) {
  await build({
    ...inline,
    root,
    logLevel: "warn",
    build: { ...inline.build, outDir, emptyOutDir: true, manifest: true },
  });
  const manifest = JSON.parse(readFileSync(join(outDir, ".vite", "manifest.json"), "utf8"));
  const html = readFileSync(join(outDir, "index.html"), "utf8");
  const files = firstScreenFiles(manifest);
  for (const css of pageStylesheets(html)) if (!files.includes(css)) files.push(css);
  const weigh = (file) => {
    const bytes = readFileSync(join(outDir, file));
    return { file, raw: bytes.length, brotli: brotliSize(bytes) };
  };
  const lazy = [...new Set(Object.values(manifest).map((chunk) => chunk.file))]
    .filter((file) => file.endsWith(".js") && !files.includes(file))
    .sort();
  return { first: files.map(weigh), lazy: lazy.map(weigh) };
}

const MINIMAL_HTML = `<!doctype html>
<html lang="en">
  <head>
    <meta charset="utf-8" />
    <meta name="viewport" content="width=device-width, initial-scale=1" />
    <title>Minimal</title>
    <script type="module" src="/src/main.tsx"></script>
  </head>
  <body>
    <div id="root"></div>
  </body>
</html>
`;

const MINIMAL_MAIN = `import { StrictMode, useState } from "react";
import { createRoot } from "react-dom/client";

function Counter() {
  const [count, setCount] = useState(0);
  return <button onClick={() => setCount((c) => c + 1)}>Clicked {count} times</button>;
}

createRoot(document.getElementById("root")!).render(
  <StrictMode>
    <Counter />
  </StrictMode>,
);
`;

const MINIMAL_TSCONFIG = {
  compilerOptions: {
    target: "ES2022",
    lib: ["ES2022", "DOM", "DOM.Iterable"],
    module: "ESNext",
    moduleResolution: "bundler",
    jsx: "react-jsx",
    strict: true,
    isolatedModules: true,
    skipLibCheck: true,
    noEmit: true,
  },
  include: ["src"],
};

// A fresh page in its own folder, resolving its packages from the frontend's installed ones, type-checked and
// built as the frontend's build script does.
async function buildMinimal(work, appConfig) {
  const root = join(work, "minimal");
  mkdirSync(join(root, "src"), { recursive: true });
  symlinkSync(join(FRONTEND, "node_modules"), join(root, "node_modules"), "dir");
  writeFileSync(join(root, "index.html"), MINIMAL_HTML);
  writeFileSync(join(root, "src", "main.tsx"), MINIMAL_MAIN);
  writeFileSync(join(root, "tsconfig.json"), JSON.stringify(MINIMAL_TSCONFIG, null, 2));
  const tsc = spawnSync(process.execPath, [join(FRONTEND, "node_modules/typescript/bin/tsc"), "-p", root], {
    stdio: "inherit",
  });
  if (tsc.status !== 0) throw new Error("the minimal page does not type-check");
  const { build: b } = appConfig;
  return buildPage(root, join(work, "minimal-dist"), {
    configFile: false,
    esbuild: { jsx: appConfig.esbuild ? appConfig.esbuild.jsx : undefined },
    build: {
      target: b.target,
      minify: b.minify,
      cssMinify: b.cssMinify,
      cssTarget: b.cssTarget,
      cssCodeSplit: b.cssCodeSplit,
      modulePreload: b.modulePreload,
      sourcemap: b.sourcemap,
    },
  });
}

const sum = (files) => files.reduce((total, f) => total + f.brotli, 0);

function printFiles(title, files) {
  console.log(`${title}: ${sum(files)} bytes brotli (${files.reduce((t, f) => t + f.raw, 0)} raw)`);
  for (const f of files) {
    console.log(`  ${String(f.brotli).padStart(8)}  ${String(f.raw).padStart(8)} raw  ${f.file}`);
  }
}

async function main() {
  const work = mkdtempSync(join(tmpdir(), "qx-first-screen-"));
  try {
    const appConfig = await resolveConfig({ root: FRONTEND }, "build", "production", "production");
    const app = await buildPage(FRONTEND, join(work, "app-dist"), {});
    const minimal = await buildMinimal(work, appConfig);
    printFiles("first screen of the interface", app.first);
    printFiles("loaded on demand, not counted", app.lazy);
    printFiles("minimal Vite + React + TypeScript page", minimal.first);
    const ratio = sum(app.first) / sum(minimal.first);
    const verdict = ratio <= GOAL ? "within the goal" : "OVER the goal";
    console.log(`ratio ${ratio.toFixed(2)} (goal at most ${GOAL}): ${verdict}`);
  } finally {
    rmSync(work, { recursive: true, force: true });
  }
}

if (process.argv[1] && fileURLToPath(import.meta.url) === process.argv[1]) {
  main().catch((error) => {
    console.error(error instanceof Error ? error.message : error);
    process.exit(1);
  });
}
