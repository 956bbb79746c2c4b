import type { CSSProperties } from "react";
import { clsx } from "clsx";
import { clampToRange } from "./NumberField";

// A range slider drawn in the theme's colours instead of the engine's own, whose track can all but vanish on a
// dark card: the part up to the thumb in the slider's accent, the rest in the foreground colour (see the
// stylesheet's "range-slider"). That class is the stylesheet's own, no utility, so a caller's classes join it
// without anything to merge.
export function Slider({
  value,
  min,
  max,
  step,
  accent,
  label,
  onValueChange,
  className,
}: {
  value: number;
  min: number;
  max: number;
  step: number;
  accent: string;
  label: string;
  onValueChange: (value: number) => void;
  className?: string;
}) {
  const fill = ((clampToRange(value, min, max) - min) / (max - min)) * 100;
  const style = { "--slider-fill": `${fill}%`, "--slider-accent": accent } as CSSProperties;
  return (
    <input
      type="range"
      min={min}
      max={max}
      step={step}
      aria-label={label}
      data-no-drag=""
      className={clsx("range-slider", className)}
      style={style}
      value={value}
      onChange={(e) => onValueChange(Number(e.target.value))}
    />
  );
}
