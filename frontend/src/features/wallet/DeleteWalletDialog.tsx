import { useState } from "react";
import { createPortal } from "react-dom";
import { useTranslation } from "../../i18n/react";
import { CrossIcon, SpinnerIcon, TrashIcon, TriangleAlertIcon } from "../../components/icons";
import { Button } from "../../components/ui/Button";
import { Label } from "../../components/ui/Label";
import { Separator } from "../../components/ui/Separator";
import { useEscape } from "../../components/useEscape";
import { shortAddress } from "../../lib/display/format";
import { KeyReveal, RevealButton } from "./KeyReveal";

const WARNING = "flex gap-2 rounded-lg border border-[#FF453A]/30 bg-[#FF453A]/10 p-3 text-xs text-[#FF453A]";

export function DeleteWalletDialog({
  pubkey,
  onDelete,
  onClose,
}: {
  pubkey: string;
  // Rejects when the deletion failed; the dialog then stays on its confirm step.
  onDelete: () => Promise<void>;
  onClose: () => void;
}) {
  const { t } = useTranslation();
  const [step, setStep] = useState<"backup" | "confirm">("backup");
  const [revealed, setRevealed] = useState(false);
  const [deleting, setDeleting] = useState(false);

  useEscape(onClose, !deleting);

  const remove = async () => {
    setDeleting(true);
    try {
      await onDelete();
    } catch {
      setDeleting(false);
    }
  };

  // Drawn in the body, so that the dimmed backdrop covers the whole window: the main panel's backdrop filter
  // would hold a fixed overlay inside it and leave the sidebar bright and clickable.
  return createPortal(
    <div
      className="fixed inset-0 z-50 flex items-center justify-center bg-black/40 backdrop-blur-sm"
      data-no-drag=""
      onClick={(event) => {
        if (event.target === event.currentTarget && !deleting) onClose();
      }}
    >
      <div
        role="dialog"
        aria-modal="true"
        data-delete-dialog={step}
        className="flex w-[380px] flex-col gap-3 rounded-xl border border-border bg-popover p-5 text-popover-foreground shadow-xl"
      >
        <div className="flex items-start gap-2">
          <TriangleAlertIcon size={18} className="mt-0.5 shrink-0 text-[#FF453A]" />
          <div className="min-w-0 flex-1">
            <h3 className="text-sm font-semibold">
              {step === "backup" ? t("walletManage.deleteBackupTitle") : t("walletManage.deleteConfirmTitle")}
            </h3>
            <p dir="ltr" className="font-mono text-xs text-muted-foreground">
              {shortAddress(pubkey, 6, 4)}
            </p>
          </div>
          <button
            type="button"
            aria-label={t("walletManage.cancel")}
            onClick={onClose}
            disabled={deleting}
            className="rounded-md p-1 opacity-60 hover:bg-foreground/5 hover:opacity-100"
          >
            <CrossIcon size={14} />
          </button>
        </div>
        {/* The backup step stays mounted behind the confirm step, so Go Back finds a revealed key again. */}
        <div hidden={step !== "backup"} className="flex flex-col gap-3">
          <div className={WARNING}>{t("walletManage.deleteBackupWarning")}</div>
          <KeyReveal
            pubkey={pubkey}
            autoFocus
            passphraseLabel={t("walletManage.encryptionPassphrase")}
            copyLabel={t("walletManage.copyPrivateKey")}
            copiedLabel={t("walletManage.copiedPrivateKey")}
            onRevealed={() => setRevealed(true)}
            actions={(shown, reveal) => (shown ? null : <RevealButton reveal={reveal} />)}
          />
          <Separator />
          <div className="flex gap-2">
            <Button variant="outline" className="flex-1" onClick={onClose}>
              {t("walletManage.cancel")}
            </Button>
            <Button
              variant="destructive"
              className="flex-1"
              onClick={() => setStep("confirm")}
              data-to-confirm=""
            >
              {revealed ? t("walletManage.backedUpContinue") : t("walletManage.skipBackup")}
            </Button>
          </div>
        </div>
        {step === "confirm" && (
          <div className="flex flex-col gap-3">
            <div className={WARNING}>{t("walletManage.deleteConfirmWarning")}</div>
            <div>
              <Label>{t("walletManage.wallet")}</Label>
              <p dir="ltr" className="font-mono text-xs break-all">
                {pubkey}
              </p>
            </div>
            <div className="flex gap-2">
              <Button
                variant="outline"
                className="flex-1"
                disabled={deleting}
                onClick={() => setStep("backup")}
              >
                {t("walletManage.goBack")}
              </Button>
              <Button
                variant="destructive"
                className="flex-1"
                disabled={deleting}
                onClick={() => void remove()}
                data-permanently-delete=""
              >
                {deleting ? <SpinnerIcon /> : <TrashIcon />}
                {deleting ? t("walletManage.deleting") : t("walletManage.permanentlyDelete")}
              </Button>
            </div>
          </div>
        )}
      </div>
    </div>,
    document.body,
  );
}
