import { useState } from "react";
import { useTranslation } from "../../i18n/react";
import type { AppConfig } from "../../bridge/contract";
import { CrossIcon, PlusIcon } from "../../components/icons";
import { Switch } from "../../components/Switch";
import { Button } from "../../components/ui/Button";
import { Input } from "../../components/ui/Input";
import { cn } from "../../lib/cn";
import { CHIP_LIMIT, slippageBps, withAmount, withPercent, without } from "./model";
import { SettingRow, SettingsCard } from "./Rows";
import { settingsApi } from "./api";

type ListKey = "quick_buy_amounts_sol" | "quick_buy_amounts_usd1" | "quick_sell_pcts";

const LISTS: {
  key: ListKey;
  label: string;
  unit: string;
  placeholder: string;
  step: string;
  tint: string;
}[] = [
  {
    key: "quick_buy_amounts_sol",
    label: "settings.quickBuySol",
    unit: " SOL",
    placeholder: "0.5",
    step: "any",
    tint: "bg-positive/15 text-positive",
  },
  {
    key: "quick_buy_amounts_usd1",
    label: "settings.quickBuyUsd1",
    unit: " USD1",
    placeholder: "25",
    step: "any",
    tint: "bg-positive/15 text-positive",
  },
  {
    key: "quick_sell_pcts",
    label: "settings.quickSellPcts",
    unit: "%",
    placeholder: "50",
    step: "1",
    tint: "bg-cyan-500/15 text-cyan-600 dark:text-cyan-400",
  },
];

function ChipList({
  list,
  unit,
  tint,
  placeholder,
  step,
  isPercent,
  onChange,
  name,
}: {
  list: number[];
  unit: string;
  tint: string;
  placeholder: string;
  step: string;
  isPercent: boolean;
  onChange: (next: number[]) => void;
  name: string;
}) {
  const [draft, setDraft] = useState("");
  const add = () => {
    const next = isPercent ? withPercent(list, draft) : withAmount(list, draft);
    if (!next) return;
    onChange(next);
    setDraft("");
  };
  return (
    <div className="flex flex-wrap items-center gap-1.5" data-chips={name}>
      {list.map((value) => (
        <span
          key={value}
          data-chip={value}
          className={cn("inline-flex items-center gap-1 rounded-md px-2 py-0.5 text-xs font-medium", tint)}
        >
          <bdi>{`${value}${unit}`}</bdi>
          <button
            type="button"
            data-no-drag=""
            aria-label={`${value}${unit}`}
            className="opacity-70 hover:opacity-100"
            onClick={() => onChange(without(list, value))}
          >
            <CrossIcon size={12} />
          </button>
        </span>
      ))}
      {list.length < CHIP_LIMIT && (
        <span className="inline-flex items-center gap-1">
          <Input
            type="number"
            inputMode="decimal"
            value={draft}
            placeholder={placeholder}
            step={step}
            min={isPercent ? 1 : 0}
            max={isPercent ? 100 : undefined}
            onChange={(event) => setDraft(event.target.value)}
            onKeyDown={(event) => {
              if (event.key === "Enter") add();
            }}
            className="h-7 w-20 px-2 text-xs"
          />
          <Button variant="ghost" size="icon" className="size-7" aria-label="+" onClick={add}>
            <PlusIcon />
          </Button>
        </span>
      )}
    </div>
  );
}

// The presets of the quick-trade controls and the slippage of every trade. The page mounts it afresh when it put
// back what the backend holds, so that the fields show that again.
export function TradingCard({
  config,
  onConfigChange,
  onSave,
}: {
  config: AppConfig;
  onConfigChange: (next: AppConfig) => void;
  onSave: (next: AppConfig, followUp?: () => Promise<unknown>) => void;
}) {
  const { t } = useTranslation();
  const [slippage, setSlippage] = useState(String(config.slippage_bps / 100));

  const change = (next: AppConfig, followUp?: () => Promise<unknown>) => {
    onConfigChange(next);
    onSave(next, followUp);
  };

  return (
    <SettingsCard name="trading" title={t("settings.trading")} description={t("settings.tradingDesc")}>
      {LISTS.map((l) => (
        <div key={l.key} className="flex flex-col gap-2 py-3" data-setting={l.key}>
          <span className="text-sm font-medium">{t(l.label)}</span>
          <ChipList
            name={l.key}
            list={config[l.key]}
            unit={l.unit}
            tint={l.tint}
            placeholder={l.placeholder}
            step={l.step}
            isPercent={l.key === "quick_sell_pcts"}
            onChange={(list) => change({ ...config, [l.key]: list })}
          />
        </div>
      ))}
      <SettingRow name="slippage" label={t("settings.slippage")} description={t("settings.slippageDesc")}>
        <span className="flex items-center gap-1">
          <Input
            type="number"
            step="1"
            min={1}
            max={100}
            value={slippage}
            onChange={(event) => {
              setSlippage(event.target.value);
              const bps = slippageBps(event.target.value);
              if (bps !== null) change({ ...config, slippage_bps: bps });
            }}
            className="h-8 w-20 text-end"
          />
          <span className="text-sm text-muted-foreground">%</span>
        </span>
      </SettingRow>
      <SettingRow
        name="mirror_usd1"
        label={t("settings.mirrorUsd1")}
        description={t("settings.mirrorUsd1Desc")}
      >
        <Switch
          label={t("settings.mirrorUsd1")}
          checked={config.mirror_usd1}
          onCheckedChange={(on) => {
            const next = { ...config, mirror_usd1: on };
            change(
              next,
              next.watch_wallets.length > 0
                ? () => settingsApi.saveWatchWallets(next.watch_wallets)
                : undefined,
            );
          }}
        />
      </SettingRow>
    </SettingsCard>
  );
}
