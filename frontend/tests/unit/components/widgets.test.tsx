import { act, fireEvent, render, screen } from "@testing-library/react";
import { afterEach, describe, expect, it, vi } from "vitest";
import { SOL_MINT } from "../../../src/bridge/constants";
import { CommitNumberField, NonNegativeNumberField } from "../../../src/components/CommitNumberField";
import { CopyAddressLine, CopyAddressRow } from "../../../src/components/CopyAddress";
import { PlatformBadge } from "../../../src/components/PlatformBadge";
import { Switch } from "../../../src/components/Switch";
import { TokenAvatar } from "../../../src/components/TokenAvatar";
import { Tooltip, TooltipContent, TooltipTrigger } from "../../../src/components/Tooltip";

const MINT = "7xKXtg2CW87d97TXJSDpbD5jBkheTqA83TZRuJosgAsU";

afterEach(() => {
  vi.useRealTimers();
});

describe("TokenAvatar", () => {
  it.each([
    ["wif", "WI"],
    ["x", "X"],
  ])("falls back for good to the first letters of %s", (symbol, letters) => {
    const { container } = render(<TokenAvatar mint={MINT} symbol={symbol} size={40} />);
    fireEvent.error(container.querySelector("img")!);
    expect(container.querySelector("img")).toBeNull();
    expect(container.textContent).toBe(letters);
  });

  it("shows the SOL picture for the wrapped SOL mint", () => {
    render(<TokenAvatar mint={SOL_MINT} symbol="SOL" />);
    expect(screen.getByAltText("SOL").getAttribute("src")).toBe("/solana.svg");
  });
});

describe("PlatformBadge", () => {
  it("draws the platform's icon with its ring, and nothing for an unknown venue", () => {
    const { container, rerender } = render(
      <PlatformBadge marketType="raydiumlaunchpad" launchPlatform="bonk_fun" />,
    );
    const badge = container.querySelector<HTMLElement>("[data-platform-icon]")!;
    expect(badge.dataset.platformIcon).toBe("/bonk.svg");
    expect(badge.style.boxShadow.replace(/\s/g, "")).toMatch(/rgb\(231,140,25\)|#E78C19/i);
    rerender(<PlatformBadge marketType="orca" />);
    expect(container.innerHTML).toBe("");
  });
});

describe("Tooltip", () => {
  it("shows after the delay, hides at once on leaving, and passes its delay on", () => {
    vi.useFakeTimers();
    render(
      <Tooltip delay={200}>
        <TooltipTrigger>outer</TooltipTrigger>
        <TooltipContent>first</TooltipContent>
        <Tooltip>
          <TooltipTrigger>inner</TooltipTrigger>
          <TooltipContent>second</TooltipContent>
        </Tooltip>
      </Tooltip>,
    );
    const [outer, inner] = Array.from(document.querySelectorAll<HTMLElement>("span.relative"));
    fireEvent.pointerEnter(inner!);
    act(() => vi.advanceTimersByTime(199));
    expect(inner!.dataset.tooltipVisible).toBeUndefined();
    act(() => vi.advanceTimersByTime(1));
    expect(inner!.dataset.tooltipVisible).toBe("true");
    fireEvent.pointerLeave(inner!);
    expect(inner!.dataset.tooltipVisible).toBeUndefined();
    fireEvent.pointerEnter(outer!);
    fireEvent.pointerLeave(outer!);
    act(() => vi.advanceTimersByTime(1000));
    expect(outer!.dataset.tooltipVisible).toBeUndefined();
  });
});

describe("Switch", () => {
  it.each([
    [true, "default"],
    [false, "default"],
    [true, "small"],
    [false, "small"],
  ] as const)(
    "reports the opposite of %s at the %s size, its knob placed from the line's start",
    (checked, size) => {
      const seen: boolean[] = [];
      render(
        <Switch size={size} checked={checked} onCheckedChange={(v) => seen.push(v)} label="Stop Loss" />,
      );
      const pill = screen.getByRole("switch", { name: "Stop Loss" });
      fireEvent.click(pill);
      expect(seen).toEqual([!checked]);
      // A knob placed from the left would stay on the same side in a right-to-left page.
      const knob = pill.firstElementChild!;
      expect(knob.className).toMatch(/\bstart-/);
      expect(knob.className).not.toMatch(/\b(left|right)-/);
    },
  );
});

describe("the fields that commit on blur", () => {
  it.each([
    [CommitNumberField, "12.5", 12.5],
    [CommitNumberField, "abc", 0],
    [CommitNumberField, "", 0],
    [CommitNumberField, "-3", -3],
    [NonNegativeNumberField, "-3", 0],
    [NonNegativeNumberField, "abc", 0],
    [NonNegativeNumberField, "0.25", 0.25],
  ])("%o commits %j as %d, showing the value until it has the focus", (Field, typed, committed) => {
    const seen: number[] = [];
    render(<Field value={7} onCommit={(v) => seen.push(v)} aria-label="Amount" />);
    const field = screen.getByRole<HTMLInputElement>("spinbutton", { name: "Amount" });
    expect(field.value).toBe("7");
    fireEvent.focus(field);
    fireEvent.change(field, { target: { value: typed } });
    expect(seen).toEqual([]);
    fireEvent.blur(field);
    expect(seen).toEqual([committed]);
    expect(field.value).toBe("7");
  });
});

describe("the copy-address controls", () => {
  function clipboard(write: (text: string) => Promise<void>) {
    Object.defineProperty(navigator, "clipboard", { value: { writeText: write }, configurable: true });
  }

  it("marks the row copied only once the clipboard took the address, for 1.5 s", async () => {
    vi.useFakeTimers();
    const written: string[] = [];
    clipboard(async (text) => {
      written.push(text);
    });
    render(<CopyAddressRow address={MINT} label="Mint" />);
    await act(async () => {
      fireEvent.click(screen.getByRole("button"));
    });
    expect(written).toEqual([MINT]);
    expect(document.querySelector("[data-copied]")).not.toBeNull();
    act(() => vi.advanceTimersByTime(1500));
    expect(document.querySelector("[data-copied]")).toBeNull();
  });

  it("shows the copied text on the line at once and the short address again after 1.5 s", () => {
    vi.useFakeTimers();
    clipboard(() => new Promise(() => {}));
    render(<CopyAddressLine address={MINT} />);
    const line = screen.getByTitle("Copy address");
    expect(line.textContent).toBe("7xKXtg...gAsU");
    fireEvent.click(line);
    expect(line.textContent).toBe("Copied");
    act(() => vi.advanceTimersByTime(1500));
    expect(line.textContent).toBe("7xKXtg...gAsU");
  });
});
