import { useState } from "react";

export function clampToRange(value: number, min: number, max: number): number {
  return Math.min(max, Math.max(min, value));
}

// A number field for a value with a range. While it has the focus it shows the text as typed, an empty one
// included, and takes every readable number at once, clamped to the range; when it loses the focus it shows
// the value taken, so a field left empty or unreadable goes back to the last value.
export function NumberField({
  value,
  min,
  max,
  onValueChange,
  label,
  className,
}: {
  value: number;
  min: number;
  max: number;
  onValueChange: (value: number) => void;
  label: string;
  className?: string;
}) {
  const [typed, setTyped] = useState<string | null>(null);
  return (
    <input
      type="number"
      inputMode="decimal"
      dir="ltr"
      min={min}
      max={max}
      aria-label={label}
      data-no-drag=""
      className={className}
      value={typed ?? String(value)}
      onChange={(e) => {
        const text = e.target.value;
        setTyped(text);
        const number = Number(text);
        if (text.trim() !== "" && Number.isFinite(number)) onValueChange(clampToRange(number, min, max));
      }}
      onBlur={() => setTyped(null)}
    />
  );
}
