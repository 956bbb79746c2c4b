import { useState } from "react";
import { useTranslation } from "../../i18n/react";
import { KeyIcon, SparklesIcon } from "../../components/icons";
import { Button } from "../../components/ui/Button";
import { Card, CardContent, CardHeader, CardTitle } from "../../components/ui/Card";
import { Input } from "../../components/ui/Input";
import { Label } from "../../components/ui/Label";
import { Separator } from "../../components/ui/Separator";
import { cn } from "../../lib/cn";
import { recordError } from "../../lib/errorLog";
import { isWeakPassphrase, MIN_PASSPHRASE_LENGTH } from "../../lib/passphrase";
import { showToast } from "../../lib/toast";
import { failureText, walletApi } from "./api";
import { ErrorBox } from "./parts";

// The first failing rule's translation key, in the order this panel checks them.
export function newWalletPassphraseProblem(passphrase: string, confirmation: string): string | null {
  if (!passphrase) return "walletManage.passphraseRequired";
  if (passphrase.length < MIN_PASSPHRASE_LENGTH) return "walletManage.passphraseMinLength";
  if (isWeakPassphrase(passphrase)) return "walletManage.passphraseWeak";
  if (passphrase !== confirmation) return "walletManage.passphraseMismatch";
  return null;
}

// Registration runs on its own: a failure never undoes the new wallet, it only tells the user.
export function registerInBackground(pubkey: string): void {
  walletApi.registerWallet(pubkey).catch((failure) => {
    recordError("wallet-register", `Failed to register wallet ${pubkey}`, failure);
    showToast(
      "error",
      "Wallet created but registration failed. Copy trading may not work until you reconnect.",
    );
  });
}

export function AddWalletPanel({ onAdded, onCancel }: { onAdded: () => void; onCancel: () => void }) {
  const { t } = useTranslation();
  const [mode, setMode] = useState<"import" | "generate">("import");
  const [secret, setSecret] = useState("");
  const [passphrase, setPassphrase] = useState("");
  const [confirmation, setConfirmation] = useState("");
  const [error, setError] = useState<string | null>(null);
  const [working, setWorking] = useState(false);

  const submit = async () => {
    const problem = newWalletPassphraseProblem(passphrase, confirmation);
    if (problem) {
      setError(t(problem));
      return;
    }
    setWorking(true);
    setError(null);
    if (mode === "import" && secret.trim() === "") {
      setError(t("walletManage.secretKeyRequired"));
      setWorking(false);
      return;
    }
    let pubkey: string;
    try {
      pubkey =
        mode === "import"
          ? await walletApi.importWallet(secret.trim(), passphrase)
          : await walletApi.generateWallet(passphrase);
    } catch (failure) {
      setError(failureText(failure));
      setWorking(false);
      return;
    }
    registerInBackground(pubkey);
    onAdded();
  };

  const mismatch = confirmation !== "" && confirmation !== passphrase;
  return (
    <Card data-add-wallet={mode}>
      <CardHeader>
        <CardTitle>{t("walletManage.addWallet")}</CardTitle>
      </CardHeader>
      <CardContent className="flex flex-col gap-3">
        <div className="flex gap-2">
          {(
            [
              ["import", "walletManage.importExisting", KeyIcon],
              ["generate", "walletManage.generateNew", SparklesIcon],
            ] as const
          ).map(([id, key, Icon]) => (
            <Button
              key={id}
              variant={mode === id ? "secondary" : "ghost"}
              size="sm"
              className="flex-1"
              aria-pressed={mode === id}
              data-mode={id}
              onClick={() => setMode(id)}
            >
              <Icon />
              {t(key)}
            </Button>
          ))}
        </div>
        {mode === "import" ? (
          <div className="flex flex-col gap-1.5">
            <Label htmlFor="add-secret">{t("walletManage.secretKeyLabel")}</Label>
            <textarea
              id="add-secret"
              rows={3}
              dir="ltr"
              data-no-drag=""
              spellCheck={false}
              autoComplete="off"
              value={secret}
              placeholder={t("walletManage.pasteSecretKey")}
              onChange={(event) => setSecret(event.target.value)}
              className="w-full resize-none rounded-md border border-border bg-background/40 px-3 py-2 font-mono text-xs outline-none focus-visible:ring-2 focus-visible:ring-ring/60"
            />
          </div>
        ) : (
          <p className="text-xs text-muted-foreground">{t("walletManage.generateInfo")}</p>
        )}
        <Separator />
        <div className="flex flex-col gap-1.5">
          <Label htmlFor="add-passphrase">{t("walletManage.encryptionPassphrase")}</Label>
          <Input
            id="add-passphrase"
            type="password"
            value={passphrase}
            placeholder={t("walletManage.minChars")}
            onChange={(event) => setPassphrase(event.target.value)}
          />
        </div>
        <div className="flex flex-col gap-1.5">
          <Label htmlFor="add-confirm">{t("walletManage.confirmPassphrase")}</Label>
          <Input
            id="add-confirm"
            type="password"
            value={confirmation}
            placeholder={t("walletManage.repeatPassphrase")}
            onChange={(event) => setConfirmation(event.target.value)}
            onKeyDown={(event) => {
              if (event.key === "Enter" && !working) void submit();
            }}
            className={cn(mismatch && "border-[#FF453A]")}
          />
        </div>
        <ErrorBox text={error} />
        <div className="flex gap-2">
          <Button variant="outline" className="flex-1" disabled={working} onClick={onCancel}>
            {t("walletManage.cancel")}
          </Button>
          <Button className="flex-1" disabled={working} onClick={() => void submit()} data-add-submit="">
            {working
              ? t("walletManage.settingUp")
              : mode === "import"
                ? t("walletManage.importEncrypt")
                : t("walletManage.generateEncrypt")}
          </Button>
        </div>
      </CardContent>
    </Card>
  );
}
