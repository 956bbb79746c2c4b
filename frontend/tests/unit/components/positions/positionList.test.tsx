import { fireEvent, render, screen, within } from "@testing-library/react";
import { I18nProvider } from "../../../../src/i18n/react";
import { describe, expect, it } from "vitest";
import { PositionList } from "../../../../src/components/positions/PositionList";
import { startI18n } from "../../../../src/i18n";
import type { PositionRecord } from "../../../../src/lib/positions";

const MINT = "7xKXtg2CW87d97TXJSDpbD5jBkheTqA83TZRuJosgAsU";

function position(id: number, members: Partial<PositionRecord> = {}): PositionRecord {
  return {
    position_id: id,
    mint: MINT,
    tokens: 1000,
    entry_quote_units: 1_000_000_000,
    current_profit_units: 0,
    current_proceeds_units: 1_000_000_000,
    pnl_history: [],
    ...members,
  };
}

function show(positions: PositionRecord[], isConnected = true, onSelect: (id: unknown) => void = () => {}) {
  return render(
    <I18nProvider i18n={startI18n().i18n}>
      <PositionList positions={positions} selectedId={null} onSelect={onSelect} isConnected={isConnected} />
    </I18nProvider>,
  );
}

const rowIds = () =>
  Array.from(document.querySelectorAll<HTMLElement>("[data-position-id]")).map((r) => r.dataset.positionId);

describe("PositionList", () => {
  it("waits with three dots and both texts while connected, and says only No positions when not", () => {
    const { unmount } = show([], true);
    expect(screen.getByText("Waiting for positions...")).toBeTruthy();
    expect(screen.getByText("Positions will appear here as they are detected")).toBeTruthy();
    expect(document.querySelectorAll(".pulse-dot")).toHaveLength(3);
    unmount();
    show([], false);
    expect(screen.getByText("No positions")).toBeTruthy();
    expect(screen.queryByText("Waiting for positions...")).toBeNull();
    expect(document.querySelectorAll(".pulse-dot")).toHaveLength(0);
  });

  it("names a position without name and symbol by its short mint, and a failed image by the mint's start", () => {
    show([position(1, { mint: "abCDefGHijKLmnOPqrSTuvWXyz123456789ABCDEFGH" })]);
    const row = screen.getByRole("button", { name: /abCD\.\.\.EFGH/ });
    expect(within(row).getByText("abCD...EFGH")).toBeTruthy();
    expect(within(row).getByText("$abCD...EFGH")).toBeTruthy();
    fireEvent.error(row.querySelector("img")!);
    expect(within(row).getByText("ab")).toBeTruthy();
  });

  it("draws a zero profit in the positive colour with its plus sign, a mirror mark and the sparkline", () => {
    const history = [0, 1, 2].map((p) => ({ time_ms: p, profit_units: p, proceeds_units: 0 }));
    show([position(1, { token_symbol: "WIF", watched: true, pnl_history: history })]);
    const figure = document.querySelector<HTMLElement>("[data-profit]")!;
    expect(figure.className).toContain("text-positive");
    expect(figure.textContent).toBe("+0.0000+0.0%");
    expect(document.querySelector("[data-watched]")).not.toBeNull();
    expect(document.querySelector("polyline[stroke='var(--positive)']")).not.toBeNull();
  });

  it("sorts by time at first and by the key clicked, and selects by id", () => {
    const chosen: unknown[] = [];
    show(
      [
        position(1, { opened_at_ms: 100, current_profit_units: 5, entry_quote_units: 3 }),
        position(2, { opened_at_ms: 300, current_profit_units: -5, entry_quote_units: 9 }),
        position(3, { current_profit_units: 50, entry_quote_units: 1 }),
      ],
      true,
      (id) => chosen.push(id),
    );
    expect(rowIds()).toEqual(["2", "1", "3"]);
    fireEvent.click(screen.getByRole("button", { name: "P&L" }));
    expect(rowIds()).toEqual(["3", "1", "2"]);
    fireEvent.click(screen.getByRole("button", { name: "Size" }));
    expect(rowIds()).toEqual(["2", "1", "3"]);
    fireEvent.click(document.querySelector('[data-position-id="3"]')!);
    expect(chosen).toEqual([3]);
  });

  it("draws only the rows in view of a long list, newest first, each telling its place in the whole", () => {
    const many = Array.from({ length: 500 }, (_, i) => position(i + 1, { opened_at_ms: 1_000 + i }));
    show(many);
    const ids = rowIds();
    expect(ids.length).toBeGreaterThan(10);
    expect(ids.length).toBeLessThan(100);
    expect(ids.slice(0, 3)).toEqual(["500", "499", "498"]);
    const items = document.querySelectorAll<HTMLElement>('[role="listitem"]');
    expect(items[0]!.getAttribute("aria-posinset")).toBe("1");
    expect(items[0]!.getAttribute("aria-setsize")).toBe("500");
    fireEvent.click(screen.getByRole("button", { name: "Size" }));
    expect(rowIds()[0]).toBe("1");
  });
});
