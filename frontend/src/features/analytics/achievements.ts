import type { AchievementItem } from "../../bridge/contract";

export const ACHIEVEMENT_CATEGORIES: readonly { category: string; labelKey: string }[] = [
  { category: "volume", labelKey: "achievements.catVolume" },
  { category: "trades", labelKey: "achievements.catTrades" },
  { category: "streak", labelKey: "achievements.catStreak" },
  { category: "profit", labelKey: "achievements.catProfit" },
  { category: "speed", labelKey: "achievements.catSpeed" },
  { category: "single", labelKey: "achievements.catSingle" },
  { category: "winrate", labelKey: "achievements.catWinRate" },
  { category: "mirror", labelKey: "achievements.catMirror" },
  { category: "rare", labelKey: "achievements.catRare" },
  { category: "mastery", labelKey: "achievements.catMastery" },
];

export interface RarityStyle {
  colour: string;
  tint: string;
  border: string;
}

export const RARITY_STYLES: Record<string, RarityStyle> = {
  common: {
    colour: "var(--muted-foreground)",
    tint: "rgba(161,161,170,0.08)",
    border: "rgba(161,161,170,0.15)",
  },
  uncommon: { colour: "var(--positive)", tint: "rgba(34,197,94,0.08)", border: "rgba(34,197,94,0.15)" },
  rare: { colour: "var(--accent-cyan)", tint: "rgba(34,211,238,0.08)", border: "rgba(34,211,238,0.15)" },
  epic: { colour: "var(--accent-purple)", tint: "rgba(139,92,246,0.08)", border: "rgba(139,92,246,0.15)" },
  legendary: { colour: "#f59e0b", tint: "rgba(245,158,11,0.08)", border: "rgba(245,158,11,0.20)" },
};

export function unlockedIds(items: readonly AchievementItem[]): Set<string> {
  return new Set(items.filter((item) => item.unlocked).map((item) => item.id));
}

// The achievements to announce for an answer: none for the first one, which only sets the baseline; after it,
// each unlocked one that the previous answer did not have unlocked, in the answer's order.
export function newlyUnlocked(
  previous: ReadonlySet<string> | null,
  items: readonly AchievementItem[],
): AchievementItem[] {
  if (previous === null) return [];
  return items.filter((item) => item.unlocked && !previous.has(item.id));
}

export interface AchievementSections {
  sections: { category: string; labelKey: string; items: AchievementItem[] }[];
  hidden: AchievementItem[];
}

// A category with something unlocked gets its own section; one with items but none unlocked goes to the hidden
// pool; an item of a category outside the known ones is shown nowhere.
export function achievementSections(items: readonly AchievementItem[]): AchievementSections {
  const result: AchievementSections = { sections: [], hidden: [] };
  for (const { category, labelKey } of ACHIEVEMENT_CATEGORIES) {
    const members = items.filter((item) => item.category === category);
    if (members.length === 0) continue;
    if (members.some((item) => item.unlocked)) result.sections.push({ category, labelKey, items: members });
    else result.hidden.push(...members);
  }
  return result;
}

// Unlocked first, otherwise in the answer's order.
export function unlockedFirst(items: readonly AchievementItem[]): AchievementItem[] {
  return [...items.filter((item) => item.unlocked), ...items.filter((item) => !item.unlocked)];
}

export function streakBadge(current: number): string | null {
  if (current < 7) return null;
  return current > 99 ? "99+" : String(current);
}
