import { useEffect, useRef, useState } from "react";
import { useTranslation } from "../../i18n/react";
import type { AppConfig, StrategyConfig, TakeProfitLevel } from "../../bridge/contract";
import { Switch } from "../../components/Switch";
import { Card, CardContent, CardDescription, CardHeader, CardTitle } from "../../components/ui/Card";
import { Input } from "../../components/ui/Input";
import { Separator } from "../../components/ui/Separator";
import { recordError } from "../../lib/errorLog";
import { failureText } from "../../lib/failure";
import { nextTakeProfitLevel, strategyProblem, type StrategyProblem } from "../../lib/strategy";
import { showToast } from "../../lib/toast";
import { exitStrategyApi } from "./api";
import { EditorSkeleton, PercentField, Section } from "./editorParts";
import { DelayedSave } from "./delayedSave";
import { LadderPanel } from "./LadderPanel";
import { problemText } from "./strategyText";

const DEFAULT_DEADLINE_SEC = 60;

// The deadline field's text as whole seconds: its leading digits, and 60 for no number or 0.
export function deadlineSeconds(text: string): number {
  const digits = /^\s*(\d+)/.exec(text)?.[1];
  const seconds = digits === undefined ? 0 : Number(digits);
  return seconds > 0 && Number.isSafeInteger(seconds) ? seconds : DEFAULT_DEADLINE_SEC;
}

