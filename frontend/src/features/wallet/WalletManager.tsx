import { useState } from "react";
import { useTranslation } from "../../i18n/react";
import {
  CheckIcon,
  CopyIcon,
  KeyIcon,
  PlusIcon,
  SaveIcon,
  ShieldIcon,
  TrashIcon,
} from "../../components/icons";
import { Switch } from "../../components/Switch";
import { Button } from "../../components/ui/Button";
import { Card, CardContent } from "../../components/ui/Card";
import { FrontendBus } from "../../lib/bus";
import { recordError } from "../../lib/errorLog";
import { showToast } from "../../lib/toast";
import { AddWalletPanel } from "./AddWalletPanel";
import { failureText, walletApi, type Config } from "./api";
import { BackupWalletPanel } from "./BackupWalletPanel";
import { DeleteWalletDialog } from "./DeleteWalletDialog";
import { useCopied } from "./parts";

// Deletes the keystore and tells the rest of the page which wallets are still active. The backend already
// dropped the key from the saved list, so the settings are read back rather than written from a copy that
// may be older than the file.
export async function deleteWallet(pubkey: string, config: Config | null): Promise<void> {
  try {
    await walletApi.deleteWallet(pubkey);
  } catch (failure) {
    const text = failureText(failure);
    recordError("wallet", `Delete wallet failed: ${text}`, failure);
    showToast("error", `Failed to delete wallet: ${text}`);
    throw failure;
  }
  walletApi.unregisterWallet(pubkey).catch((failure) => {
    recordError("wallet-unregister", `Failed to unregister wallet ${pubkey}`, failure);
    showToast("error", "Wallet deleted locally but could not be unregistered from the API.");
  });
  let remaining: string[];
  try {
    remaining = [...((await walletApi.getConfig())?.wallet_pubkeys ?? [])];
  } catch {
    remaining = (config?.wallet_pubkeys ?? []).filter((key) => key !== pubkey);
  }
  FrontendBus.publish("wallet-changed", { pubkeys: remaining });
}

export function WalletManager({
  wallets,
  config,
  draftActive,
  onToggle,
  onSaveSelection,
  onDiscardSelection,
  hasDraftChanges,
  onRefresh,
}: {
  wallets: string[];
  config: Config | null;
  draftActive: string[];
  onToggle: (pubkey: string) => void;
  onSaveSelection: () => void;
  onDiscardSelection: () => void;
  hasDraftChanges: boolean;
  onRefresh: () => Promise<void>;
}) {
  const { t } = useTranslation();
  const [copied, copy] = useCopied();
  const [adding, setAdding] = useState(false);
  const [backup, setBackup] = useState<string | null>(null);
  const [deleting, setDeleting] = useState<string | null>(null);
  const reload = () => {
    onRefresh().catch((failure) =>
      recordError("wallet", `Failed to load wallets: ${failureText(failure)}`, failure),
    );
  };

  return (
    <div className="flex flex-col gap-3" data-wallet-manager="">
      <div className="flex items-center justify-between">
        <p className="text-sm text-muted-foreground" data-active-count="">
          {draftActive.length} {t("walletManage.active")}
        </p>
        <Button size="sm" onClick={() => setAdding(true)} data-open-add="">
          <PlusIcon />
          {t("walletManage.addWallet")}
        </Button>
      </div>
      {adding && (
        <AddWalletPanel
          onCancel={() => setAdding(false)}
          onAdded={() => {
            setAdding(false);
            reload();
          }}
        />
      )}
      {wallets.length === 0 && !adding && (
        <Card>
          <CardContent className="flex flex-col items-center gap-2 pt-5 text-center">
            <KeyIcon size={28} className="text-muted-foreground" />
            <p className="text-sm font-semibold">{t("walletManage.noWalletsYet")}</p>
            <p className="text-xs text-muted-foreground">{t("walletManage.addWalletToTrack")}</p>
            <Button variant="secondary" size="sm" onClick={() => setAdding(true)}>
              {t("walletManage.addWallet")}
            </Button>
          </CardContent>
        </Card>
      )}
      {wallets.map((pubkey) => (
        <div key={pubkey} className="flex flex-col gap-2">
          <Card className="group" data-wallet-card={pubkey}>
            <CardContent className="flex items-center gap-3 pt-4 pb-4">
              <Switch
                checked={draftActive.includes(pubkey)}
                onCheckedChange={() => onToggle(pubkey)}
                label={pubkey}
                data-wallet-switch={pubkey}
              />
              <span dir="ltr" className="min-w-0 flex-1 truncate font-mono text-xs">
                {pubkey}
              </span>
              <Button variant="ghost" size="sm" onClick={() => copy(pubkey)}>
                {copied === pubkey ? <CheckIcon className="text-[#30D158]" /> : <CopyIcon />}
                {copied === pubkey ? t("walletManage.copied") : t("walletManage.copy")}
              </Button>
              <Button variant="ghost" size="sm" onClick={() => setBackup(pubkey)} data-open-backup={pubkey}>
                <ShieldIcon />
                {t("walletManage.backup")}
              </Button>
              <Button
                variant="ghost"
                size="icon"
                className="size-8 text-[#FF453A] opacity-0 group-hover:opacity-100 focus-visible:opacity-100"
                aria-label={t("walletManage.permanentlyDelete")}
                onClick={() => setDeleting(pubkey)}
                data-open-delete={pubkey}
              >
                <TrashIcon />
              </Button>
            </CardContent>
          </Card>
          {backup === pubkey && <BackupWalletPanel pubkey={pubkey} onClose={() => setBackup(null)} />}
        </div>
      ))}
      {wallets.length > 0 && (
        <div className="flex gap-2">
          <Button
            className="flex-1"
            disabled={!hasDraftChanges}
            onClick={onSaveSelection}
            data-save-selection=""
          >
            <SaveIcon />
            {t("walletManage.saveSelection")}
          </Button>
          <Button variant="outline" disabled={!hasDraftChanges} onClick={onDiscardSelection} data-discard="">
            {t("walletManage.discard")}
          </Button>
        </div>
      )}
      {deleting && (
        <DeleteWalletDialog
          pubkey={deleting}
          onClose={() => setDeleting(null)}
          onDelete={async () => {
            await deleteWallet(deleting, config);
            setDeleting(null);
            reload();
          }}
        />
      )}
    </div>
  );
}
