import type { ReactNode } from "react";

export function StatTile({ label, value, icon }: { label: string; value: string; icon?: ReactNode }) {
  return (
    <div className="rounded-lg bg-black/[0.025] p-3 dark:bg-white/[0.035]">
      <div className="flex items-center gap-1 text-foreground/30">
        {icon && <span className="inline-flex size-2.5 items-center">{icon}</span>}
        <span className="text-[9px] font-semibold tracking-wider uppercase">{label}</span>
      </div>
      <div dir="auto" className="mt-1 text-[14px] font-semibold tabular-nums">
        {value}
      </div>
    </div>
  );
}
