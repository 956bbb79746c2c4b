import { Fragment, useEffect, useRef, useState } from "react";
import { useTranslation } from "../../i18n/react";
import type { Int64, WatchWalletConfig } from "../../bridge/contract";
import { NonNegativeNumberField } from "../../components/CommitNumberField";
import { CheckIcon, CrossIcon, PencilIcon, PeopleIcon, PlusIcon, SpinnerIcon } from "../../components/icons";
import { PositionListItem } from "../../components/positions/PositionList";
import { Switch } from "../../components/Switch";
import { Input } from "../../components/ui/Input";
import { Separator } from "../../components/ui/Separator";
import { cn } from "../../lib/cn";
import { recordError } from "../../lib/errorLog";
import { failureText } from "../../lib/failure";
import { positionKey, type PositionRecord } from "../../lib/positions";
import { resolveSolDomain } from "../../lib/solDomain";
import { showToast } from "../../lib/toast";
import {
  MIRROR_SLOTS,
  isEnabled,
  planAdd,
  planResolved,
  readMirrorSettings,
  saveWatchWallets,
  withLabel,
  type AddError,
  type AddPlan,
} from "./watchWallets";
import { mirrorApi } from "./api";

function WalletBlock({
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

export function MirrorView({
  positions,
  isConnected,
}: {
  positions: PositionRecord[];
  isConnected: boolean;
}) {
  const { t } = useTranslation();
  const [wallets, setWallets] = useState<WatchWalletConfig[]>([]);
  const [mirrorUsd1, setMirrorUsd1] = useState(false);
  const [text, setText] = useState("");
  const [error, setError] = useState<AddError | null>(null);
  const [resolving, setResolving] = useState(false);
  const [removing, setRemoving] = useState<string | null>(null);
  const [highlighted, setHighlighted] = useState<string | null>(null);
  // Every change is computed from the list as it is now, also when several follow one another quickly.
  const current = useRef<WatchWalletConfig[]>([]);

  const show = (next: WatchWalletConfig[]) => {
    current.current = next;
    setWallets(next);
  };

  useEffect(() => {
    let gone = false;
    readMirrorSettings().then(
      (settings) => {
        if (gone) return;
        show(settings.wallets);
        setMirrorUsd1(settings.mirrorUsd1);
      },
      () => {},
    );
    mirrorApi.stats().catch(() => {});
    return () => {
      gone = true;
    };
  }, []);

  // Shows the change at once; a refused change is told, and the list is read back from the settings, which
  // may already hold the change (a running stream refuses after the file was written).
  const save = async (next: WatchWalletConfig[]) => {
    const before = current.current;
    show(next);
    try {
      await saveWatchWallets(next);
    } catch (failure) {
      const message = `Failed to update watched wallets: ${failureText(failure)}`;
      recordError("mirror", message, failure);
      showToast("error", message);
      try {
        show((await readMirrorSettings()).wallets);
      } catch {
        show(before);
      }
    }
  };

  const apply = (plan: AddPlan) => {
    if (plan.kind === "error") setError(plan.error);
    if (plan.kind === "add") {
      setText("");
      void save([...current.current, plan.wallet]);
    }
  };

  const add = async () => {
    setError(null);
    const plan = planAdd(text, current.current);
    if (plan.kind !== "resolve") return apply(plan);
    setResolving(true);
    const address = await resolveSolDomain(plan.name);
    setResolving(false);
    apply(planResolved(plan.name, address, current.current));
  };

  const replace = (pubkey: string, next: WatchWalletConfig) =>
    void save(current.current.map((w) => (w.pubkey === pubkey ? next : w)));

  const remove = async (pubkey: string) => {
    setRemoving(pubkey);
    await save(current.current.filter((w) => w.pubkey !== pubkey));
    setRemoving(null);
  };

  const full = wallets.length >= MIRROR_SLOTS;

  return (
    <div className="min-h-0 flex-1 overflow-y-auto" data-mirror-view="">
      <div className="mx-auto flex w-full max-w-[42rem] flex-col gap-3 p-6">
        <div className="flex items-center justify-between">
          <h2 className="text-lg font-semibold">{t("mirror.title")}</h2>
          <span className="text-[12px] text-muted-foreground" data-slots="">
            {t("mirror.slotsUsed", { used: wallets.length, max: MIRROR_SLOTS })}
          </span>
        </div>
        <div className="flex flex-col gap-1.5">
          <div className="flex items-center gap-2">
            <Input
              value={text}
              onChange={(e) => {
                setText(e.target.value);
                setError(null);
              }}
              onKeyDown={(e) => {
                if (e.key === "Enter") void add();
              }}
              placeholder={t("mirror.pasteAddress")}
              spellCheck={false}
              autoComplete="off"
              autoCorrect="off"
              autoCapitalize="off"
              disabled={full || resolving}
              data-add-field=""
              // An address reads left to right; the empty field keeps the page's direction for its hint.
              dir={text === "" ? undefined : "ltr"}
              className="h-8 flex-1 px-2.5 text-[12px] placeholder:font-sans"
            />
            <button
              type="button"
              data-no-drag=""
              data-add-wallet=""
              disabled={text.trim() === "" || full || resolving}
              onClick={() => void add()}
              className={cn(
                "flex h-8 items-center gap-1.5 rounded-md bg-[#007aff] px-3 text-[12px] font-medium text-white disabled:cursor-default",
                full ? "opacity-30" : "disabled:opacity-50",
              )}
            >
              {resolving ? <SpinnerIcon size={13} className="animate-spin" /> : <PlusIcon size={13} />}
              {t("mirror.addWallet")}
            </button>
          </div>
          {error && (
            <p className="text-[12px] text-negative" data-add-error={error}>
              {t(error)}
            </p>
          )}
          {!isConnected && wallets.length > 0 && (
            <p className="text-[11px] text-muted-foreground">{t("mirror.connectToMirror")}</p>
          )}
        </div>
        {wallets.length === 0 ? (
          <div className="flex flex-col items-center gap-2 py-14 text-center" data-mirror-empty="">
            <span className="flex size-14 items-center justify-center rounded-2xl bg-foreground/5 text-muted-foreground">
              <PeopleIcon size={24} />
            </span>
            <p className="text-[14px] font-semibold">{t("mirror.title")}</p>
            <p className="max-w-xs text-[12px] text-muted-foreground">{t("mirror.emptyState")}</p>
          </div>
        ) : (
          <div className="flex flex-col">
            <Separator />
            {wallets.map((wallet, index) => (
              <Fragment key={wallet.pubkey}>
                {index > 0 && <Separator />}
                <WalletBlock
                  wallet={wallet}
                  mirrorUsd1={mirrorUsd1}
                  removing={removing === wallet.pubkey}
                  positions={positions.filter((p) => p.mirror_source === wallet.pubkey)}
                  highlighted={highlighted}
                  onHighlight={(id) => setHighlighted(positionKey(id))}
                  onChange={(next) => replace(wallet.pubkey, next)}
                  onRemove={() => void remove(wallet.pubkey)}
                />
              </Fragment>
            ))}
          </div>
        )}
      </div>
    </div>
  );
}
