import type { InputHTMLAttributes } from "react";
import { cn } from "../../lib/cn";

export function Input({ className, type = "text", ...rest }: InputHTMLAttributes<HTMLInputElement>) {
  return (
    <input
      type={type}
      data-no-drag=""
      className={cn(
        "h-9 w-full min-w-0 rounded-md border border-border bg-background/40 px-3 text-sm",
        // A masked passphrase takes the text face: a monospaced one draws its dots small and far apart.
        type === "password" ? "font-sans" : "font-mono",
        "outline-none placeholder:text-muted-foreground focus-visible:ring-2 focus-visible:ring-ring/60",
        "disabled:pointer-events-none disabled:opacity-50",
        className,
      )}
      {...rest}
    />
  );
}
