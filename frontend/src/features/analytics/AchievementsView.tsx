import { useEffect, useRef, useState, type ReactNode } from "react";
import { useTranslation } from "../../i18n/react";
import type { AchievementItem, AchievementsResponse } from "../../bridge/contract";
import { ChevronRightIcon, FlameIcon, LockIcon } from "../../components/icons";
import { Card, CardContent } from "../../components/ui/Card";
import { Skeleton } from "../../components/ui/Skeleton";
import { cn } from "../../lib/cn";
import { displayLocale } from "../../lib/locale";
import { notifyAchievement } from "../../lib/notifications";
import {
  RARITY_STYLES,
  achievementSections,
  newlyUnlocked,
  streakBadge,
  unlockedFirst,
  unlockedIds,
} from "./achievements";
import { analyticsApi } from "./api";

export const ACHIEVEMENTS_POLL_MS = 30_000;

function RarityPill({ rarity }: { rarity: string }) {
  const style = RARITY_STYLES[rarity];
  return (
    <span
      className="rounded-full border px-1.5 py-px text-[9px] tracking-wide uppercase"
      style={style ? { color: style.colour, background: style.tint, borderColor: style.border } : undefined}
      data-rarity={rarity}
    >
      {rarity}
    </span>
  );
}

export function AchievementCard({ achievement }: { achievement: AchievementItem }) {
  const { i18n } = useTranslation();
  const style = RARITY_STYLES[achievement.rarity];
  const unlocked = achievement.unlocked;
  const date = achievement.unlocked_at ? new Date(achievement.unlocked_at) : null;
  return (
    <div
      data-achievement={achievement.id}
      data-unlocked={unlocked ? "true" : "false"}
      className="relative flex flex-col gap-1 overflow-hidden rounded-lg border px-4 py-3"
      style={{
        background: unlocked && style ? style.tint : "transparent",
        borderColor: unlocked && style ? style.border : "var(--border)",
      }}
    >
      {style && (
        <span
          className="absolute start-0 top-3 bottom-3 w-0.5 rounded-full"
          style={{ background: style.colour, opacity: unlocked ? 0.8 : 0.4 }}
        />
      )}
      {unlocked ? (
        <>
          <div className="flex items-center gap-2">
            <span dir="auto" className="text-[13px] font-semibold">
              {achievement.name}
            </span>
            <RarityPill rarity={achievement.rarity} />
          </div>
          <p dir="auto" className="text-[11px] text-muted-foreground">
            {achievement.description}
          </p>
          {date && !Number.isNaN(date.getTime()) && (
            <p className="text-[10px] text-muted-foreground/60">
              {date.toLocaleDateString(displayLocale(i18n.language), {
                month: "short",
                day: "numeric",
                year: "numeric",
              })}
            </p>
          )}
        </>
      ) : (
        <div className="flex items-center gap-2">
          <LockIcon size={12} className="text-muted-foreground" />
          <span className="text-[13px] text-muted-foreground">???</span>
          <RarityPill rarity={achievement.rarity} />
        </div>
      )}
    </div>
  );
}

function SectionHeader({
  expanded,
  onToggle,
  children,
}: {
  expanded: boolean;
  onToggle: () => void;
  children: ReactNode;
}) {
  return (
    <button
      type="button"
      data-no-drag=""
      aria-expanded={expanded}
      onClick={onToggle}
      className="flex w-full items-center gap-2 py-1.5 text-start"
    >
      {children}
      <ChevronRightIcon
        size={14}
        className={cn(
          "ms-auto text-muted-foreground transition-transform duration-200 rtl:-scale-x-100",
          expanded && "rotate-90",
        )}
      />
    </button>
  );
}

export function AchievementCategorySection({
  category,
  label,
  achievements,
}: {
  category: string;
  label: string;
  achievements: AchievementItem[];
}) {
  const [expanded, setExpanded] = useState(false);
  const unlocked = achievements.filter((a) => a.unlocked).length;
  const shown = expanded ? unlockedFirst(achievements) : achievements.filter((a) => a.unlocked);
  return (
    <section className="flex flex-col gap-2" data-category={category}>
      <SectionHeader expanded={expanded} onToggle={() => setExpanded(!expanded)}>
        <span className="text-[12px] font-semibold uppercase">{label}</span>
        <span className="text-[10px] text-muted-foreground" data-category-count="">
          {unlocked}/{achievements.length}
        </span>
      </SectionHeader>
      {shown.map((achievement) => (
        <AchievementCard key={achievement.id} achievement={achievement} />
      ))}
    </section>
  );
}

export function HiddenAchievementsSection({ achievements }: { achievements: AchievementItem[] }) {
  const { t } = useTranslation();
  const [expanded, setExpanded] = useState(false);
  return (
    <section className="flex flex-col gap-2" data-category="hidden">
      <SectionHeader expanded={expanded} onToggle={() => setExpanded(!expanded)}>
        <LockIcon size={12} className="text-muted-foreground/50" />
        <span className="text-[12px] font-semibold text-muted-foreground/50 uppercase">
          {t("achievements.hiddenCategory")}
        </span>
      </SectionHeader>
      {expanded &&
        achievements.map((achievement) => <AchievementCard key={achievement.id} achievement={achievement} />)}
    </section>
  );
}

