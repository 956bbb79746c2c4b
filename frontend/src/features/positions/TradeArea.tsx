import { useState, type KeyboardEvent } from "react";
import { useTranslation } from "../../i18n/react";
import { cn } from "../../lib/cn";
import { presetText, solToLamports } from "./figures";
import type { PositionTrades } from "./useTrades";

type Mode = "none" | "buy" | "sell";

// Lamports of a typed SOL amount, or null unless it is a positive amount of at least one lamport.
export function customLamports(text: string) {
  const typed = Number(text);
  if (text.trim() === "" || !Number.isFinite(typed) || typed <= 0) return null;
  const lamports = solToLamports(text) ?? solToLamports(presetText(typed));
  return lamports !== null && Number(lamports) > 0 ? lamports : null;
}

function customPercent(text: string): number | null {
  const typed = Number(text);
  if (text.trim() === "" || !Number.isFinite(typed) || typed <= 0 || typed > 100) return null;
  return typed;
}

const stopPress = (event: { stopPropagation: () => void }) => event.stopPropagation();

// Buy More, Sell and Exit Now. Buying always spends SOL, whatever the position is quoted in.
export function TradeArea({
  trades,
  buyPresets,
  sellPresets,
}: {
  trades: PositionTrades;
  buyPresets: readonly number[];
  sellPresets: readonly number[];
}) {
  const { t } = useTranslation();
  const [mode, setMode] = useState<Mode>("none");
  const [custom, setCustom] = useState("");
  const { busy } = trades;

  const leave = () => {
    setMode("none");
    setCustom("");
  };

  const buyValue = mode === "buy" ? customLamports(custom) : null;
  const sellValue = mode === "sell" ? customPercent(custom) : null;
  const valid = mode === "buy" ? buyValue !== null : sellValue !== null;

  const confirm = async () => {
    if (mode === "buy" && buyValue !== null) await trades.buy(buyValue);
    else if (mode === "sell" && sellValue !== null) await trades.sell(sellValue);
    leave();
  };

  const onKeyDown = (event: KeyboardEvent<HTMLInputElement>) => {
    if (event.key === "Enter" && valid && !busy) void confirm();
  };

  if (mode === "none") {
    return (
      <div className="grid grid-cols-3 gap-2" data-trade-mode="none">
        <button
          type="button"
          disabled={busy}
          onClick={() => setMode("buy")}
          className="h-8 rounded-lg bg-positive/10 text-[12px] font-semibold text-positive hover:bg-positive/15 disabled:opacity-40"
        >
          {t("positionDetail.buyMore")}
        </button>
        <button
          type="button"
          disabled={busy}
          onClick={() => setMode("sell")}
          className="h-8 rounded-lg bg-accent-cyan/10 text-[12px] font-semibold text-accent-cyan hover:bg-accent-cyan/15 disabled:opacity-40"
        >
          {t("positionDetail.sell")}
        </button>
        <button
          type="button"
          disabled={busy}
          onClick={() => void trades.exit()}
          data-exit-now=""
          className="h-8 rounded-lg border border-destructive/70 text-[12px] font-semibold text-destructive/70 hover:bg-destructive/5 disabled:opacity-40"
        >
          {t("positionDetail.exitNow")}
        </button>
      </div>
    );
  }

  const buying = mode === "buy";
  const tone = buying
    ? "text-positive bg-positive/10 hover:bg-positive/15"
    : "text-accent-cyan bg-accent-cyan/10 hover:bg-accent-cyan/15";
  const presets = buying ? buyPresets : sellPresets;
  return (
    <div className="step-enter flex flex-col gap-2" data-trade-mode={mode}>
      <div className="flex items-center justify-between">
        <span className={cn("text-[12px] font-semibold", buying ? "text-positive" : "text-accent-cyan")}>
          {buying ? t("positionDetail.buyMore") : t("positionDetail.partialSell")}
        </span>
        <button
          type="button"
          onClick={leave}
          className="text-[11px] text-foreground/40 hover:text-foreground/70"
        >
          {t("positionDetail.cancel")}
        </button>
      </div>
      <div className="flex flex-wrap gap-1.5">
        {presets.map((preset) => {
          const lamports = buying ? solToLamports(presetText(preset)) : null;
          return (
            <button
              key={preset}
              type="button"
              disabled={busy || (buying && lamports === null)}
              data-preset={preset}
              onClick={() => {
                if (buying) {
                  if (lamports !== null) void trades.buy(lamports);
                } else void trades.sell(preset);
              }}
              className={cn(
                "h-7 flex-1 rounded-md px-2 text-[11px] font-semibold tabular-nums disabled:opacity-40",
                tone,
              )}
            >
              <span dir="ltr">{buying ? `${presetText(preset)} SOL` : `${preset}%`}</span>
            </button>
          );
        })}
      </div>
      <div className="flex gap-1.5">
        <input
          type="number"
          step="any"
          min={0}
          max={buying ? undefined : 100}
          autoFocus
          value={custom}
          onChange={(event) => setCustom(event.target.value)}
          onKeyDown={onKeyDown}
          onMouseDown={stopPress}
          onPointerDown={stopPress}
          placeholder={buying ? t("positionDetail.customAmountSol") : t("positionDetail.customPercentage")}
          data-custom-amount=""
          className="h-8 min-w-0 flex-1 rounded-md bg-foreground/5 px-2.5 text-[12px] tabular-nums outline-none placeholder:text-foreground/30 focus:ring-2 focus:ring-primary/25"
        />
        {valid && (
          <button
            type="button"
            disabled={busy}
            onClick={() => void confirm()}
            data-confirm-trade=""
            className={cn("h-8 shrink-0 rounded-md px-3 text-[12px] font-semibold disabled:opacity-40", tone)}
          >
            {busy
              ? t("positionDetail.executing")
              : buying
                ? t("positionDetail.buyMore")
                : t("positionDetail.sellPercent", { percent: custom })}
          </button>
        )}
      </div>
    </div>
  );
}
