import { useCallback, useMemo, useRef, useState } from "react";
import { useTranslation } from "../../i18n/react";
import { DownloadIcon, PulseIcon } from "../../components/icons";
import type { ActivityLogEntry } from "../../lib/activity";
import { cn } from "../../lib/cn";
import { ACTIVITY_GRID, ActivityRow } from "./ActivityRow";
import { exportActivityCsv } from "./exportActivity";
import { useRowWindow } from "./useRowWindow";

type Filter = "all" | "buy" | "sell" | "send";

function FilterButton({
  label,
  count,
  chosen,
  onChoose,
  value,
}: {
  label: string;
  count?: number;
  chosen: boolean;
  onChoose: () => void;
  value: Filter;
}) {
  return (
    <button
      type="button"
      data-no-drag=""
      data-filter={value}
      aria-pressed={chosen}
      onClick={onChoose}
      className={cn(
        "rounded-md px-2.5 py-1 text-[12px] transition-colors",
        chosen
          ? "bg-foreground/10 font-semibold text-foreground"
          : "text-muted-foreground hover:bg-foreground/5",
      )}
    >
      {label}
      {count !== undefined && <span className="ms-1 opacity-40">{count}</span>}
    </button>
  );
}

export function ActivityLogView({ entries }: { entries: ActivityLogEntry[] }) {
  const { t } = useTranslation();
  const [filter, setFilter] = useState<Filter>("all");
  const [openIds, setOpenIds] = useState<ReadonlySet<unknown>>(() => new Set());
  const scroller = useRef<HTMLDivElement>(null);
  const list = useRef<HTMLDivElement>(null);
  const newestFirst = useMemo(() => [...entries].sort((a, b) => b.timestamp - a.timestamp), [entries]);
  // Each filter's rows and count, found once per list rather than on every draw.
  const byType = useMemo(() => {
    const found = new Map<string, ActivityLogEntry[]>();
    for (const entry of newestFirst) {
      const same = found.get(String(entry.type));
      if (same) same.push(entry);
      else found.set(String(entry.type), [entry]);
    }
    return found;
  }, [newestFirst]);
  const shown = useMemo(
    () => (filter === "all" ? newestFirst : (byType.get(filter) ?? [])),
    [filter, newestFirst, byType],
  );
  const counted = (type: string) => byType.get(type)?.length ?? 0;
  const sends = counted("send");
  const rows = useRowWindow(shown, scroller, list);
  const toggle = useCallback((entry: ActivityLogEntry) => {
    setOpenIds((old) => {
      const next = new Set(old);
      if (!next.delete(entry.id)) next.add(entry.id);
      return next;
    });
  }, []);

  return (
    <div ref={scroller} className="min-h-0 flex-1 overflow-y-auto" data-activity-view="">
      <div className="mx-auto flex w-full max-w-[42rem] flex-col gap-3 p-6">
        <div className="flex items-center justify-between">
          <h2 className="text-lg font-semibold">{t("activityLog.activity")}</h2>
          {entries.length > 0 && (
            <button
              type="button"
              data-no-drag=""
              data-export=""
              title={t("activityLog.exportAsCsv")}
              onClick={() => void exportActivityCsv(entries)}
              className="flex items-center gap-1.5 rounded-md px-2.5 py-1 text-[12px] text-muted-foreground hover:bg-foreground/5 hover:text-foreground"
            >
              <DownloadIcon size={13} />
              {t("activityLog.export")}
            </button>
          )}
        </div>
        {entries.length > 0 && (
          <div className="flex flex-wrap gap-1" role="group">
            <FilterButton
              value="all"
              label={t("activityLog.filterAll")}
              chosen={filter === "all"}
              onChoose={() => setFilter("all")}
            />
            <FilterButton
              value="buy"
              label={t("activityLog.filterBuys")}
              count={counted("buy")}
              chosen={filter === "buy"}
              onChoose={() => setFilter("buy")}
            />
            <FilterButton
              value="sell"
              label={t("activityLog.filterSells")}
              count={counted("sell")}
              chosen={filter === "sell"}
              onChoose={() => setFilter("sell")}
            />
            {sends > 0 && (
              <FilterButton
                value="send"
                label={t("activityLog.filterTransfers")}
                count={sends}
                chosen={filter === "send"}
                onChoose={() => setFilter("send")}
              />
            )}
          </div>
        )}
        {shown.length === 0 ? (
          <div className="flex flex-col items-center gap-2 py-16 text-center" data-activity-empty="">
            <span className="flex size-12 items-center justify-center rounded-full bg-foreground/5 text-muted-foreground">
              <PulseIcon size={20} />
            </span>
            <p className="text-[13px] font-medium">{t("activityLog.noActivityYet")}</p>
            <p className="max-w-xs text-[12px] text-muted-foreground">
              {t("activityLog.buysAndSellsAppear")}
            </p>
          </div>
        ) : (
          <div className="flex flex-col">
            <div
              className="grid gap-2 px-2 pb-1 text-[10px] tracking-wide text-muted-foreground uppercase"
              style={{ gridTemplateColumns: ACTIVITY_GRID }}
            >
              <span>{t("activityLog.date")}</span>
              <span>{t("activityLog.side")}</span>
              <span />
              <span>{t("activityLog.token")}</span>
              <span>{t("activityLog.wallet")}</span>
              <span className="text-end">{t("activityLog.reason")}</span>
              <span className="text-end">{t("activityLog.pnl")}</span>
              <span />
            </div>
            {/* Only the rows on screen and a margin around them are drawn; the spacers stand for the rest. */}
            <div ref={list} className="flex flex-col" onFocus={rows.onFocus}>
              <div aria-hidden style={{ height: rows.before }} />
              {shown.slice(rows.first, rows.last).map((entry, offset) => (
                <ActivityRow
                  key={entry.id}
                  entry={entry}
                  odd={(rows.first + offset) % 2 === 1}
                  open={openIds.has(entry.id)}
                  onToggle={toggle}
                  rowRef={rows.measure(entry)}
                />
              ))}
              <div aria-hidden style={{ height: rows.after }} />
            </div>
          </div>
        )}
      </div>
    </div>
  );
}
