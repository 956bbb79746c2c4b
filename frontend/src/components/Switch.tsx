import type { ButtonHTMLAttributes } from "react";
import { cn } from "../lib/cn";

// The on/off pill; it keeps no state of its own. In right-to-left pages the knob's sides swap.
export function Switch({
  checked = false,
  onCheckedChange,
  label,
  className,
  ...rest
}: Omit<ButtonHTMLAttributes<HTMLButtonElement>, "onChange"> & {
  checked?: boolean;
  onCheckedChange?: (checked: boolean) => void;
  label?: string;
}) {
  return (
    <button
      type="button"
      role="switch"
      aria-checked={checked}
      aria-label={label}
      data-no-drag=""
      onClick={() => onCheckedChange?.(!checked)}
      className={cn(
        "relative h-5 w-9 shrink-0 rounded-full transition-colors duration-200",
        "disabled:pointer-events-none disabled:opacity-50",
        checked ? "bg-[#007aff]" : "bg-foreground/12",
        className,
      )}
      {...rest}
    >
      <span
        className={cn(
          "absolute top-0.5 size-4 rounded-full bg-white shadow transition-[inset-inline-start] duration-200",
          checked ? "start-[18px]" : "start-0.5",
        )}
      />
    </button>
  );
}
