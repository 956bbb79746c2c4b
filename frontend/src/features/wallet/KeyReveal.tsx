import { useState, type ReactNode } from "react";
import { useTranslation } from "../../i18n/react";
import { CheckIcon, CopyIcon, EyeIcon, EyeOffIcon, KeyIcon, SpinnerIcon } from "../../components/icons";
import { Button } from "../../components/ui/Button";
import { Input } from "../../components/ui/Input";
import { Label } from "../../components/ui/Label";
import { cn } from "../../lib/cn";
import { failureText, walletApi } from "./api";
import { ErrorBox, useCopied } from "./parts";

// The passphrase entry that reveals a wallet's secret key, and the key once revealed: blurred until the user
// asks to see it, held only here and forgotten when this part goes.
export function KeyReveal({
  pubkey,
  passphraseLabel,
  copyLabel,
  copiedLabel,
  autoFocus = false,
  onRevealed,
  intro,
  actions,
}: {
  pubkey: string;
  passphraseLabel: string;
  copyLabel: string;
  copiedLabel: string;
  autoFocus?: boolean;
  onRevealed?: () => void;
  intro?: ReactNode;
  actions: (revealed: boolean, reveal: { run: () => void; disabled: boolean; working: boolean }) => ReactNode;
}) {
  const { t } = useTranslation();
  const [passphrase, setPassphrase] = useState("");
  const [secret, setSecret] = useState<string | null>(null);
  const [shown, setShown] = useState(false);
  const [error, setError] = useState<string | null>(null);
  const [working, setWorking] = useState(false);
  const [copied, copy] = useCopied();

  const run = async () => {
    if (!passphrase) {
      setError(t("walletManage.passphraseRequired"));
      return;
    }
    setWorking(true);
    setError(null);
    try {
      const key = await walletApi.exportPrivateKey(pubkey, passphrase);
      setSecret(key);
      setPassphrase("");
      onRevealed?.();
    } catch (failure) {
      setError(failureText(failure));
    } finally {
      setWorking(false);
    }
  };

  if (secret === null) {
    return (
      <div className="flex flex-col gap-3">
        {intro}
        <div className="flex flex-col gap-1.5">
          <Label htmlFor={`reveal-${pubkey}`}>{passphraseLabel}</Label>
          <Input
            id={`reveal-${pubkey}`}
            type="password"
            autoFocus={autoFocus}
            value={passphrase}
            placeholder={t("walletManage.enterEncryptionPassphrase")}
            onChange={(event) => setPassphrase(event.target.value)}
            onKeyDown={(event) => {
              if (event.key === "Enter") void run();
            }}
            data-reveal-passphrase=""
          />
        </div>
        <ErrorBox text={error} />
        {actions(false, { run: () => void run(), disabled: working || passphrase === "", working })}
      </div>
    );
  }

  return (
    <div className="flex flex-col gap-3">
      <div className="flex items-center justify-between">
        <Label>{t("walletManage.privateKeyLabel")}</Label>
        <Button variant="ghost" size="sm" onClick={() => setShown(!shown)} data-toggle-key="">
          {shown ? <EyeOffIcon /> : <EyeIcon />}
          {shown ? t("walletManage.hide") : t("walletManage.reveal")}
        </Button>
      </div>
      <div className="relative rounded-md border border-border bg-background/40 p-3">
        <p
          dir="ltr"
          data-secret-key=""
          data-shown={shown}
          className={cn("font-mono text-xs break-all", shown ? "select-text" : "blur-sm select-none")}
        >
          {secret}
        </p>
        {!shown && (
          <span className="absolute inset-0 flex items-center justify-center text-xs text-muted-foreground">
            {t("walletManage.clickReveal")}
          </span>
        )}
      </div>
      <Button variant="secondary" onClick={() => copy(secret, "key")} data-copy-key="">
        {copied ? <CheckIcon className="text-[#30D158]" /> : <CopyIcon />}
        {copied ? copiedLabel : copyLabel}
      </Button>
      {actions(true, { run: () => {}, disabled: true, working: false })}
    </div>
  );
}

export function RevealButton({
  reveal,
}: {
  reveal: { run: () => void; disabled: boolean; working: boolean };
}) {
  const { t } = useTranslation();
  return (
    <Button className="flex-1" disabled={reveal.disabled} onClick={reveal.run} data-reveal-key="">
      {reveal.working ? <SpinnerIcon /> : <KeyIcon />}
      {reveal.working ? t("walletManage.decrypting") : t("walletManage.revealPrivateKey")}
    </Button>
  );
}
