import { act, fireEvent, render, screen } from "@testing-library/react";
import { I18nProvider } from "../../../../src/i18n/react";
import { afterEach, describe, expect, it, vi } from "vitest";
import { DashboardSidebar } from "../../../../src/features/dashboard/DashboardSidebar";
import {
  dragWidth,
  modeForWidth,
  parseSplit,
  readSidebarMode,
  splitAt,
} from "../../../../src/features/dashboard/layoutStorage";
import { startI18n } from "../../../../src/i18n";
import { FrontendBus } from "../../../../src/lib/bus";
import { installFakeBridge } from "../../../support/fakeBridge";
import { configReply } from "../../../support/fixtures";

afterEach(() => {
  vi.unstubAllGlobals();
});

function priceService() {
  const held = new Map<string, (body: unknown) => void>();
  const asked: string[] = [];
  vi.stubGlobal(
    "fetch",
    vi.fn((url: string) => {
      asked.push(url);
      const code = new URL(url).searchParams.get("vs_currencies")!;
      return new Promise<Response>((resolve) =>
        held.set(code, (body) => resolve(new Response(JSON.stringify(body), { status: 200 }))),
      );
    }),
  );
  return {
    asked,
    answer: async (code: string, body: unknown) => {
      await act(async () => held.get(code)!(body));
    },
  };
}

function showSidebar(config = {}, navigate: (view: string) => void = () => {}) {
  installFakeBridge(window, { get_config: configReply(config) });
  return render(
    <I18nProvider i18n={startI18n().i18n}>
      <DashboardSidebar
        activeView="active"
        onNavigate={navigate}
        balances={{ sol_lamports: 1_000_000_000, usd1_units: 2_000_000 }}
        iconOnly={false}
      />
    </I18nProvider>,
  );
}

const figure = () => document.querySelector("[data-portfolio-figure]")?.textContent ?? null;
const placeholder = () => document.querySelector("[data-figure-placeholder]") !== null;

describe("the sidebar's portfolio figure", () => {
  it("waits with the placeholder, then adds SOL at its price and USD1 at the dollar rate", async () => {
    const prices = priceService();
    showSidebar({ currency: "eur", show_usd1: true });
    await act(async () => {});
    expect(placeholder()).toBe(true);
    await prices.answer("usd,eur", { solana: { usd: 150, eur: 135 } });
    expect(figure()).toBe("€136.80");
    expect(screen.getByText("USD1")).toBeTruthy();
    expect(prices.asked).toHaveLength(1);
  });

  it("after a change of currency shows the placeholder until a price in the new one arrives", async () => {
    const prices = priceService();
    showSidebar();
    await act(async () => {});
    await prices.answer("usd", { solana: { usd: 150 } });
    expect(figure()).toBe("$152.00");
    act(() => FrontendBus.publish("currency-changed", "jpy"));
    expect(figure()).toBeNull();
    expect(placeholder()).toBe(true);
    // A late answer for the old currency is not shown under the new symbol.
    await prices.answer("usd", { solana: { usd: 999 } });
    expect(placeholder()).toBe(true);
    await prices.answer("usd,jpy", { solana: { usd: 150, jpy: 23_000 } });
    expect(figure()).toBe("¥23,306.67");
  });

  it("shows the USD1 row only while the setting is on, and navigates on a click", async () => {
    priceService();
    const went: string[] = [];
    showSidebar({}, (view) => went.push(view));
    await act(async () => {});
    expect(screen.queryByText("USD1")).toBeNull();
    act(() => FrontendBus.publish("show-usd1-changed", true));
    expect(screen.getByText("USD1")).toBeTruthy();
    fireEvent.click(screen.getByRole("button", { name: "Mirror" }));
    expect(went).toEqual(["mirror"]);
    expect(screen.getByRole("button", { name: "Active Positions" }).getAttribute("aria-current")).toBe(
      "page",
    );
  });
});

describe("the frame's stored choices", () => {
  it.each([
    [null, "full"],
    ["", "full"],
    ["icon", "icon"],
    ["full", "full"],
    ["wide", "full"],
  ])("a stored sidebar mode %j is drawn %s", (stored, mode) => {
    if (stored !== null) localStorage.setItem("sidebar-mode", stored);
    expect(readSidebarMode()).toBe(mode);
  });

  it.each([
    [159, "icon"],
    [160, "full"],
  ])("a sidebar released at %d px stores %s", (width, mode) => {
    expect(modeForWidth(width)).toBe(mode);
  });

  it.each([
    [240, 100, 90, 230],
    [240, 100, 400, 240],
    [56, 100, -100, 56],
  ])("a drag from %d px at x %d to %d gives %d px", (start, from, to, width) => {
    expect(dragWidth(start, from, to)).toBe(width);
  });

  it("drags from the left edge in right-to-left pages", () => {
    expect(dragWidth(240, 900, 1000, true)).toBe(140);
  });

  it.each([
    ["75", 75],
    ["75.5", 55],
    ["29", 55],
    ["30", 30],
    ["42.25", 42.25],
    ["abc", 55],
    ["", 55],
    [null, 55],
  ])("a stored split %j is used as %d", (text, split) => {
    expect(parseSplit(text)).toBe(split);
  });

  it.each([
    [-50, 30],
    [2000, 75],
    [500, 50],
  ])("a divider at x %d of a row from 0 to 1000 gives %d %%", (x, split) => {
    expect(splitAt(x, 0, 1000)).toBe(split);
  });
});
