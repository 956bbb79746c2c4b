import type { TFunction } from "../../i18n/translate";
import { useEffect, useState, type ReactNode } from "react";
import type { TradeInsight } from "../../bridge/contract";
import { BulbIcon, InfoIcon, WarningIcon } from "../../components/icons";
import { Skeleton } from "../../components/ui/Skeleton";
import { analyticsApi } from "./api";

const SEVERITY_STYLES: Record<
  string,
  { icon: ReactNode; colour: string; background: string; border: string }
> = {
  high: {
    icon: <WarningIcon size={15} />,
    colour: "var(--negative)",
    background: "color-mix(in oklab, var(--negative) 8%, transparent)",
    border: "color-mix(in oklab, var(--negative) 15%, transparent)",
  },
  medium: {
    icon: <BulbIcon size={15} />,
    colour: "var(--accent-cyan)",
    background: "color-mix(in oklab, var(--accent-cyan) 8%, transparent)",
    border: "color-mix(in oklab, var(--accent-cyan) 15%, transparent)",
  },
  low: {
    icon: <InfoIcon size={15} />,
    colour: "var(--muted-foreground)",
    background: "color-mix(in oklab, var(--muted) 30%, transparent)",
    border: "var(--border)",
  },
};

export const severityOf = (severity: string) => (severity in SEVERITY_STYLES ? severity : "low");

interface Loaded {
  period: string;
  insights?: TradeInsight[];
  error?: string;
}

export function InsightsList({ t, period }: { t: TFunction; period: string }) {
  const [loaded, setLoaded] = useState<Loaded | null>(null);

  useEffect(() => {
    let gone = false;
    analyticsApi.insights(period).then(
      (answer) => {
        if (!gone) setLoaded({ period, insights: Array.isArray(answer?.insights) ? answer.insights : [] });
      },
      (failure) => {
        if (!gone) setLoaded({ period, error: String(failure) });
      },
    );
    return () => {
      gone = true;
    };
  }, [period]);

  if (loaded === null || loaded.period !== period) {
    return (
      <div className="flex flex-col gap-2" data-insights-loading="">
        {[0, 1, 2].map((i) => (
          <div key={i} className="flex gap-3 rounded-lg border border-border p-3">
            <Skeleton className="size-7 rounded-md" />
            <div className="flex flex-1 flex-col gap-1.5">
              <Skeleton className="h-3 w-1/3" />
              <Skeleton className="h-2.5 w-full" />
              <Skeleton className="h-2.5 w-2/3" />
            </div>
          </div>
        ))}
      </div>
    );
  }
  if (loaded.error !== undefined) {
    return (
      <p dir="auto" className="py-6 text-center text-[11px] text-muted-foreground" data-insights-error="">
        {loaded.error}
      </p>
    );
  }
  if (loaded.insights!.length === 0) {
    return (
      <div className="flex flex-col items-center gap-1 py-10 text-center" data-insights-empty="">
        <p className="text-[13px] font-medium">{t("analytics.noInsights")}</p>
        <p className="text-[11px] text-muted-foreground">{t("analytics.noInsightsDesc")}</p>
      </div>
    );
  }
  return (
    <div className="flex flex-col gap-2">
      {loaded.insights!.map((insight) => {
        const severity = severityOf(insight.severity);
        const style = SEVERITY_STYLES[severity]!;
        return (
          <div
            key={insight.id}
            data-insight={insight.id}
            data-severity={severity}
            className="flex gap-3 rounded-lg border p-3"
            style={{ background: style.background, borderColor: style.border }}
          >
            <span className="mt-0.5 shrink-0" style={{ color: style.colour }}>
              {style.icon}
            </span>
            <div className="flex min-w-0 flex-col gap-1">
              <p dir="auto" className="text-[12px] font-semibold">
                {insight.title}
              </p>
              <p dir="auto" className="text-[11px] text-muted-foreground">
                {insight.body}
              </p>
              {insight.suggestion !== undefined && insight.suggestion !== null && (
                <span
                  className="mt-1 inline-flex w-fit items-center gap-1 rounded-full bg-foreground/6 px-2 py-0.5 text-[10px] font-semibold"
                  data-suggestion=""
                >
                  {t("analytics.applyInsight")}
                  <span className="opacity-50">·</span>
                  <span dir="auto" className="font-normal">
                    {insight.suggestion}
                  </span>
                </span>
              )}
            </div>
          </div>
        );
      })}
    </div>
  );
}
