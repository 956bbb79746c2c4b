import type { DailyPnl } from "../../bridge/contract";

export const CHART_HEIGHT = 140;
const TOP = 14;
const BOTTOM = 22;

export interface Bar {
  x: number;
  y: number;
  width: number;
  height: number;
  up: boolean;
}

export interface ChartGeometry {
  max: number;
  plotWidth: number;
  plotHeight: number;
  gap: number;
  barWidth: number;
  zeroY: number;
  radius: number;
  bars: Bar[];
}

// Where every bar of the daily chart goes in a box of width by height pixels.
export function chartGeometry(data: readonly DailyPnl[], width: number, height: number): ChartGeometry {
  const values = data.map((d) => Number(d.profit_units));
  const n = values.length;
  const max = Math.max(Math.abs(Math.min(...values, 0)), Math.abs(Math.max(...values, 0)), 1);
  const plotWidth = width - 4;
  const plotHeight = height - TOP - BOTTOM;
  const gap = n === 0 ? 0 : Math.min(3, Math.max(1.5, (plotWidth / n) * 0.2));
  const barWidth = n === 0 ? 0 : Math.max(3, (plotWidth - gap * (n - 1)) / n);
  const zeroY = TOP + plotHeight / 2;
  const bars = values.map((v, i) => {
    const barHeight = Math.max(1.5, (Math.abs(v) / max) * (plotHeight / 2 - 4));
    const up = v >= 0;
    return {
      x: 2 + i * (barWidth + gap),
      y: up ? zeroY - barHeight : zeroY,
      width: barWidth,
      height: barHeight,
      up,
    };
  });
  return { max, plotWidth, plotHeight, gap, barWidth, zeroY, radius: Math.min(2, barWidth / 2.5), bars };
}

// The bar under the pointer, each widened by a pixel on both sides; the first that holds it wins.
export function barAt(bars: readonly Bar[], x: number): number | null {
  const index = bars.findIndex((bar) => x >= bar.x - 1 && x <= bar.x + bar.width + 1);
  return index === -1 ? null : index;
}

export const LABEL_TOP_OFFSET = BOTTOM - 7;

// "2026-01-05" is written "01/05".
export function monthDay(date: string): string {
  const parts = date.split("-");
  return parts.length >= 3 ? `${parts[1]}/${parts.slice(2).join("-")}` : date;
}

export interface DateLabel {
  text: string;
  x: number;
  align: "left" | "center" | "right";
}

export function dateLabels(data: readonly DailyPnl[], geometry: ChartGeometry, width: number): DateLabel[] {
  const n = data.length;
  if (n === 0) return [];
  const labels: DateLabel[] = [{ text: monthDay(data[0]!.date), x: 2, align: "left" }];
  if (n > 4) {
    const middle = Math.floor(n / 2);
    const bar = geometry.bars[middle]!;
    labels.push({ text: monthDay(data[middle]!.date), x: bar.x + bar.width / 2, align: "center" });
  }
  labels.push({ text: monthDay(data[n - 1]!.date), x: width - 2, align: "right" });
  return labels;
}

// The tooltip's box over the hovered bar, kept inside the canvas.
export function tooltipLeft(bar: Bar, boxWidth: number, width: number): number {
  const centred = bar.x + bar.width / 2 - boxWidth / 2;
  return Math.min(Math.max(centred, 2), width - boxWidth - 2);
}

export function tradeCountText(count: number): string {
  return `${count} trade${count === 1 ? "" : "s"}`;
}
