import { defineConfig } from "vitest/config";

export default defineConfig({
  esbuild: { jsx: "automatic" },
  test: {
    environment: "jsdom",
    include: ["tests/unit/**/*.test.{ts,tsx}"],
    setupFiles: ["tests/unit/setup.ts"],
    restoreMocks: true,
    // A generous bound: the machine is shared and a rendering test can wait long for a core.
    testTimeout: 30_000,
    // Each file in a VM context of a worker thread: the page environment is set up in a fraction of the time a
    // process of its own takes, and every file still starts from fresh modules and a fresh page.
    pool: "vmThreads",
    // Two workers at most: the tests share the machine with the desktop app's own under ctest -j.
    maxWorkers: 2,
    minWorkers: 1,
  },
});
