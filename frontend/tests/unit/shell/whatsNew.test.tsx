import { act, fireEvent, render, screen } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { WhatsNewDialog } from "../../../src/shell/WhatsNewDialog";
import { WHATS_NEW_SEEN_KEY } from "../../../src/shell/whatsNewReleases";
import { installFakeBridge } from "../../support/fakeBridge";
import { ok, refuse } from "../../support/fixtures";

const settle = () => act(() => vi.advanceTimersByTimeAsync(50));

describe("WhatsNewDialog", () => {
  beforeEach(() => vi.useFakeTimers());
  afterEach(() => vi.useRealTimers());

  it("walks the notes of its version and stores the marker only after Get Started", async () => {
    installFakeBridge(window, { "plugin:app|version": ok("1.0.0") });
    render(<WhatsNewDialog />);
    await settle();
    expect(screen.getByRole("heading", { name: "Welcome to Quindarex" })).toBeTruthy();
    expect(screen.queryByRole("button", { name: "Back" })).toBeNull();
    fireEvent.click(screen.getByRole("button", { name: "Continue" }));
    fireEvent.click(screen.getByRole("button", { name: "Back" }));
    expect(screen.getByRole("heading", { name: "Welcome to Quindarex" })).toBeTruthy();
    fireEvent.click(screen.getByRole("button", { name: "Slide 3" }));
    expect(screen.getByRole("heading", { name: "Stay in Control" })).toBeTruthy();
    fireEvent.keyDown(document, { key: "Escape" });
    fireEvent.click(screen.getByRole("dialog"));
    expect(screen.getByRole("dialog")).toBeTruthy();
    fireEvent.click(screen.getByRole("button", { name: "Get Started" }));
    expect(localStorage.getItem(WHATS_NEW_SEEN_KEY)).toBeNull();
    await settle();
    await act(() => vi.advanceTimersByTimeAsync(200));
    expect(localStorage.getItem(WHATS_NEW_SEEN_KEY)).toBe("1.0.0");
    expect(screen.queryByRole("dialog")).toBeNull();
  });

  it.each([
    ["a version without notes", ok("1.0.5"), null],
    ["notes already seen", ok("1.0.0"), "1.0.0"],
    ["an unreadable version", refuse("no"), null],
  ])("shows nothing for %s and stores nothing", async (_name, version, seen) => {
    if (seen) localStorage.setItem(WHATS_NEW_SEEN_KEY, seen);
    installFakeBridge(window, { "plugin:app|version": version });
    render(<WhatsNewDialog />);
    await settle();
    expect(screen.queryByRole("dialog")).toBeNull();
    expect(localStorage.getItem(WHATS_NEW_SEEN_KEY)).toBe(seen);
  });
});
