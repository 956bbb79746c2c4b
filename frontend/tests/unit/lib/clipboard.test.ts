import { afterEach, describe, expect, it, vi } from "vitest";
import { copyText } from "../../../src/lib/clipboard";

afterEach(() => {
  vi.unstubAllGlobals();
  Reflect.deleteProperty(document, "execCommand");
});

describe("copyText", () => {
  it.each([
    ["through the clipboard", true, true, true, 0],
    ["through a selection where the clipboard is refused", false, true, true, 1],
    ["not at all where both are refused", false, false, false, 1],
  ])("copies %s", async (_name, clipboardWorks, selectionWorks, copied, selectionCopies) => {
    const writeText = vi.fn(async () => {
      if (!clipboardWorks) throw new DOMException("Write permission denied.", "NotAllowedError");
    });
    vi.stubGlobal("navigator", { ...navigator, clipboard: { writeText } });
    const selected: string[] = [];
    const execCommand = vi.fn((command: string) => {
      const area = document.querySelector("textarea")!;
      selected.push(`${command} ${area.value.slice(area.selectionStart, area.selectionEnd)}`);
      return selectionWorks;
    });
    Object.defineProperty(document, "execCommand", { value: execCommand, configurable: true });
    expect(await copyText("https://app.example/auth/sign-in?next=x")).toBe(copied);
    expect(writeText).toHaveBeenCalledWith("https://app.example/auth/sign-in?next=x");
    expect(selected).toEqual(Array(selectionCopies).fill("copy https://app.example/auth/sign-in?next=x"));
    expect(document.querySelector("textarea")).toBeNull();
  });
});
