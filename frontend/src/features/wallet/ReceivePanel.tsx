import { useMemo, useState } from "react";
import { useTranslation } from "../../i18n/react";
import { CheckIcon, CopyIcon, WalletIcon } from "../../components/icons";
import { Button } from "../../components/ui/Button";
import { Card, CardContent } from "../../components/ui/Card";
import { EmptyState, useCopied, WalletChooser } from "./parts";
import { QR_BOX_PX, renderAddressQrSvg } from "./qr";
import { initialWallet } from "./selection";

export function ReceivePanel({ wallets, activeWallets }: { wallets: string[]; activeWallets: string[] }) {
  const { t } = useTranslation();
  const [wallet, setWallet] = useState(() => initialWallet(wallets, activeWallets));
  const [menuOpen, setMenuOpen] = useState(false);
  const [copied, copy] = useCopied();
  const picture = useMemo(
    () =>
      wallet ? `data:image/svg+xml;charset=utf-8,${encodeURIComponent(renderAddressQrSvg(wallet))}` : "",
    [wallet],
  );

  if (wallets.length === 0) {
    return (
      <EmptyState
        icon={<WalletIcon size={28} />}
        title={t("walletReceive.noWalletsFound")}
        hint={t("walletReceive.addWalletManage")}
      />
    );
  }

  return (
    <Card data-receive="">
      <CardContent className="flex flex-col items-center gap-4 pt-5">
        {wallets.length > 1 && (
          <div className="w-full">
            <WalletChooser
              wallets={wallets}
              value={wallet}
              onChange={setWallet}
              open={menuOpen}
              onOpenChange={setMenuOpen}
            />
          </div>
        )}
        <div
          className="overflow-hidden rounded-lg bg-white shadow-sm"
          style={{ width: QR_BOX_PX, height: QR_BOX_PX }}
          data-qr-box=""
        >
          <img
            src={picture}
            alt=""
            width={QR_BOX_PX}
            height={QR_BOX_PX}
            draggable={false}
            data-qr-code={wallet}
          />
        </div>
        <p dir="ltr" className="text-center font-mono text-xs break-all select-text" data-receive-address="">
          {wallet}
        </p>
        <Button variant="secondary" onClick={() => copy(wallet)} data-copy-address="">
          {copied ? <CheckIcon className="text-[#30D158]" /> : <CopyIcon />}
          {copied ? t("walletReceive.copied") : t("walletReceive.copyAddress")}
        </Button>
        <p className="text-center text-xs text-muted-foreground">{t("walletReceive.sendToAddress")}</p>
      </CardContent>
    </Card>
  );
}
