import type { HTMLAttributes } from "react";
import { cn } from "../../lib/cn";

// A placeholder block while something loads; the caller gives its size.
export function Skeleton({ className, ...rest }: HTMLAttributes<HTMLDivElement>) {
  return <div aria-hidden="true" className={cn("skeleton rounded-md", className)} {...rest} />;
}
