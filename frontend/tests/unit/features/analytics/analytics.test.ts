import { describe, expect, it } from "vitest";
import type { AchievementItem, DailyPnl } from "../../../../src/bridge/contract";
import {
  achievementSections,
  newlyUnlocked,
  streakBadge,
  unlockedFirst,
  unlockedIds,
} from "../../../../src/features/analytics/achievements";
import {
  barAt,
  chartGeometry,
  dateLabels,
  monthDay,
  tooltipLeft,
  tradeCountText,
} from "../../../../src/features/analytics/chartGeometry";
import { formatHoldTime, formatSolUnits, signedSol } from "../../../../src/features/analytics/format";

const day = (date: string, profit_units: number, trade_count = 1): DailyPnl => ({
  date,
  profit_units,
  trade_count,
});

describe("the analytics figures", () => {
  it("writes lamports in SOL by their size and durations in their units", () => {
    const sol: [number, string][] = [
      [1_500_000_000, "1.5000"],
      [15_000_000_000, "15.00"],
      [150_000_000_000, "150.0"],
      [-2_000_000_000, "-2.0000"],
      [-10_000_000, "-0.0100"],
      [0, "0.0000"],
    ];
    for (const [units, text] of sol) expect(formatSolUnits(units)).toBe(text);
    expect(signedSol(0)).toBe("+0.0000");
    expect(signedSol(-10_000_000)).toBe("-0.0100");
    const hold: [number, string][] = [
      [45, "45s"],
      [125, "2m 5s"],
      [3725, "1h 2m"],
      [0, "0s"],
      [3600, "1h 0m"],
    ];
    for (const [seconds, text] of hold) expect(formatHoldTime(seconds)).toBe(text);
  });
});

describe("the daily chart's geometry", () => {
  it("lays out bars, gaps and the zero line by the rules", () => {
    const g = chartGeometry(
      [day("2026-01-01", 2_000_000_000), day("2026-01-02", -1_000_000_000), day("2026-01-03", 0)],
      404,
      140,
    );
    expect(g.max).toBe(2_000_000_000);
    expect(g.plotWidth).toBe(400);
    expect(g.plotHeight).toBe(104);
    // 400 / 3 x 0.2 = 26.7, clamped to 3.
    expect(g.gap).toBe(3);
    expect(g.barWidth).toBeCloseTo((400 - 6) / 3, 10);
    expect(g.zeroY).toBe(66);
    expect(g.radius).toBe(2);
    const half = 104 / 2 - 4;
    expect(g.bars[0]).toEqual({ x: 2, y: 66 - half, width: g.barWidth, height: half, up: true });
    expect(g.bars[1]).toEqual({
      x: 2 + g.barWidth + 3,
      y: 66,
      width: g.barWidth,
      height: half / 2,
      up: false,
    });
    // A day of 0 is a 1.5 px bar above the line.
    expect(g.bars[2]).toMatchObject({ y: 66 - 1.5, height: 1.5, up: true });
  });

  it("keeps a small range at 1 lamport, narrow gaps at 1.5 and thin bars at 3", () => {
    const tiny = chartGeometry([day("2026-01-01", 0)], 104, 140);
    expect(tiny.max).toBe(1);
    const many = Array.from({ length: 200 }, (_, i) => day(`2026-01-${i}`, i));
    const g = chartGeometry(many, 304, 140);
    expect(g.gap).toBe(1.5);
    expect(g.barWidth).toBe(3);
    expect(g.radius).toBeCloseTo(1.2, 10);
  });

  it("finds the hovered bar within a pixel of its edges", () => {
    const g = chartGeometry([day("a", 1), day("b", 2)], 104, 140);
    const [first, second] = g.bars;
    expect(barAt(g.bars, first!.x - 1)).toBe(0);
    expect(barAt(g.bars, first!.x - 1.5)).toBeNull();
    expect(barAt(g.bars, second!.x + second!.width + 1)).toBe(1);
    expect(barAt(g.bars, 500)).toBeNull();
  });

  it("writes the first, middle and last dates, and keeps the tooltip inside", () => {
    const four = [day("2026-01-01", 1), day("2026-01-02", 1), day("2026-01-03", 1), day("2026-01-04", 1)];
    expect(dateLabels(four, chartGeometry(four, 300, 140), 300)).toEqual([
      { text: "01/01", x: 2, align: "left" },
      { text: "01/04", x: 298, align: "right" },
    ]);
    const five = [...four, day("2026-01-05", 1)];
    const g5 = chartGeometry(five, 300, 140);
    expect(dateLabels(five, g5, 300).map((l) => l.text)).toEqual(["01/01", "01/03", "01/05"]);
    expect(dateLabels(five, g5, 300)[1]!.x).toBeCloseTo(g5.bars[2]!.x + g5.barWidth / 2, 10);
    const one = [day("2026-02-09", 1)];
    expect(dateLabels(one, chartGeometry(one, 300, 140), 300).map((l) => l.text)).toEqual(["02/09", "02/09"]);
    expect(monthDay("2026-12-31")).toBe("12/31");
    const bar = { x: 0, y: 0, width: 4, height: 1, up: true };
    expect(tooltipLeft(bar, 100, 300)).toBe(2);
    expect(tooltipLeft({ ...bar, x: 296 }, 100, 300)).toBe(198);
    expect(tooltipLeft({ ...bar, x: 148 }, 100, 300)).toBe(100);
    expect(tradeCountText(1)).toBe("1 trade");
    expect(tradeCountText(0)).toBe("0 trades");
    expect(tradeCountText(3)).toBe("3 trades");
  });
});

