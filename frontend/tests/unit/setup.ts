import { cleanup } from "@testing-library/react";
import { afterEach } from "vitest";
import { resetErrorLogForTests } from "../../src/lib/errorLog";

afterEach(() => {
  cleanup();
  localStorage.clear();
  resetErrorLogForTests();
  delete (window as { quindarex?: unknown }).quindarex;
  document.documentElement.dir = "ltr";
  document.documentElement.lang = "en";
});