// The global exit strategy. There is no save button: each change is saved half a second after the last one,
// unless the strategy breaks a rule of the running session, which the card then names.
export function ExitStrategyEditor() {
  const { t } = useTranslation();
  const [config, setConfig] = useState<AppConfig | null>(null);
  const [refusal, setRefusal] = useState<StrategyProblem | null>(null);
  const [saveFailure, setSaveFailure] = useState<string | null>(null);
  const saver = useRef<DelayedSave | null>(null);

  useEffect(() => {
    let live = true;
    const delayed = new DelayedSave({
      save: exitStrategyApi.saveStrategySettings,
      refused: (problem) => {
        if (live) setRefusal(problem);
      },
      failed: (failure) => {
        const text = failureText(failure, { markPageErrors: true });
        console.error("Auto-save failed:", failure);
        recordError("settings", `Exit strategy save failed: ${text}`, failure);
        showToast("error", `Exit strategy not saved: ${text}`);
        if (live) setSaveFailure(text);
      },
      saved: () => {
        if (live) setSaveFailure(null);
      },
    });
    saver.current = delayed;
    exitStrategyApi.readSettings().then(
      (loaded) => {
        if (live) setConfig(loaded);
      },
      (failure) => console.error("Failed to load settings:", failure),
    );
    return () => {
      live = false;
      // Leaving the view must not lose the last edit.
      void delayed.flush();
    };
  }, []);

  if (!config) return <EditorSkeleton />;

  const s = config.strategy;
  const levels = s.take_profit_levels ?? [];
  const ladderOn = levels.length > 0;
  const problem = strategyProblem(config);

  const change = (next: AppConfig) => {
    setConfig(next);
    setRefusal(null);
    saver.current?.change(next);
  };
  const strategy = (changes: Partial<StrategyConfig>) =>
    change({ ...config, strategy: { ...s, ...changes } });
  const setLadder = (on: boolean) => {
    if (on) {
      const first = nextTakeProfitLevel([]);
      strategy({ target_profit_enabled: false, take_profit_levels: [first, nextTakeProfitLevel([first])] });
    } else {
      strategy({ target_profit_enabled: true, take_profit_levels: [] });
    }
  };
  const shown = problem ?? refusal;

  return (
    <Card data-strategy-editor="">
      <CardHeader>
        <CardTitle>{t("strategy.exitStrategy")}</CardTitle>
        <CardDescription>{t("strategy.configureExits")}</CardDescription>
        {shown && (
          <p
            role="alert"
            data-strategy-problem={shown.kind}
            className="mt-2 rounded-md bg-destructive/10 px-3 py-2 text-[12px] text-destructive"
          >
            {t("strategy.notSaved", { reason: problemText(t, shown) })}
          </p>
        )}
        {!shown && saveFailure && (
          <p
            role="alert"
            data-save-failure=""
            className="mt-2 rounded-md bg-destructive/10 px-3 py-2 text-[12px] text-destructive"
          >
            {t("strategy.saveFailed", { reason: saveFailure })}
          </p>
        )}
      </CardHeader>
      <CardContent className="flex flex-col gap-4">
        <Section
          id="target-profit"
          label={t("strategy.targetProfit")}
          description={t("strategy.targetProfitDesc")}
          field={
            <PercentField
              id="target-profit"
              value={s.target_profit_pct}
              step={0.1}
              min={0}
              disabled={ladderOn || s.target_profit_enabled === false}
              onCommit={(target_profit_pct) => strategy({ target_profit_pct })}
            />
          }
          toggle={
            <Switch
              checked={s.target_profit_enabled !== false}
              disabled={ladderOn}
              onCheckedChange={(target_profit_enabled) => strategy({ target_profit_enabled })}
              label={t("strategy.targetProfit")}
              data-switch="target-profit"
            />
          }
        />
        <Section
          label={t("strategy.exitLadder")}
          description={t("strategy.exitLadderDesc")}
          toggle={
            <Switch
              checked={ladderOn}
              onCheckedChange={setLadder}
              label={t("strategy.exitLadder")}
              data-switch="exit-ladder"
            />
          }
        />
        {ladderOn && (
          <LadderPanel
            levels={levels}
            liquidityGuard={s.liquidity_guard === true}
            onLevels={(take_profit_levels: TakeProfitLevel[]) => strategy({ take_profit_levels })}
            onLiquidityGuard={(liquidity_guard) => strategy({ liquidity_guard })}
          />
        )}
        <Separator />
        <Section
          id="stop-loss"
          label={t("strategy.stopLoss")}
          description={t("strategy.stopLossDesc")}
          field={
            <PercentField
              id="stop-loss"
              value={s.stop_loss_pct}
              step={0.1}
              min={0}
              disabled={s.stop_loss_enabled === false}
              onCommit={(stop_loss_pct) => strategy({ stop_loss_pct })}
            />
          }
          toggle={
            <Switch
              checked={s.stop_loss_enabled !== false}
              onCheckedChange={(stop_loss_enabled) => strategy({ stop_loss_enabled })}
              label={t("strategy.stopLoss")}
              data-switch="stop-loss"
            />
          }
        />
        <Separator />
        <Section
          id="trailing-stop"
          label={t("strategy.trailingStop")}
          description={t("strategy.trailingStopDesc")}
          field={
            <PercentField
              id="trailing-stop"
              value={s.trailing_stop_pct}
              step={0.1}
              min={0}
              disabled={s.trailing_stop_enabled !== true}
              onCommit={(trailing_stop_pct) => strategy({ trailing_stop_pct })}
            />
          }
          toggle={
            <Switch
              checked={s.trailing_stop_enabled === true}
              onCheckedChange={(trailing_stop_enabled) => strategy({ trailing_stop_enabled })}
              label={t("strategy.trailingStop")}
              data-switch="trailing-stop"
            />
          }
        />
        <Separator />
        <Section
          id="breakeven-trail"
          label={t("strategy.breakevenTrail")}
          description={t("strategy.breakevenTrailDesc")}
          field={
            <PercentField
              id="breakeven-trail"
              value={s.breakeven_trail_pct ?? 20}
              step={1}
              min={1}
              disabled={s.breakeven_trail_enabled !== true}
              onCommit={(breakeven_trail_pct) => strategy({ breakeven_trail_pct })}
            />
          }
          toggle={
            <Switch
              checked={s.breakeven_trail_enabled === true}
              onCheckedChange={(breakeven_trail_enabled) => strategy({ breakeven_trail_enabled })}
              label={t("strategy.breakevenTrail")}
              data-switch="breakeven-trail"
            />
          }
        />
        <Separator />
        <Section
          label={t("strategy.sellOnGraduation")}
          description={t("strategy.sellOnGraduationDesc")}
          toggle={
            <Switch
              checked={config.sell_on_graduation}
              onCheckedChange={(sell_on_graduation) => change({ ...config, sell_on_graduation })}
              label={t("strategy.sellOnGraduation")}
              data-switch="sell-on-graduation"
            />
          }
        />
        <Separator />
        <Section
          id="deadline-timeout"
          label={t("strategy.deadlineTimeout")}
          description={t("strategy.deadlineTimeoutDesc")}
          field={
            <Input
              id="deadline-timeout"
              type="number"
              step={1}
              min={1}
              className="w-32"
              value={String(config.deadline_timeout_sec)}
              disabled={!config.deadline_timeout_enabled}
              onChange={(event) =>
                change({ ...config, deadline_timeout_sec: deadlineSeconds(event.target.value) })
              }
            />
          }
          toggle={
            <Switch
              checked={config.deadline_timeout_enabled}
              onCheckedChange={(deadline_timeout_enabled) => change({ ...config, deadline_timeout_enabled })}
              label={t("strategy.deadlineTimeout")}
              data-switch="deadline-timeout"
            />
          }
        />
      </CardContent>
    </Card>
  );
}
