import { cn } from "../lib/cn";

// The small on/off pill of the strategy dialogs; it reports the opposite of what it shows.
export function Toggle({
  checked,
  onChange,
  label,
}: {
  checked: boolean;
  onChange: (checked: boolean) => void;
  label?: string;
}) {
  return (
    <button
      type="button"
      role="switch"
      aria-checked={checked}
      aria-label={label}
      data-no-drag=""
      onClick={() => onChange(!checked)}
      className={cn(
        "relative h-[18px] w-8 shrink-0 rounded-full transition-colors duration-200",
        checked ? "bg-primary" : "bg-foreground/12",
      )}
    >
      <span
        className={cn(
          "absolute top-[2px] size-[14px] rounded-full bg-white shadow transition-[left] duration-200",
          checked ? "left-4" : "left-[2px]",
        )}
      />
    </button>
  );
}
