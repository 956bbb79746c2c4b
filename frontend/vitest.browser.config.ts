import { defineConfig } from "vitest/config";

// Drives Debian's Chromium against the built export. One Chromium draws and composites on about one core, so
// two files run side by side, each with a browser of its own: ctest gives this test two processors.
export default defineConfig({
  test: {
    environment: "node",
    include: ["tests/browser/**/*.test.ts"],
    fileParallelism: true,
    maxWorkers: 2,
    minWorkers: 1,
    testTimeout: 60_000,
    hookTimeout: 60_000,
  },
});
