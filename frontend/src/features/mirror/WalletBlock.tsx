import { useEffect, useRef, useState } from "react";
import { useTranslation } from "../../i18n/react";
import type { Int64, WatchWalletConfig } from "../../bridge/contract";
import { NonNegativeNumberField } from "../../components/CommitNumberField";
import { CheckIcon, CrossIcon, PencilIcon } from "../../components/icons";
import { PositionListItem } from "../../components/positions/PositionList";
import { Switch } from "../../components/Switch";
import { cn } from "../../lib/cn";
import { positionKey, type PositionRecord } from "../../lib/positions";
import { isEnabled, withLabel } from "./watchWallets";

// One watched wallet: its name, which can be edited in place, its switch and removal, and its positions.
export function WalletBlock({
  wallet,
  mirrorUsd1,
  removing,
  positions,
  highlighted,
  onHighlight,
  onChange,
  onRemove,
}: {
  wallet: WatchWalletConfig;
  mirrorUsd1: boolean;
  removing: boolean;
  positions: PositionRecord[];
  highlighted: string | null;
  onHighlight: (id: Int64) => void;
  onChange: (next: WatchWalletConfig) => void;
  onRemove: () => void;
}) {
  const { t } = useTranslation();
  const [editing, setEditing] = useState<string | null>(null);
  const field = useRef<HTMLInputElement>(null);
  const enabled = isEnabled(wallet);

  useEffect(() => {
    if (editing !== null) field.current?.select();
    // Only entering edit mode selects the text; typing must not select it again.
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [editing !== null]);

  const commit = () => {
    if (editing === null) return;
    const text = editing;
    setEditing(null);
    onChange(withLabel(wallet, text));
  };

  return (
    <div
      className={cn("flex flex-col gap-2 py-3", removing && "pointer-events-none opacity-40")}
      data-watch-wallet={wallet.pubkey}
      data-enabled={enabled ? "true" : "false"}
    >
      <div className="flex items-center gap-3">
        <Switch
          checked={enabled}
          label={wallet.label ?? wallet.pubkey}
          onCheckedChange={() => onChange({ ...wallet, enabled: !enabled })}
        />
        <div className={cn("min-w-0 flex-1", !enabled && "opacity-40")}>
          {editing !== null ? (
            <div className="flex items-center gap-1">
              <input
                ref={field}
                value={editing}
                placeholder={t("mirror.nickname")}
                onChange={(e) => setEditing(e.target.value)}
                onBlur={commit}
                onKeyDown={(e) => {
                  if (e.key === "Enter") commit();
                  if (e.key === "Escape") setEditing(null);
                }}
                data-nickname-field=""
                className="h-6 w-40 rounded border border-foreground/15 bg-background/40 px-1.5 text-[12px] outline-none focus:border-[#007aff]"
              />
              <button
                type="button"
                data-no-drag=""
                onMouseDown={(e) => e.preventDefault()}
                onClick={commit}
                className="rounded p-0.5 text-positive hover:bg-foreground/5"
              >
                <CheckIcon size={12} />
              </button>
            </div>
          ) : (
            <div className="flex items-center gap-1">
              {wallet.label && (
                <span dir="auto" className="truncate text-[13px] font-semibold">
                  {wallet.label}
                </span>
              )}
              <button
                type="button"
                data-no-drag=""
                title={t("mirror.editNickname")}
                data-edit-nickname=""
                onClick={() => setEditing(wallet.label ?? "")}
                className="shrink-0 rounded p-0.5 text-muted-foreground hover:text-foreground"
              >
                <PencilIcon size={11} />
              </button>
            </div>
          )}
          <div
            dir="ltr"
            className="truncate text-start font-mono text-[10px] text-muted-foreground"
            title={wallet.pubkey}
          >
            {wallet.pubkey}
          </div>
        </div>
        <div className="flex shrink-0 items-center gap-1.5 text-[11px]">
          <img src="/solana.svg" alt="SOL" className="size-3.5" draggable={false} />
          <NonNegativeNumberField
            value={wallet.buy_amount ?? 0.1}
            step={0.01}
            min={0}
            disabled={!enabled}
            aria-label="SOL"
            data-amount="sol"
            onCommit={(value) => onChange({ ...wallet, buy_amount: value })}
            className={cn(
              "h-6 w-[52px] rounded border border-foreground/15 bg-background/40 px-1 text-[11px] outline-none",
              !enabled && "opacity-30",
            )}
          />
          {mirrorUsd1 && (
            <>
              <span className="text-[10px] text-muted-foreground">USD1</span>
              <NonNegativeNumberField
                value={wallet.buy_amount_usd1 ?? 5}
                step={1}
                min={0}
                disabled={!enabled}
                aria-label="USD1"
                data-amount="usd1"
                onCommit={(value) => onChange({ ...wallet, buy_amount_usd1: value })}
                className={cn(
                  "h-6 w-[46px] rounded border border-foreground/15 bg-background/40 px-1 text-[11px] outline-none",
                  !enabled && "opacity-30",
                )}
              />
            </>
          )}
        </div>
        <button
          type="button"
          data-no-drag=""
          title={t("mirror.removeWallet")}
          data-remove-wallet=""
          onClick={onRemove}
          className="flex size-[22px] shrink-0 items-center justify-center rounded text-muted-foreground hover:bg-negative/10 hover:text-negative"
        >
          <CrossIcon size={12} />
        </button>
      </div>
      {positions.length === 0 ? (
        <p className="ps-11 text-[11px] text-muted-foreground/60">{t("mirror.noPositions")}</p>
      ) : (
        <div className="flex flex-col ps-8">
          {positions.map((position) => (
            <PositionListItem
              key={positionKey(position.position_id)}
              position={position}
              selected={highlighted === positionKey(position.position_id)}
              onSelect={onHighlight}
            />
          ))}
        </div>
      )}
    </div>
  );
}
