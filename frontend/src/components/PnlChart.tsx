import {
  AreaSeries,
  ColorType,
  CrosshairMode,
  LineStyle,
  createChart,
  type IChartApi,
  type ISeriesApi,
  type MouseEventParams,
  type UTCTimestamp,
} from "lightweight-charts";
import { useEffect, useMemo, useRef, useState } from "react";
import type { PnlDataPoint } from "../bridge/contract";
import { cssVar, hexToRgba, signed } from "../lib/display/format";
import { bucketPnlHistory, onlyNewestChanged, type PnlSeriesPoint } from "../lib/pnlSeries";

const FONT = "-apple-system, BlinkMacSystemFont, 'SF Pro Text', system-ui, sans-serif";

function themeColour(name: string, fallback: string): string {
  return cssVar(name) || fallback;
}

function seriesColours(colour: string) {
  return {
    lineColor: colour,
    topColor: hexToRgba(colour, 0.2),
    bottomColor: hexToRgba(colour, 0.01),
    crosshairMarkerBackgroundColor: themeColour("--primary", "#0A84FF"),
  };
}

// The position's profit over time as an area; hovering shows the value under the pointer in the primary
// colour. The chart itself is created once per widget and follows its container's size.
export function PnlChart({
  history,
  height = 200,
  fillHeight = false,
  quoteAsset = "SOL",
}: {
  history: readonly PnlDataPoint[];
  height?: number;
  fillHeight?: boolean;
  quoteAsset?: string;
}) {
  const container = useRef<HTMLDivElement>(null);
  const chart = useRef<IChartApi | null>(null);
  const series = useRef<ISeriesApi<"Area"> | null>(null);
  const hovering = useRef(false);
  const resting = useRef("#22c55e");
  const fitted = useRef(false);
  // The series as the chart holds it.
  const shown = useRef<readonly PnlSeriesPoint[]>([]);
  const quote = useRef(quoteAsset);
  const [label, setLabel] = useState<string | null>(null);
  const points = useMemo(() => bucketPnlHistory(history, quoteAsset), [history, quoteAsset]);

  useEffect(() => {
    quote.current = quoteAsset;
  }, [quoteAsset]);

  useEffect(() => {
    const box = container.current;
    if (!box) return;
    const created = createChart(box, {
      width: box.clientWidth,
      height: fillHeight ? box.clientHeight || height : height,
      layout: {
        background: { type: ColorType.Solid, color: "transparent" },
        textColor: "transparent",
        fontFamily: FONT,
        fontSize: 10,
        attributionLogo: false,
      },
      grid: { vertLines: { visible: false }, horzLines: { visible: false } },
      crosshair: {
        mode: CrosshairMode.Normal,
        vertLine: {
          color: "rgba(128, 128, 128, 0.15)",
          width: 1,
          style: LineStyle.Solid,
          labelVisible: false,
        },
        horzLine: { visible: false, labelVisible: false },
      },
      rightPriceScale: { visible: false },
      leftPriceScale: { visible: false },
      timeScale: { visible: false },
      handleScroll: false,
      handleScale: false,
      // The library formats with the browser's language by default, which may be a tag such as "C" that the
      // number formatter refuses; the scales are hidden, so a fixed tag changes nothing on screen.
      localization: { locale: "en-US" },
    });
    const area = created.addSeries(AreaSeries, {
      lineWidth: 2,
      crosshairMarkerVisible: true,
      crosshairMarkerRadius: 5,
      crosshairMarkerBorderColor: "rgba(255, 255, 255, 0.9)",
      crosshairMarkerBorderWidth: 2,
      lastValueVisible: false,
      priceLineVisible: false,
      ...seriesColours(resting.current),
    });
    const onMove = (param: MouseEventParams) => {
      const point = param.time !== undefined ? param.seriesData.get(area) : undefined;
      const value = (point as { value?: number } | undefined)?.value;
      if (typeof value !== "number") {
        setLabel(null);
        if (hovering.current) {
          hovering.current = false;
          area.applyOptions(seriesColours(resting.current));
        }
        return;
      }
      setLabel(`${signed(value, 4)} ${quote.current}`);
      if (!hovering.current) {
        hovering.current = true;
        area.applyOptions(seriesColours(themeColour("--primary", "#0A84FF")));
      }
    };
    created.subscribeCrosshairMove(onMove);
    chart.current = created;
    series.current = area;
    fitted.current = false;
    shown.current = [];
    const watch = new ResizeObserver(() => {
      created.applyOptions(
        fillHeight ? { width: box.clientWidth, height: box.clientHeight } : { width: box.clientWidth },
      );
      // The user cannot scroll or zoom, so a new size shows all points again.
      if (fitted.current) created.timeScale().fitContent();
    });
    watch.observe(box);
    return () => {
      watch.disconnect();
      created.unsubscribeCrosshairMove(onMove);
      created.remove();
      chart.current = null;
      series.current = null;
    };
    // The chart is made once; a new height is applied by the effect below.
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [fillHeight]);

  useEffect(() => {
    if (!fillHeight) chart.current?.applyOptions({ height });
  }, [height, fillHeight]);

  useEffect(() => {
    const area = series.current;
    // An empty history, or one without a usable point, keeps what the chart shows.
    if (!area || points.length === 0) return;
    const last = points[points.length - 1]?.value ?? 0;
    const colour = last >= 0 ? themeColour("--positive", "#22c55e") : themeColour("--negative", "#ef4444");
    if (colour !== resting.current || !fitted.current) {
      resting.current = colour;
      if (!hovering.current) area.applyOptions(seriesColours(colour));
    }
    // A live update mostly moves the newest bucket or adds one after it; the chart then redraws that point
    // alone, and takes the whole series only when older buckets changed too.
    const newest = onlyNewestChanged(shown.current, points);
    if (newest) area.update({ time: newest.time as UTCTimestamp, value: newest.value });
    else area.setData(points.map((p) => ({ time: p.time as UTCTimestamp, value: p.value })));
    shown.current = points;
    if (!fitted.current) {
      fitted.current = true;
      chart.current?.timeScale().fitContent();
    } else {
      // Back to the newest point at once: the library's own way there is a 400 ms scroll that redraws the chart on
      // every frame, and starts where it ends nearly always, as the chart already follows new points itself.
      const scale = chart.current?.timeScale();
      if (scale && scale.scrollPosition() !== 0) scale.scrollToPosition(0, false);
    }
  }, [points]);

  return (
    <div
      className="relative w-full"
      style={fillHeight ? { height: "100%" } : { height }}
      data-pnl-chart=""
      data-chart-points={points.length}
    >
      <div ref={container} className="absolute inset-0" />
      {label !== null && (
        <div
          data-chart-value=""
          dir="ltr"
          className="pointer-events-none absolute top-2 left-4 text-[12px] font-semibold text-primary tabular-nums"
        >
          {label}
        </div>
      )}
    </div>
  );
}
