import { useEffect, useRef, useState } from "react";
import type { DailyPnl } from "../../bridge/contract";
import { cssVar } from "../../lib/display/format";
import {
  CHART_HEIGHT,
  LABEL_TOP_OFFSET,
  barAt,
  chartGeometry,
  dateLabels,
  monthDay,
  tooltipLeft,
  tradeCountText,
  type Bar,
} from "./chartGeometry";
import { signedSol } from "./format";

const UP = "#26a69a";
const DOWN = "#ef5350";
const FONT = "system-ui, -apple-system, sans-serif";

// A bar with rounded corners only at its end away from the zero line.
function barPath(context: CanvasRenderingContext2D, bar: Bar, radius: number): void {
  const { x, y, width, height, up } = bar;
  const r = Math.min(radius, height);
  context.beginPath();
  if (up) {
    context.moveTo(x, y + height);
    context.lineTo(x, y + r);
    context.arcTo(x, y, x + r, y, r);
    context.lineTo(x + width - r, y);
    context.arcTo(x + width, y, x + width, y + r, r);
    context.lineTo(x + width, y + height);
  } else {
    context.moveTo(x, y);
    context.lineTo(x, y + height - r);
    context.arcTo(x, y + height, x + r, y + height, r);
    context.lineTo(x + width - r, y + height);
    context.arcTo(x + width, y + height, x + width, y + height - r, r);
    context.lineTo(x + width, y);
  }
  context.closePath();
}

function draw(canvas: HTMLCanvasElement, data: readonly DailyPnl[], hovered: number | null): Bar[] {
  const width = canvas.clientWidth;
  const height = canvas.clientHeight || CHART_HEIGHT;
  const ratio = window.devicePixelRatio || 1;
  canvas.width = Math.round(width * ratio);
  canvas.height = Math.round(height * ratio);
  const context = canvas.getContext("2d");
  if (!context) return [];
  context.setTransform(ratio, 0, 0, ratio, 0, 0);
  context.clearRect(0, 0, width, height);
  if (data.length === 0) return [];
  const muted = cssVar("--muted-foreground") || "#71717a";
  const line = cssVar("--border") || "#27272a";
  const panel = cssVar("--card") || "#18181b";
  const geometry = chartGeometry(data, width, height);

  context.save();
  context.setLineDash([2, 2]);
  context.lineWidth = 0.5;
  context.strokeStyle = line;
  context.beginPath();
  context.moveTo(2, geometry.zeroY);
  context.lineTo(width - 2, geometry.zeroY);
  context.stroke();
  context.restore();

  geometry.bars.forEach((bar, i) => {
    context.globalAlpha = hovered === null ? 0.85 : hovered === i ? 1 : 0.35;
    context.fillStyle = bar.up ? UP : DOWN;
    barPath(context, bar, geometry.radius);
    context.fill();
  });
  context.globalAlpha = 1;

  if (hovered === null) {
    context.font = `9px ${FONT}`;
    context.fillStyle = muted;
    context.globalAlpha = 0.5;
    context.textBaseline = "top";
    for (const label of dateLabels(data, geometry, width)) {
      context.textAlign = label.align;
      context.fillText(label.text, label.x, height - LABEL_TOP_OFFSET);
    }
    context.globalAlpha = 1;
  } else {
    const day = data[hovered]!;
    const up = Number(day.profit_units) >= 0;
    const parts = [monthDay(day.date), `${signedSol(day.profit_units)} SOL`, tradeCountText(day.trade_count)];
    context.font = `600 10px ${FONT}`;
    const boxWidth = context.measureText(parts.join("  ")).width + 14;
    const left = tooltipLeft(geometry.bars[hovered]!, boxWidth, width);
    context.globalAlpha = 0.95;
    context.fillStyle = panel;
    context.beginPath();
    context.roundRect(left, 0, boxWidth, 22, 5);
    context.fill();
    context.globalAlpha = 1;
    context.lineWidth = 0.5;
    context.strokeStyle = line;
    context.stroke();
    context.textAlign = "left";
    context.textBaseline = "middle";
    const styles: [string, string, number][] = [
      [`10px ${FONT}`, muted, 1],
      [`600 10px ${FONT}`, up ? UP : DOWN, 1],
      [`10px ${FONT}`, muted, 0.5],
    ];
    let x = left + 7;
    parts.forEach((part, i) => {
      const [font, colour, alpha] = styles[i]!;
      context.font = font;
      context.fillStyle = colour;
      context.globalAlpha = alpha;
      context.fillText(part, x, 11);
      x += context.measureText(`${part}  `).width;
    });
    context.globalAlpha = 1;
  }
  return geometry.bars;
}

export function DailyPnlChart({ data }: { data: DailyPnl[] }) {
  const canvas = useRef<HTMLCanvasElement>(null);
  const bars = useRef<Bar[]>([]);
  const [hovered, setHovered] = useState<number | null>(null);

  useEffect(() => {
    if (canvas.current) bars.current = draw(canvas.current, data, hovered);
  }, [data, hovered]);

  return (
    <div className="w-full" style={{ height: CHART_HEIGHT }}>
      <canvas
        ref={canvas}
        data-daily-chart=""
        data-hovered={hovered ?? ""}
        className="block size-full"
        onPointerMove={(event) => {
          const box = event.currentTarget.getBoundingClientRect();
          setHovered(barAt(bars.current, event.clientX - box.left));
        }}
        onPointerLeave={() => setHovered(null)}
      />
    </div>
  );
}
