import type { ButtonHTMLAttributes } from "react";
import { clsx } from "clsx";

// The pill's two sizes: the settings rows' and the smaller one of the strategy dialogs' rows.
const SIZES = {
  default: {
    track: "h-5 w-9",
    on: "bg-[#007aff]",
    knob: "top-0.5 size-4",
    knobOn: "start-[18px]",
    knobOff: "start-0.5",
  },
  small: {
    track: "h-[18px] w-8",
    on: "bg-primary",
    knob: "top-[2px] size-[14px]",
    knobOn: "start-4",
    knobOff: "start-[2px]",
  },
};

// The on/off pill; it keeps no state of its own. In right-to-left pages the knob's sides swap. It takes no
// classes from outside: its own are joined as they are, with nothing to merge.
export function Switch({
  checked = false,
  onCheckedChange,
  label,
  size = "default",
  ...rest
}: Omit<ButtonHTMLAttributes<HTMLButtonElement>, "onChange" | "className"> & {
  checked?: boolean;
  onCheckedChange?: (checked: boolean) => void;
  label?: string;
  size?: keyof typeof SIZES;
}) {
  const look = SIZES[size];
  return (
    <button
      type="button"
      role="switch"
      aria-checked={checked}
      aria-label={label}
      data-no-drag=""
      onClick={() => onCheckedChange?.(!checked)}
      className={clsx(
        "relative shrink-0 rounded-full transition-colors duration-200",
        "disabled:pointer-events-none disabled:opacity-50",
        look.track,
        checked ? look.on : "bg-foreground/12",
      )}
      {...rest}
    >
      <span
        className={clsx(
          "absolute rounded-full bg-white shadow transition-[inset-inline-start] duration-200",
          look.knob,
          checked ? look.knobOn : look.knobOff,
        )}
      />
    </button>
  );
}
