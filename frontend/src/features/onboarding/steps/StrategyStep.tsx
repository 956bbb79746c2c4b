import { useState } from "react";
import { useTranslation } from "../../../i18n/react";
import { NumberField } from "../../../components/NumberField";
import { Slider } from "../../../components/Slider";
import { Switch } from "../../../components/Switch";
import { changeStrategy } from "../settings";
import { narrowField, primary, type StepActions } from "./parts";

const SLIDER_MIN = 5;

// The first exit rules: a take-profit and a stop-loss percentage, each of which can be switched off. The slider
// and the number field edit the same value, and the field keeps to the slider's range.
export function StrategyStep({ busy, run, onNext }: StepActions & { onNext: () => void }) {
  const { t } = useTranslation();
  const [takeProfitOn, setTakeProfitOn] = useState(true);
  const [takeProfit, setTakeProfit] = useState(25);
  const [stopLossOn, setStopLossOn] = useState(true);
  const [stopLoss, setStopLoss] = useState(15);

  const saveStrategy = () =>
    run(async () => {
      await changeStrategy((strategy) => ({
        ...strategy,
        target_profit_enabled: takeProfitOn,
        target_profit_pct: takeProfit,
        stop_loss_enabled: stopLossOn,
        stop_loss_pct: stopLoss,
      }));
      onNext();
    });

  return (
    <div className="flex flex-col gap-3 text-sm">
      <p dir="auto" className="text-xs text-muted-foreground">
        {t(
          "onboarding.strategyExplain",
          "Quindarex automatically sells your tokens when they hit your profit target or stop loss. You can always change these later.",
        )}
      </p>
      {[
        {
          key: "targetProfit",
          label: t("onboarding.targetProfit", "Take Profit"),
          desc: t("onboarding.targetProfitDesc", "Auto-sell when your position reaches this profit"),
          on: takeProfitOn,
          setOn: setTakeProfitOn,
          value: takeProfit,
          setValue: setTakeProfit,
          max: 200,
          accent: "#30D158",
        },
        {
          key: "stopLoss",
          label: t("onboarding.stopLoss", "Stop Loss"),
          desc: t("onboarding.stopLossDesc", "Auto-sell to limit losses if price drops"),
          on: stopLossOn,
          setOn: setStopLossOn,
          value: stopLoss,
          setValue: setStopLoss,
          max: 100,
          accent: "#FF453A",
        },
      ].map((rule) => (
        <div key={rule.key} className="flex flex-col gap-2 border-b border-border pb-3 last:border-0">
          <div className="flex items-center justify-between gap-3">
            <div>
              <p dir="auto" className="font-medium">
                {rule.label}
              </p>
              <p dir="auto" className="text-xs text-muted-foreground">
                {rule.desc}
              </p>
            </div>
            <Switch checked={rule.on} onCheckedChange={rule.setOn} label={rule.label} />
          </div>
          {rule.on && (
            <div className="flex items-center gap-2">
              <Slider
                min={SLIDER_MIN}
                max={rule.max}
                step={5}
                accent={rule.accent}
                label={`${rule.label} %`}
                className="flex-1"
                value={rule.value}
                onValueChange={rule.setValue}
              />
              <NumberField
                min={SLIDER_MIN}
                max={rule.max}
                label={rule.label}
                className={narrowField}
                value={rule.value}
                onValueChange={rule.setValue}
              />
              <span className="text-xs text-muted-foreground">%</span>
            </div>
          )}
        </div>
      ))}
      <button
        dir="auto"
        type="button"
        className={primary}
        disabled={busy}
        onClick={() => void saveStrategy()}
      >
        {busy ? t("onboarding.saving", "Saving...") : t("onboarding.saveAndContinue", "Save & Continue")}
      </button>
      <button dir="auto" type="button" className="text-xs text-muted-foreground" onClick={onNext}>
        {t("onboarding.skipForNow", "Skip for now")}
      </button>
    </div>
  );
}
