import type { ButtonHTMLAttributes } from "react";
import { clsx } from "clsx";

// The on/off pill; it keeps no state of its own. In right-to-left pages the knob's sides swap. It takes no
// classes from outside: its own are joined as they are, with nothing to merge.
export function Switch({
  checked = false,
  onCheckedChange,
  label,
  ...rest
}: Omit<ButtonHTMLAttributes<HTMLButtonElement>, "onChange" | "className"> & {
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
      className={clsx(
        "relative h-5 w-9 shrink-0 rounded-full transition-colors duration-200",
        "disabled:pointer-events-none disabled:opacity-50",
        checked ? "bg-[#007aff]" : "bg-foreground/12",
      )}
      {...rest}
    >
      <span
        className={clsx(
          "absolute top-0.5 size-4 rounded-full bg-white shadow transition-[inset-inline-start] duration-200",
          checked ? "start-[18px]" : "start-0.5",
        )}
      />
    </button>
  );
}
