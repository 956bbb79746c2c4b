import { readFileSync } from "node:fs";
import { fileURLToPath } from "node:url";
import tailwindcss from "@tailwindcss/vite";
import { defineConfig, type Plugin } from "vite";

// The not-found page is static HTML that the asset store serves under two names with the same bytes.
function notFoundPages(): Plugin {
  const source = fileURLToPath(new URL("./src/shell/not-found.html", import.meta.url));
  return {
    name: "quindarex-not-found-pages",
    apply: "build",
    generateBundle() {
      const html = readFileSync(source, "utf8");
      for (const fileName of ["404.html", "_not-found.html"]) {
        this.emitFile({ type: "asset", fileName, source: html });
      }
    },
  };
}

export default defineConfig({
  plugins: [tailwindcss(), notFoundPages()],
  esbuild: { jsx: "automatic" },
  build: {
    outDir: "dist",
    emptyOutDir: true,
    sourcemap: false,
    // The export is compiled into the executable; one stylesheet and few scripts keep the store small.
    cssCodeSplit: false,
    modulePreload: { polyfill: false },
    chunkSizeWarningLimit: 1500,
  },
});
