import { act, fireEvent, render, screen } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { ToastArea } from "../../../../src/components/toast/ToastArea";
import { showToast } from "../../../../src/lib/toast";
import { installFakeBridge } from "../../../support/fakeBridge";
import { ok } from "../../../support/fixtures";

const messages = () => screen.queryAllByRole("status").map((el) => el.querySelector("p")!.textContent);
const expand = () => fireEvent.click(screen.getByTestId("toast-area").firstElementChild!);
const advance = (ms: number) => act(() => vi.advanceTimersByTime(ms));
const raise = (...args: Parameters<typeof showToast>) => act(() => showToast(...args));

describe("ToastArea", () => {
  beforeEach(() => {
    vi.useFakeTimers();
    vi.setSystemTime(1_000_000);
  });
  afterEach(() => vi.useRealTimers());

  it("loses a toast raised while no area is mounted", () => {
    showToast("info", "before");
    render(<ToastArea />);
    expect(screen.queryByTestId("toast-area")).toBeNull();
  });

  it("holds the newest five, newest first, with a counter on the collapsed card", () => {
    render(<ToastArea />);
    for (let i = 1; i <= 6; i++) {
      raise("info", `t${i}`);
      advance(10);
    }
    expect(messages()).toEqual(["t6"]);
    expect(screen.getByText("+4")).toBeTruthy();
    expand();
    expect(messages()).toEqual(["t6", "t5", "t4", "t3", "t2"]);
  });

  it("drops the same text within 500 ms and shows it again after", () => {
    render(<ToastArea />);
    raise("info", "same");
    advance(300);
    raise("error", "same");
    advance(300);
    expect(screen.queryByText("+1")).toBeNull();
    raise("success", "same");
    expect(screen.getByText("+1")).toBeTruthy();
  });

  it("lets an error toast outlive an info toast by three seconds, swept every second", () => {
    render(<ToastArea />);
    raise("error", "bad");
    raise("info", "fyi");
    expand();
    expect(messages()).toEqual(["fyi", "bad"]);
    advance(4_999);
    expect(messages()).toEqual(["fyi", "bad"]);
    advance(1_000);
    expect(messages()).toEqual(["bad"]);
    advance(2_000);
    expect(messages()).toEqual(["bad"]);
    advance(1_000);
    expect(screen.queryByTestId("toast-area")).toBeNull();
  });

  it("collapses an expanded area on a new toast and closes one toast without toggling", () => {
    render(<ToastArea />);
    raise("info", "one");
    raise("info", "two");
    expand();
    fireEvent.click(screen.getAllByRole("button", { name: "Close" })[0]!);
    expect(messages()).toEqual(["one"]);
    expect(screen.getByTestId("toast-area").firstElementChild!.getAttribute("data-expanded")).toBe("true");
    raise("info", "three");
    expect(screen.getByTestId("toast-area").firstElementChild!.getAttribute("data-expanded")).toBe("false");
  });

  it("opens a toast's link through the shell's URL opener", () => {
    const shell = installFakeBridge(window, { "plugin:opener|open_url": ok(null) });
    render(<ToastArea />);
    raise("success", "Exit submitted", "https://solscan.io/tx/abc");
    fireEvent.click(screen.getByRole("button", { name: /View TX/ }));
    expect(shell.calls).toEqual([
      { name: "plugin:opener|open_url", args: '{"url":"https://solscan.io/tx/abc"}' },
    ]);
    expect(screen.getByTestId("toast-area").firstElementChild!.getAttribute("data-expanded")).toBe("false");
  });
});
