import { Fragment, useEffect, useRef, useState } from "react";
import { useTranslation } from "../../i18n/react";
import type { WatchWalletConfig } from "../../bridge/contract";
import { PeopleIcon, PlusIcon, SpinnerIcon } from "../../components/icons";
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
  planAdd,
  planResolved,
  readMirrorSettings,
  saveWatchWallets,
  type AddError,
  type AddPlan,
} from "./watchWallets";
import { mirrorApi } from "./api";
import { WalletBlock } from "./WalletBlock";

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