function StreakCard({ streak }: { streak: AchievementsResponse["streak"] }) {
  const { t } = useTranslation();
  const current = Number(streak?.current ?? 0);
  const badge = streakBadge(current);
  return (
    <Card data-streak={current}>
      <CardContent className="flex items-center gap-3 p-4">
        <span
          className="relative flex size-11 shrink-0 items-center justify-center rounded-xl"
          style={
            current > 0
              ? {
                  background: "linear-gradient(135deg, rgba(245,158,11,0.15), rgba(239,68,68,0.10))",
                  color: "#f59e0b",
                }
              : { background: "var(--surface)" }
          }
        >
          <FlameIcon size={20} className={current > 0 ? undefined : "text-muted-foreground/30"} />
          {badge && (
            <span
              className="absolute -end-1.5 -top-1.5 rounded-full bg-[#f59e0b] px-1 text-[9px] font-bold text-black"
              data-streak-badge=""
            >
              {badge}
            </span>
          )}
        </span>
        <div className="flex flex-col">
          <span className="flex items-baseline gap-1.5">
            <span className="text-[24px] leading-none font-semibold">{current}</span>
            <span className="text-[12px] text-muted-foreground">{t("achievements.dayStreak")}</span>
          </span>
          <span className="text-[11px] text-muted-foreground">
            {t("achievements.longestStreak")}: {Number(streak?.longest ?? 0)} {t("achievements.days")}
          </span>
        </div>
      </CardContent>
    </Card>
  );
}

export function AchievementsView() {
  const { t } = useTranslation();
  const [answer, setAnswer] = useState<AchievementsResponse | null>(null);
  const [error, setError] = useState<string | null>(null);
  // The ids unlocked in the previous answer; none before the first.
  const previous = useRef<Set<string> | null>(null);

  useEffect(() => {
    let gone = false;
    previous.current = null;
    const apply = (next: AchievementsResponse) => {
      if (gone) return;
      const items = Array.isArray(next?.achievements) ? next.achievements : [];
      for (const item of newlyUnlocked(previous.current, items))
        void notifyAchievement(item.name, item.rarity);
      previous.current = unlockedIds(items);
      setAnswer(next);
    };
    analyticsApi.achievements().then(apply, (failure) => {
      if (!gone) setError(String(failure));
    });
    // Every 30 s whether or not the last call has answered; a failed timed call keeps the last answer.
    const timer = setInterval(() => {
      analyticsApi.achievements().then(apply, () => {});
    }, ACHIEVEMENTS_POLL_MS);
    return () => {
      gone = true;
      clearInterval(timer);
    };
  }, []);

  if (error !== null) {
    return (
      <Card data-achievements-error="">
        <CardContent dir="auto" className="p-6 text-center text-[12px] text-muted-foreground">
          {error}
        </CardContent>
      </Card>
    );
  }
  if (answer === null) {
    return (
      <div className="flex flex-col gap-4" data-achievements-loading="">
        <Card>
          <CardContent className="flex items-center gap-3 p-4">
            <Skeleton className="size-10 rounded-xl" />
            <div className="flex flex-col gap-2">
              <Skeleton className="h-4 w-24" />
              <Skeleton className="h-3 w-32" />
            </div>
          </CardContent>
        </Card>
        {[0, 1, 2].map((i) => (
          <div key={i} className="flex flex-col gap-2">
            <Skeleton className="h-3 w-20" />
            <Skeleton className="h-16 w-full" />
          </div>
        ))}
      </div>
    );
  }
  const items = Array.isArray(answer.achievements) ? answer.achievements : [];
  const { sections, hidden } = achievementSections(items);
  const total = Number(answer.summary?.total ?? 0);
  const unlocked = Number(answer.summary?.unlocked ?? 0);
  return (
    <div className="flex flex-col gap-4" data-achievements="">
      <StreakCard streak={answer.streak} />
      <div className="flex flex-col gap-0.5 text-center">
        <p className="text-[12px] text-muted-foreground">{t("achievements.infoLine1")}</p>
        <p className="text-[12px] text-muted-foreground">{t("achievements.infoLine2")}</p>
        <p className="text-[10px] text-muted-foreground/60">{t("achievements.infoDisclaimer")}</p>
      </div>
      <div className="flex flex-col gap-1.5">
        <p className="text-[12px] text-muted-foreground" data-progress="">
          <span className="font-semibold text-foreground">{unlocked}</span> / {total}{" "}
          {t("achievements.unlocked")}
        </p>
        <div className="h-[3px] w-full overflow-hidden rounded-full bg-foreground/8">
          <div
            className="h-full rounded-full transition-[width] duration-500"
            data-progress-bar=""
            style={{
              width: `${total > 0 ? Math.min(100, (unlocked / total) * 100) : 0}%`,
              background: "linear-gradient(90deg, var(--accent-cyan), var(--accent-purple), #f59e0b)",
            }}
          />
        </div>
      </div>
      {sections.map((section) => (
        <AchievementCategorySection
          key={section.category}
          category={section.category}
          label={t(section.labelKey)}
          achievements={section.items}
        />
      ))}
      {hidden.length > 0 && <HiddenAchievementsSection achievements={hidden} />}
    </div>
  );
}
