import { useTranslation } from "../../i18n/react";
import type { TakeProfitLevel } from "../../bridge/contract";
import { CommitNumberField } from "../../components/CommitNumberField";
import { CrossIcon, PlusIcon } from "../../components/icons";
import { Switch } from "../../components/Switch";
import { fixed } from "../../lib/display/format";
import {
  LADDER_MAX_LEVELS,
  LADDER_MIN_LEVELS,
  ladderDotColour,
  ladderNotices,
  ladderTotalSell,
  nextTakeProfitLevel,
} from "../../lib/strategy";

const GRID = "grid grid-cols-[1fr_1fr_1fr_28px] items-center gap-2";

function LevelField({
  value,
  onCommit,
  step,
  min,
  max,
  label,
}: {
  value: number;
  onCommit: (value: number) => void;
  step: number;
  min: number;
  max?: number;
  label: string;
}) {
  return (
    <div className="relative">
      <CommitNumberField
        value={value}
        onCommit={onCommit}
        step={step}
        min={min}
        max={max}
        aria-label={label}
        data-no-drag=""
        className="h-8 w-full rounded-md border border-border bg-background/40 ps-2.5 pe-6 font-mono text-[12px] outline-none focus-visible:ring-2 focus-visible:ring-ring/60"
      />
      <span className="pointer-events-none absolute end-2.5 top-1/2 -translate-y-1/2 text-[11px] text-muted-foreground">
        %
      </span>
    </div>
  );
}

// The staged sells: one row per level, the notices that say what looks wrong, and the liquidity guard.
export function LadderPanel({
  levels,
  liquidityGuard,
  onLevels,
  onLiquidityGuard,
}: {
  levels: readonly TakeProfitLevel[];
  liquidityGuard: boolean;
  onLevels: (levels: TakeProfitLevel[]) => void;
  onLiquidityGuard: (on: boolean) => void;
}) {
  const { t } = useTranslation();
  const notices = ladderNotices(levels);
  const total = ladderTotalSell(levels);
  const removable = levels.length > LADDER_MIN_LEVELS;
  const edit = (index: number, change: Partial<TakeProfitLevel>) =>
    onLevels(levels.map((level, i) => (i === index ? { ...level, ...change } : level)));

  return (
    <div className="flex flex-col gap-2 rounded-lg bg-foreground/[0.03] p-3" data-ladder="">
      <div
        className={`${GRID} ps-[15px] text-[10px] font-semibold tracking-wider text-muted-foreground/60 uppercase`}
      >
        <span>{t("strategy.profitTrigger")}</span>
        <span>{t("strategy.sellAmount")}</span>
        <span>{t("strategy.trailingAdj")}</span>
        <span />
      </div>
      {levels.map((level, index) => (
        <div key={index} className="relative flex items-center gap-2" data-ladder-level={index}>
          {index < levels.length - 1 && (
            <span
              className="absolute start-[3px] top-[calc(50%+4px)] h-[calc(100%+8px)] w-px bg-border"
              aria-hidden="true"
            />
          )}
          <span
            className="relative size-[7px] shrink-0 rounded-full"
            style={{ background: ladderDotColour(index) }}
            data-level-dot={ladderDotColour(index)}
          />
          <div className={`${GRID} flex-1`}>
            <LevelField
              label={t("strategy.profitTrigger")}
              value={level.profit_pct}
              onCommit={(profit_pct) => edit(index, { profit_pct })}
              step={1}
              min={1}
            />
            <LevelField
              label={t("strategy.sellAmount")}
              value={level.sell_pct}
              onCommit={(sell_pct) => edit(index, { sell_pct })}
              step={5}
              min={1}
              max={100}
            />
            <LevelField
              label={t("strategy.trailingAdj")}
              value={level.trailing_stop_pct ?? 0}
              onCommit={(trailing_stop_pct) => edit(index, { trailing_stop_pct })}
              step={0.5}
              min={0}
            />
            <button
              type="button"
              aria-label={t("strategy.removeLevel")}
              data-remove-level={index}
              disabled={!removable}
              hidden={!removable}
              onClick={() => onLevels(levels.filter((_, i) => i !== index))}
              className="flex size-7 items-center justify-center rounded-md text-muted-foreground hover:bg-foreground/5"
            >
              <CrossIcon size={12} />
            </button>
          </div>
        </div>
      ))}
      {levels.length < LADDER_MAX_LEVELS && (
        <button
          type="button"
          data-add-level=""
          onClick={() => onLevels([...levels, nextTakeProfitLevel(levels)])}
          className="ms-5 flex items-center gap-1 self-start text-[11px] text-muted-foreground hover:text-foreground"
        >
          <PlusIcon size={12} />
          {t("strategy.addLevel")}
        </button>
      )}
      {notices.notAscending && (
        <p className="text-[11px] text-destructive" data-ladder-notice="ascending">
          {t("strategy.profitMustAscend")}
        </p>
      )}
      {notices.totalAbove100 && (
        <p className="text-[11px] text-[#f99c00]" data-ladder-notice="total">
          {t("strategy.totalSellExceeds")}
        </p>
      )}
      <p className="text-[10px] text-muted-foreground/50" data-ladder-summary="">
        <span dir="auto">
          {`${t("strategy.levelCount", { count: levels.length })} · ${t("strategy.totalSell", { total: fixed(total, 0) })}`}
        </span>
        <span> · </span>
        <span dir="auto">{t("strategy.remainderNote")}</span>
      </p>
      <div className="ms-5 mt-3 flex items-center justify-between gap-4">
        <div>
          <div className="text-[12px]">{t("strategy.liquidityGuard")}</div>
          <div className="text-[10px] text-muted-foreground">{t("strategy.liquidityGuardDesc")}</div>
        </div>
        <Switch
          checked={liquidityGuard}
          onCheckedChange={onLiquidityGuard}
          label={t("strategy.liquidityGuard")}
          data-switch="liquidity-guard"
        />
      </div>
    </div>
  );
}
