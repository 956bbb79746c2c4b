import type { InputHTMLAttributes } from "react";
import { cn } from "../../lib/cn";

export function Input({ className, type = "text", ...rest }: InputHTMLAttributes<HTMLInputElement>) {
  return (
    <input
      type={type}
      data-no-drag=""
      className={cn(
        "h-9 w-full min-w-0 rounded-md border border-border bg-background/40 px-3 font-mono text-sm",
        "outline-none placeholder:text-muted-foreground focus-visible:ring-2 focus-visible:ring-ring/60",
        "disabled:pointer-events-none disabled:opacity-50",
        className,
      )}
      {...rest}
    />
  );
}
