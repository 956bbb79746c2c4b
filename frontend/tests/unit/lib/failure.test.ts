import { describe, expect, it } from "vitest";
import { failureText } from "../../../src/lib/failure";

describe("failureText", () => {
  it.each([
    ["a backend refusal", "Insufficient balance", "Insufficient balance", "Insufficient balance"],
    ["a page exception", new Error("boom"), "boom", "Error: boom"],
    ["a thrown value", 42, "42", "Error: 42"],
    ["nothing", undefined, "undefined", "Error: undefined"],
  ])("reads %s", (_what, failure, plain, marked) => {
    expect(failureText(failure)).toBe(plain);
    expect(failureText(failure, { markPageErrors: true })).toBe(marked);
  });
});
