import { useState } from "react";
import { createPortal } from "react-dom";
import { useTranslation } from "../../i18n/react";
import type { StrategyConfig } from "../../bridge/contract";
import { CommitNumberField } from "../../components/CommitNumberField";
import { CrossIcon, UndoIcon } from "../../components/icons";
import { Switch } from "../../components/Switch";
import { TokenAvatar } from "../../components/TokenAvatar";
import { useEscape } from "../../components/useEscape";
import { cn } from "../../lib/cn";
import { recordError } from "../../lib/errorLog";
import type { PositionRecord } from "../../lib/positions";
import { positionsApi } from "./api";
import { failureText } from "../../lib/failure";

type Switched =
  "target_profit_enabled" | "stop_loss_enabled" | "trailing_stop_enabled" | "breakeven_trail_enabled";
type Valued = "target_profit_pct" | "stop_loss_pct" | "trailing_stop_pct" | "breakeven_trail_pct";

const ROWS: { labelKey: string; on: Switched; value: Valued; name: string }[] = [
  {
    labelKey: "strategy.targetProfit",
    on: "target_profit_enabled",
    value: "target_profit_pct",
    name: "target-profit",
  },
  { labelKey: "strategy.stopLoss", on: "stop_loss_enabled", value: "stop_loss_pct", name: "stop-loss" },
  {
    labelKey: "strategy.trailingStop",
    on: "trailing_stop_enabled",
    value: "trailing_stop_pct",
    name: "trailing-stop",
  },
  {
    labelKey: "strategy.breakevenTrail",
    on: "breakeven_trail_enabled",
    value: "breakeven_trail_pct",
    name: "breakeven-trail",
  },
];

export function StrategyOverrideRow({
  label,
  name,
  value,
  enabled,
  onToggle,
  onChange,
}: {
  label: string;
  name: string;
  value: number;
  enabled: boolean;
  onToggle: (enabled: boolean) => void;
  onChange: (value: number) => void;
}) {
  return (
    <div className="flex h-9 items-center gap-3" data-override-row={name}>
      <Switch size="small" checked={enabled} onCheckedChange={onToggle} label={label} />
      <span className={cn("flex-1 text-[12px]", enabled ? "opacity-60" : "opacity-35")}>{label}</span>
      <div className={cn("relative w-[72px]", !enabled && "opacity-40")}>
        <CommitNumberField
          value={value}
          onCommit={onChange}
          step={0.1}
          min={0}
          disabled={!enabled}
          aria-label={label}
          onMouseDown={(event) => event.stopPropagation()}
          className="h-7 w-full rounded-md bg-foreground/5 ps-2 pe-5 text-end text-[12px] tabular-nums outline-none focus:ring-2 focus:ring-primary/25 disabled:pointer-events-none"
        />
        <span className="pointer-events-none absolute end-2 top-1/2 -translate-y-1/2 text-[11px] opacity-40">
          %
        </span>
      </div>
    </div>
  );
}

// One position's own exit rules, sent to the running session; the ladder and the liquidity guard travel
// unchanged from the strategy the dialog started with.
export function PositionStrategyDialog({
  position,
  globalStrategy,
  sellOnGraduation,
  override,
  onClose,
  onApplied,
}: {
  position: PositionRecord;
  globalStrategy: StrategyConfig;
  sellOnGraduation: boolean;
  override?: StrategyConfig;
  onClose: () => void;
  onApplied: (strategy: StrategyConfig | null) => void;
}) {
  const { t } = useTranslation();
  const [edited, setEdited] = useState<StrategyConfig>(() => ({ ...(override ?? globalStrategy) }));
  const [busy, setBusy] = useState(false);
  const hasOverride = override !== undefined;
  const id = position.position_id;
  useEscape(onClose);

  const send = async (strategy: StrategyConfig, after: () => void, what: string) => {
    setBusy(true);
    try {
      await positionsApi.applyPositionStrategy(id, strategy, sellOnGraduation);
      after();
    } catch (failure) {
      recordError(
        "trade",
        `Strategy ${what} for position ${id} failed: ${failureText(failure, { markPageErrors: true })}`,
        failure,
      );
    } finally {
      setBusy(false);
    }
  };

  return createPortal(
    <div
      className="fixed inset-0 z-[60] flex items-center justify-center"
      data-no-drag=""
      data-strategy-dialog=""
    >
      <div
        className="dialog-backdrop-enter absolute inset-0 bg-black/50 backdrop-blur-sm"
        data-dialog-backdrop=""
        onClick={onClose}
      />
      <div
        role="dialog"
        aria-modal="true"
        aria-label={t("positionDetail.modifyExitStrategy")}
        className="dialog-enter relative flex w-[340px] flex-col gap-3 rounded-2xl border border-border/40 bg-background/95 p-4 shadow-2xl backdrop-blur-xl"
      >
        <div className="flex items-center gap-2">
          <TokenAvatar
            mint={position.mint}
            symbol={position.token_symbol || position.mint}
            size={24}
            className="rounded-md"
          />
          <span className="text-[13px] font-semibold">{t("positionDetail.modifyExitStrategy")}</span>
          {hasOverride && (
            <span className="rounded-full bg-primary/10 px-1.5 py-px text-[9px] font-semibold text-primary">
              {t("positionDetail.customized")}
            </span>
          )}
          <button
            type="button"
            onClick={onClose}
            aria-label={t("positionDetail.close")}
            className="ms-auto flex size-6 items-center justify-center rounded-md opacity-50 hover:bg-foreground/5 hover:opacity-100"
          >
            <CrossIcon size={12} />
          </button>
        </div>
        <p className="text-[11px] opacity-35">{t("positionDetail.strategyDesc")}</p>
        <div className="flex flex-col gap-3">
          {ROWS.map((row) => (
            <StrategyOverrideRow
              key={row.name}
              name={row.name}
              label={t(row.labelKey)}
              value={edited[row.value] ?? 0}
              enabled={edited[row.on] === true}
              onToggle={(on) => setEdited((s) => ({ ...s, [row.on]: on }))}
              onChange={(value) => setEdited((s) => ({ ...s, [row.value]: value }))}
            />
          ))}
        </div>
        <div className="flex gap-2">
          <button
            type="button"
            disabled={busy}
            data-apply-override=""
            onClick={() => void send(edited, () => onApplied({ ...edited }), "override")}
            className="h-8 flex-1 rounded-lg bg-primary text-[12px] font-semibold text-white disabled:opacity-50"
          >
            {busy ? t("positionDetail.executing") : t("positionDetail.applyOverride")}
          </button>
          {hasOverride && (
            <button
              type="button"
              disabled={busy}
              data-reset-override=""
              onClick={() => void send(globalStrategy, () => onApplied(null), "reset")}
              className="flex h-8 items-center gap-1.5 rounded-lg border border-border px-3 text-[12px] disabled:opacity-50"
            >
              <UndoIcon size={12} />
              {t("positionDetail.resetToGlobal")}
            </button>
          )}
        </div>
      </div>
    </div>,
    document.body,
  );
}
