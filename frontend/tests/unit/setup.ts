import { cleanup } from "@testing-library/react";
import { webcrypto } from "node:crypto";
import { afterEach } from "vitest";
import { resetErrorLogForTests } from "../../src/lib/errorLog";

// Each test file runs in a VM context of its own (fast to set up); its page lacks the Web Crypto digest that
// browsers and Node have, so it gets Node's.
if (globalThis.crypto?.subtle === undefined) {
  Object.defineProperty(globalThis, "crypto", { value: webcrypto, configurable: true });
}

afterEach(() => {
  cleanup();
  localStorage.clear();
  resetErrorLogForTests();
  delete (window as { quindarex?: unknown }).quindarex;
  document.documentElement.dir = "ltr";
  document.documentElement.lang = "en";
});
