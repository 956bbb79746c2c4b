import { useEffect, useState, type ReactNode } from "react";
import { useTranslation } from "../../i18n/react";
import type { AnalyticsStats, PeriodStats } from "../../bridge/contract";
import { Card, CardContent, CardDescription, CardHeader, CardTitle } from "../../components/ui/Card";
import { Skeleton } from "../../components/ui/Skeleton";
import { cn } from "../../lib/cn";
import { fixed } from "../../lib/display/format";
import { AchievementsView } from "./AchievementsView";
import { DailyPnlChart } from "./DailyPnlChart";
import { ExitReasonBreakdown } from "./ExitReasonBreakdown";
import { formatHoldTime, formatSolUnits, signedSol } from "./format";
import { InsightsList } from "./InsightsList";
import { analyticsApi } from "./api";

export const ANALYTICS_TABS = [
  { key: "overview", labelKey: "analytics.tabOverview" },
  { key: "insights", labelKey: "analytics.tabInsights" },
  { key: "achievements", labelKey: "analytics.tabAchievements" },
] as const;
export const ANALYTICS_PERIODS = [
  { key: "24h", labelKey: "analytics.period24h" },
  { key: "7d", labelKey: "analytics.period7d" },
  { key: "30d", labelKey: "analytics.period30d" },
  { key: "all", labelKey: "analytics.periodAll" },
] as const;

type Tab = (typeof ANALYTICS_TABS)[number]["key"];
type Period = (typeof ANALYTICS_PERIODS)[number]["key"];

function Segments<K extends string>({
  items,
  chosen,
  onChoose,
  name,
}: {
  items: readonly { key: K; labelKey: string }[];
  chosen: K;
  onChoose: (key: K) => void;
  name: string;
}) {
  const { t } = useTranslation();
  return (
    <div className="flex rounded-lg bg-foreground/5 p-0.5" role="group" data-segments={name}>
      {items.map((item) => (
        <button
          key={item.key}
          type="button"
          data-no-drag=""
          data-segment={item.key}
          aria-pressed={item.key === chosen}
          onClick={() => onChoose(item.key)}
          className={cn(
            "rounded-md px-2.5 py-1 text-[12px] font-medium transition-colors",
            item.key === chosen
              ? "bg-surface-2 text-foreground shadow-sm"
              : "text-foreground/35 hover:text-foreground/55",
          )}
        >
          {t(item.labelKey)}
        </button>
      ))}
    </div>
  );
}

function FigureCard({
  caption,
  figure,
  line,
  name,
}: {
  caption: string;
  figure: ReactNode;
  line: ReactNode;
  name: string;
}) {
  return (
    <Card data-figure={name}>
      <CardContent className="flex flex-col gap-1 p-4">
        <span className="text-[11px] tracking-wide text-muted-foreground uppercase">{caption}</span>
        <span className="text-[22px] leading-tight font-semibold" dir="ltr" data-figure-value="">
          {figure}
        </span>
        <span className="text-[10px] text-muted-foreground" data-figure-line="">
          {line}
        </span>
      </CardContent>
    </Card>
  );
}

const Unit = ({ text }: { text: string }) => <span className="ms-1 text-[13px] opacity-50">{text}</span>;

// One trade's profit in SOL under its label, in the colour of its sign.
function TradeFigure({
  figure,
  label,
  value,
  tone,
}: {
  figure: string;
  label: string;
  value: string;
  tone: string;
}) {
  return (
    <Card data-figure={figure}>
      <CardContent className="flex flex-col gap-1 p-4">
        <span className="text-[11px] tracking-wide text-muted-foreground uppercase">{label}</span>
        <span className={cn("text-[17px] font-semibold", tone)} dir="ltr" data-figure-value="">
          {value}
          <Unit text="SOL" />
        </span>
      </CardContent>
    </Card>
  );
}

