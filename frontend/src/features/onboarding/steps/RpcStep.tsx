import { useState } from "react";
import { useTranslation } from "../../../i18n/react";
import { noteRpcStepDone } from "../progress";
import { changeSettings } from "../settings";
import { monoField, primary, type StepActions } from "./parts";

const RPC_PLACEHOLDER = "https://mainnet.helius-rpc.com/?api-key=...";

// An RPC endpoint of the user's own; left empty, the settings keep the default one.
export function RpcStep({ busy, run, onNext }: StepActions & { onNext: () => void }) {
  const { t } = useTranslation();
  const [rpcUrl, setRpcUrl] = useState("");

  // Every way on passes the step for good: a saved endpoint, the default, or a skip.
  const next = () => {
    noteRpcStepDone();
    onNext();
  };

  const saveRpc = () => {
    const url = rpcUrl.trim();
    if (!url) {
      next();
      return;
    }
    void run(async () => {
      await changeSettings((config) => ({ ...config, rpc_url: url }));
      next();
    });
  };

  return (
    <form
      className="flex flex-col gap-3 text-sm"
      onSubmit={(e) => {
        e.preventDefault();
        saveRpc();
      }}
    >
      <p dir="auto" className="text-xs text-muted-foreground">
        {t(
          "onboarding.rpcExplain",
          "An RPC endpoint connects Quindarex to the Solana blockchain. A dedicated RPC gives you faster and more reliable transactions.",
        )}
      </p>
      <p dir="auto" className="text-[11px] text-muted-foreground">
        {t(
          "onboarding.rpcRecommend",
          "We recommend Helius, Quicknode, or Triton. A default public endpoint will be used if you skip this step.",
        )}
      </p>
      <label className="flex flex-col gap-1 text-xs text-muted-foreground">
        <span dir="auto">{t("onboarding.rpcLabel", "RPC Endpoint URL")}</span>
        <input
          dir="ltr"
          className={monoField}
          placeholder={RPC_PLACEHOLDER}
          spellCheck={false}
          autoComplete="off"
          autoCorrect="off"
          autoCapitalize="off"
          value={rpcUrl}
          onChange={(e) => setRpcUrl(e.target.value)}
        />
      </label>
      <button dir="auto" type="submit" className={primary} disabled={busy}>
        {busy
          ? t("onboarding.saving", "Saving...")
          : rpcUrl.trim()
            ? t("onboarding.saveAndContinue", "Save & Continue")
            : t("onboarding.continueWithDefault", "Continue with default")}
      </button>
      {rpcUrl && (
        <button dir="auto" type="button" className="text-xs text-muted-foreground" onClick={next}>
          {t("onboarding.skipForNow", "Skip for now")}
        </button>
      )}
    </form>
  );
}
