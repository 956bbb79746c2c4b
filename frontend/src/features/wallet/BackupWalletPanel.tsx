import { useTranslation } from "../../i18n/react";
import { ShieldIcon, TriangleAlertIcon } from "../../components/icons";
import { Button } from "../../components/ui/Button";
import { Card, CardContent, CardHeader, CardTitle } from "../../components/ui/Card";
import { Label } from "../../components/ui/Label";
import { KeyReveal, RevealButton } from "./KeyReveal";

export function BackupWalletPanel({ pubkey, onClose }: { pubkey: string; onClose: () => void }) {
  const { t } = useTranslation();
  return (
    <Card className="border-accent-cyan/40" data-backup-panel={pubkey}>
      <CardHeader>
        <CardTitle className="flex items-center gap-2">
          <ShieldIcon size={14} className="text-accent-cyan" />
          {t("walletManage.backupWallet")}
        </CardTitle>
      </CardHeader>
      <CardContent className="flex flex-col gap-3">
        <div>
          <Label>{t("walletManage.wallet")}</Label>
          <p dir="ltr" className="font-mono text-xs break-all">
            {pubkey}
          </p>
        </div>
        <KeyReveal
          pubkey={pubkey}
          passphraseLabel={t("walletManage.confirmPassphrase")}
          copyLabel={t("walletManage.copyToClipboard")}
          copiedLabel={t("walletManage.copied")}
          intro={
            <div className="flex gap-2 rounded-lg border border-[#FF453A]/30 bg-[#FF453A]/10 p-3 text-xs text-[#FF453A]">
              <TriangleAlertIcon size={14} className="shrink-0" />
              <span>{t("walletManage.privateKeyWarning")}</span>
            </div>
          }
          actions={(revealed, reveal) =>
            revealed ? (
              <Button variant="outline" onClick={onClose} data-backup-done="">
                {t("walletManage.done")}
              </Button>
            ) : (
              <div className="flex gap-2">
                <Button variant="outline" className="flex-1" onClick={onClose}>
                  {t("walletManage.cancel")}
                </Button>
                <RevealButton reveal={reveal} />
              </div>
            )
          }
        />
      </CardContent>
    </Card>
  );
}
