import { defineConfig } from "vitest/config";

// Drives Debian's Chromium against the built export; one browser at a time is enough on two cores.
export default defineConfig({
  test: {
    environment: "node",
    include: ["tests/browser/**/*.test.ts"],
    fileParallelism: false,
    testTimeout: 60_000,
    hookTimeout: 60_000,
  },
});