function Overview({ p }: { p: PeriodStats }) {
  const { t } = useTranslation();
  const closed = p.winning_trades + p.losing_trades;
  const profitUp = Number(p.total_profit_units) >= 0;
  const avgUp = p.avg_profit_units !== null && Number(p.avg_profit_units) >= 0;
  const hasReasons = Object.keys(p.exit_reason_counts ?? {}).length > 0;
  return (
    <>
      <div className="grid grid-cols-2 gap-3">
        <FigureCard
          name="total-pnl"
          caption={t("analytics.totalPnl")}
          figure={
            <span className={profitUp ? "text-positive" : "text-negative"}>
              {signedSol(p.total_profit_units)}
              <Unit text="SOL" />
            </span>
          }
          line={
            <>
              {t("analytics.volume")}: <span dir="ltr">{`${formatSolUnits(p.total_volume_units)} SOL`}</span>
            </>
          }
        />
        <FigureCard
          name="win-rate"
          caption={t("analytics.winRate")}
          figure={
            <>
              {closed === 0 ? "0.0" : fixed((p.winning_trades * 100) / closed, 1)}
              <Unit text="%" />
            </>
          }
          line={
            <span dir="auto">
              {t("analytics.winsLosses", { wins: p.winning_trades, losses: p.losing_trades })}
              {p.open_trades > 0 && ` · ${p.open_trades} ${t("analytics.open")}`}
            </span>
          }
        />
        <FigureCard
          name="total-trades"
          caption={t("analytics.totalTrades")}
          figure={p.total_trades}
          line={
            p.avg_profit_units !== null ? (
              <span className={cn(avgUp ? "text-positive" : "text-negative", "opacity-60")}>
                {t("analytics.avgPnl")}: <span dir="ltr">{`${signedSol(p.avg_profit_units)} SOL`}</span>
              </span>
            ) : null
          }
        />
        <FigureCard
          name="hold-time"
          caption={t("analytics.avgHoldTime")}
          figure={p.avg_hold_time_seconds === null ? "—" : formatHoldTime(p.avg_hold_time_seconds)}
          line={`${closed} ${t("analytics.closedTrades")}`}
        />
      </div>
      {p.total_trades === 0 && (
        <Card data-analytics-empty="">
          <CardContent className="flex flex-col items-center gap-1 p-6 text-center">
            <p className="text-[13px] font-medium">{t("analytics.emptyTitle")}</p>
            <p className="text-[11px] text-muted-foreground">{t("analytics.emptyDesc")}</p>
          </CardContent>
        </Card>
      )}
      {p.daily_pnl.length > 0 && (
        <Card data-daily-card="">
          <CardHeader className="pb-2">
            <CardTitle className="text-[14px]">{t("analytics.dailyPnl")}</CardTitle>
            <CardDescription className="text-[11px]">{t("analytics.dailyPnlDesc")}</CardDescription>
          </CardHeader>
          <CardContent>
            <DailyPnlChart data={p.daily_pnl} />
          </CardContent>
        </Card>
      )}
      {hasReasons && (
        <Card data-reasons-card="">
          <CardHeader className="pb-2">
            <CardTitle className="text-[14px]">{t("analytics.exitReasons")}</CardTitle>
          </CardHeader>
          <CardContent>
            <ExitReasonBreakdown counts={p.exit_reason_counts} t={t} />
          </CardContent>
        </Card>
      )}
      {(p.best_trade_profit_units !== null || p.worst_trade_profit_units !== null) && (
        <div className="grid grid-cols-2 gap-3">
          {p.best_trade_profit_units !== null && (
            <TradeFigure
              figure="best"
              label={t("analytics.bestTrade")}
              value={signedSol(p.best_trade_profit_units)}
              tone="text-positive"
            />
          )}
          {p.worst_trade_profit_units !== null && (
            <TradeFigure
              figure="worst"
              label={t("analytics.worstTrade")}
              value={formatSolUnits(p.worst_trade_profit_units)}
              tone="text-negative"
            />
          )}
        </div>
      )}
    </>
  );
}

function Placeholders() {
  return (
    <div className="flex flex-col gap-4" data-analytics-loading="">
      <div className="flex justify-end gap-1">
        {[0, 1, 2, 3].map((i) => (
          <Skeleton key={i} className="h-7 w-12 rounded-md" />
        ))}
      </div>
      <div className="grid grid-cols-2 gap-3">
        {[0, 1, 2, 3].map((i) => (
          <Skeleton key={i} className="h-[92px] rounded-xl" />
        ))}
      </div>
      <Card>
        <CardContent className="p-4">
          <Skeleton className="h-[140px] w-full" />
        </CardContent>
      </Card>
      <Card>
        <CardContent className="flex flex-col gap-3 p-4">
          <Skeleton className="h-[5px] w-full" />
          <div className="flex gap-4">
            {[0, 1, 2].map((i) => (
              <Skeleton key={i} className="h-3 w-16" />
            ))}
          </div>
        </CardContent>
      </Card>
      <Card>
        <CardContent className="flex flex-col gap-2 p-4">
          <Skeleton className="h-12 w-full" />
          <Skeleton className="h-12 w-full" />
        </CardContent>
      </Card>
    </div>
  );
}

export function AnalyticsPage() {
  const { t } = useTranslation();
  const [stats, setStats] = useState<AnalyticsStats | null>(null);
  const [error, setError] = useState<string | null>(null);
  const [tab, setTab] = useState<Tab>("overview");
  const [period, setPeriod] = useState<Period>("30d");

  useEffect(() => {
    let gone = false;
    analyticsApi.stats().then(
      (answer) => {
        if (!gone) setStats(answer);
      },
      (failure) => {
        if (!gone) setError(String(failure));
      },
    );
    return () => {
      gone = true;
    };
  }, []);

  let body: ReactNode;
  if (error !== null) {
    body = (
      <Card data-analytics-error="">
        <CardContent dir="auto" className="p-6 text-center text-[12px] text-muted-foreground">
          {error}
        </CardContent>
      </Card>
    );
  } else if (stats === null) {
    body = <Placeholders />;
  } else {
    const p = stats[period];
    body = (
      <>
        <div className="flex flex-col gap-2">
          <div className="flex flex-wrap items-center justify-between gap-2">
            <Segments name="tabs" items={ANALYTICS_TABS} chosen={tab} onChoose={setTab} />
            <Segments name="periods" items={ANALYTICS_PERIODS} chosen={period} onChoose={setPeriod} />
          </div>
          <p className="text-center text-[10px] text-muted-foreground/70">{t("analytics.disclaimer")}</p>
        </div>
        {tab === "overview" && p && <Overview p={p} />}
        {tab === "insights" && <InsightsList t={t} period={period === "all" ? "30d" : period} />}
        {tab === "achievements" && <AchievementsView />}
      </>
    );
  }
  return (
    <div
      className="min-h-0 flex-1 overflow-y-auto"
      data-analytics-page=""
      data-tab={tab}
      data-period={period}
    >
      <div className="mx-auto flex w-full max-w-[672px] flex-col gap-4 p-6">{body}</div>
    </div>
  );
}