const item = (id: string, category: string, unlocked: boolean, rarity = "common"): AchievementItem => ({
  id,
  category,
  name: `Name ${id}`,
  description: `About ${id}`,
  rarity,
  icon: "",
  hidden: false,
  unlocked,
});

describe("the achievements", () => {
  it("announces only what became unlocked since the previous answer, and nothing on the first", () => {
    const first = [
      item("a", "trades", true),
      item("b", "trades", true),
      item("c", "volume", true),
      item("d", "profit", false),
    ];
    expect(newlyUnlocked(null, first)).toEqual([]);
    const seen = unlockedIds(first);
    expect(newlyUnlocked(seen, first)).toEqual([]);
    const later = [
      item("a", "trades", true),
      item("b", "trades", true),
      item("c", "volume", true),
      item("d", "profit", true),
    ];
    expect(newlyUnlocked(seen, later).map((a) => a.id)).toEqual(["d"]);
    // One that was locked again and then unlocked counts anew against the answer just before.
    expect(
      newlyUnlocked(unlockedIds([item("a", "trades", false)]), [item("a", "trades", true)]).map((a) => a.id),
    ).toEqual(["a"]);
  });

  it("groups by the known categories in their order, pools the wholly locked and drops the unknown", () => {
    const items = [
      item("p1", "profit", false),
      item("t1", "trades", false),
      item("t2", "trades", true),
      item("v1", "volume", false),
      item("x1", "unknown", true),
      item("p2", "profit", false),
      item("s1", "streak", false),
    ];
    const { sections, hidden } = achievementSections(items);
    expect(sections.map((s) => [s.category, s.items.map((i) => i.id)])).toEqual([["trades", ["t1", "t2"]]]);
    expect(hidden.map((i) => i.id)).toEqual(["v1", "s1", "p1", "p2"]);
    expect(unlockedFirst(sections[0]!.items).map((i) => i.id)).toEqual(["t2", "t1"]);
  });

  it("badges a streak from 7 days, capped at 99+", () => {
    const cases: [number, string | null][] = [
      [0, null],
      [6, null],
      [7, "7"],
      [99, "99"],
      [100, "99+"],
      [150, "99+"],
    ];
    for (const [days, badge] of cases) expect(streakBadge(days)).toBe(badge);
  });
});
