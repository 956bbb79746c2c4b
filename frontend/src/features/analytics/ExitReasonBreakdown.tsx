import type { TFunction } from "../../i18n/translate";

export const EXIT_REASON_STYLES: Record<string, { colour: string; labelKey: string }> = {
  target_profit: { colour: "var(--positive)", labelKey: "activityLog.reasonTarget" },
  trailing_stop: { colour: "var(--accent-cyan)", labelKey: "activityLog.reasonTrailing" },
  stop_loss: { colour: "var(--negative)", labelKey: "activityLog.reasonStopLoss" },
  graduation: { colour: "var(--accent-purple)", labelKey: "activityLog.reasonGraduation" },
  deadline: { colour: "var(--muted-foreground)", labelKey: "activityLog.reasonDeadline" },
};

const styleOf = (reason: string) =>
  EXIT_REASON_STYLES[reason] ?? { colour: "var(--muted-foreground)", labelKey: reason };

export function ExitReasonBreakdown({ counts, t }: { counts: Record<string, number>; t: TFunction }) {
  // A stable sort: equal counts keep the answer's order.
  const entries = Object.entries(counts).sort((a, b) => b[1] - a[1]);
  const total = entries.reduce((sum, [, count]) => sum + count, 0);
  if (total === 0) return null;
  return (
    <div className="flex flex-col gap-3" data-exit-reasons="">
      <div className="flex h-[5px] w-full gap-px overflow-hidden rounded-full">
        {entries.map(([reason, count]) => (
          <span
            key={reason}
            data-segment={reason}
            style={{
              width: `${(count / total) * 100}%`,
              background: `color-mix(in oklab, ${styleOf(reason).colour} 75%, transparent)`,
            }}
          />
        ))}
      </div>
      <div className="flex flex-wrap gap-x-4 gap-y-1.5">
        {entries.map(([reason, count]) => (
          <span key={reason} className="flex items-center gap-1.5 text-[11px]">
            <span className="size-1.5 rounded-full" style={{ background: styleOf(reason).colour }} />
            <span dir="auto">{EXIT_REASON_STYLES[reason] ? t(styleOf(reason).labelKey) : reason}</span>
            <span className="font-mono opacity-50">{count}</span>
          </span>
        ))}
      </div>
    </div>
  );
}
