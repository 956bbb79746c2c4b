import { useState } from "react";
import { useTranslation } from "../../../i18n/react";
import { clsx } from "clsx";
import { recordError } from "../../../lib/errorLog";
import { showToast } from "../../../lib/toast";
import { passphraseProblem } from "../passphrase";
import { onboardingApi } from "../api";
import { changeSettings } from "../settings";
import { field, mismatchedField, monoField, primary, type StepActions } from "./parts";

// Imports a secret key or generates a wallet, encrypted under a new passphrase, and adds it to the settings.
export function WalletStep({
  busy,
  run,
  setError,
  onCreated,
}: StepActions & { setError: (message: string | null) => void; onCreated: (pubkey: string) => void }) {
  const { t } = useTranslation();
  const [mode, setMode] = useState<"import" | "generate">("import");
  const [secretKey, setSecretKey] = useState("");
  const [passphrase, setPassphrase] = useState("");
  const [confirmation, setConfirmation] = useState("");

  const submitWallet = () => {
    const problem = passphraseProblem(passphrase, confirmation);
    if (problem) {
      setError(t(problem));
      return;
    }
    void run(async () => {
      let pubkey: string;
      if (mode === "import") {
        const key = secretKey.trim();
        if (!key) {
          setError(t("onboarding.secretKeyRequired"));
          return;
        }
        pubkey = await onboardingApi.importWallet(key, passphrase);
      } else {
        pubkey = await onboardingApi.generateWallet(passphrase);
      }
      onboardingApi.registerWallet(pubkey).catch((failure) => {
        recordError("wallet-register", `Failed to register wallet ${pubkey}`, failure);
        showToast(
          "error",
          "Wallet created but registration failed. Copy trading may not work until you reconnect.",
        );
      });
      await changeSettings((config) =>
        config.wallet_pubkeys.includes(pubkey)
          ? null
          : { ...config, wallet_pubkeys: [...config.wallet_pubkeys, pubkey] },
      );
      setPassphrase("");
      setConfirmation("");
      setSecretKey("");
      onCreated(pubkey);
    });
  };

  return (
    <form
      className="flex flex-col gap-3"
      onSubmit={(e) => {
        e.preventDefault();
        submitWallet();
      }}
    >
      <div className="grid grid-cols-2 gap-1 rounded-lg bg-foreground/5 p-1 text-sm">
        {(["import", "generate"] as const).map((m) => (
          <button
            key={m}
            dir="auto"
            type="button"
            aria-pressed={mode === m}
            onClick={() => setMode(m)}
            className={clsx("rounded-md py-1.5", mode === m && "bg-background shadow")}
          >
            {m === "import" ? t("onboarding.importExisting") : t("onboarding.generateNew")}
          </button>
        ))}
      </div>
      {mode === "import" ? (
        <label className="flex flex-col gap-1 text-xs text-muted-foreground">
          <span dir="auto">{t("onboarding.secretKeyLabel")}</span>
          <textarea
            dir="ltr"
            rows={3}
            className={monoField}
            placeholder={t("onboarding.pasteSecretKey")}
            value={secretKey}
            spellCheck={false}
            onChange={(e) => setSecretKey(e.target.value)}
          />
        </label>
      ) : (
        <p dir="auto" className="text-xs text-muted-foreground">
          {t("onboarding.generateInfo")}
        </p>
      )}
      <label className="flex flex-col gap-1 text-xs text-muted-foreground">
        <span dir="auto">{t("onboarding.encryptionPassphrase")}</span>
        <input
          type="password"
          className={field}
          placeholder={t("onboarding.minChars")}
          value={passphrase}
          onChange={(e) => setPassphrase(e.target.value)}
        />
      </label>
      <label className="flex flex-col gap-1 text-xs text-muted-foreground">
        <span dir="auto">{t("onboarding.confirmPassphrase")}</span>
        <input
          type="password"
          className={confirmation && confirmation !== passphrase ? mismatchedField : field}
          placeholder={t("onboarding.repeatPassphrase")}
          value={confirmation}
          onChange={(e) => setConfirmation(e.target.value)}
        />
      </label>
      <button dir="auto" type="submit" className={primary} disabled={busy}>
        {busy
          ? t("onboarding.settingUp")
          : mode === "import"
            ? t("onboarding.importEncrypt")
            : t("onboarding.generateEncrypt")}
      </button>
    </form>
  );
}
