import { useEffect, useRef, useState, type ReactNode } from "react";
import { useTranslation } from "react-i18next";
import { recordError } from "../../lib/errorLog";
import { listenScoped } from "../../bridge/events";
import { invoke } from "../../bridge/invoke";
import { showToast } from "../../lib/toast";
import { setCrashReportsDisabled } from "../../lib/crashReports";
import { parseAuthCallback } from "../../lib/signin/callback";
import { newSignInState } from "../../lib/signin/pkce";
import { completeSignIn, startSignIn, startSignUp } from "../../lib/signin/signIn";
import { cn } from "../../lib/cn";
import { Switch } from "../../components/Switch";
import { AnimatedBackground } from "../../components/backdrop/AnimatedBackground";
import { passphraseProblem } from "./passphrase";
import { PulseDots } from "../../components/PulseDots";

// The steps the onboarding can be entered at: the start, or the wallet when a key is already stored.
export type OnboardingStep = "api-key" | "wallet";
type Step = "api-key" | "signed-in" | "wallet" | "strategy" | "rpc" | "done";
const PROGRESS: Step[] = ["api-key", "wallet", "strategy", "rpc", "done"];
const SIGNED_IN_PAUSE_MS = 1_200;
const RPC_PLACEHOLDER = "https://mainnet.helius-rpc.com/?api-key=...";

function errorText(failure: unknown): string {
  return failure instanceof Error ? `Error: ${failure.message}` : String(failure);
}

function Check() {
  return (
    <div className="mx-auto flex size-14 items-center justify-center rounded-full bg-[rgba(48,209,88,0.2)]">
      <svg width="28" height="28" viewBox="0 0 24 24" fill="none" aria-hidden="true">
        <path
          className="check-draw"
          d="M5 12.5l4.5 4.5L19 7.5"
          stroke="#30D158"
          strokeWidth="2.5"
          strokeLinecap="round"
        />
      </svg>
    </div>
  );
}

const primary =
  "flex h-10 w-full items-center justify-center gap-2 rounded-lg bg-gradient-to-r from-accent-purple to-accent-cyan text-sm font-semibold text-white disabled:opacity-40";
const field =
  "w-full rounded-lg border border-border bg-background/60 px-3 py-2 text-sm outline-none focus:border-accent-purple";

// From nothing to a working setup: sign in, a wallet, the first exit rules, an RPC endpoint, crash reports.
export function OnboardingScreen({
  initialStep = "api-key",
  onComplete,
}: {
  initialStep?: OnboardingStep;
  onComplete: () => void;
}) {
  const { t } = useTranslation();
  const [step, setStep] = useState<Step>(initialStep);
  const [error, setError] = useState<string | null>(null);
  const [busy, setBusy] = useState(false);
  const [signInState] = useState(newSignInState);
  const [waiting, setWaiting] = useState(false);
  const [mode, setMode] = useState<"import" | "generate">("import");
  const [secretKey, setSecretKey] = useState("");
  const [passphrase, setPassphrase] = useState("");
  const [confirmation, setConfirmation] = useState("");
  const [walletPubkey, setWalletPubkey] = useState("");
  const [takeProfitOn, setTakeProfitOn] = useState(true);
  const [takeProfit, setTakeProfit] = useState(25);
  const [stopLossOn, setStopLossOn] = useState(true);
  const [stopLoss, setStopLoss] = useState(15);
  const [rpcUrl, setRpcUrl] = useState("");
  const [crashReports, setCrashReports] = useState(true);
  const completing = useRef(false);

  // The sign-in callback is listened for only while the first step shows.
  useEffect(() => {
    if (step !== "api-key") return;
    return listenScoped("deep-link://new-url", ({ payload }) => {
      const callback = (payload ?? []).map(parseAuthCallback).find((c) => c !== null);
      if (!callback) return;
      setWaiting(false);
      setError(null);
      completeSignIn(callback, signInState).then(
        () => setStep("signed-in"),
        (failure) => setError(errorText(failure)),
      );
    });
  }, [step, signInState]);

  useEffect(() => {
    if (step !== "signed-in") return;
    const timer = setTimeout(() => setStep("wallet"), SIGNED_IN_PAUSE_MS);
    return () => clearTimeout(timer);
  }, [step]);

  const run = async (action: () => Promise<void>) => {
    setBusy(true);
    setError(null);
    try {
      await action();
    } catch (failure) {
      setError(errorText(failure));
    } finally {
      setBusy(false);
    }
  };

  const begin = (start: (state: string) => Promise<void>) => {
    setError(null);
    setWaiting(true);
    start(signInState).catch((failure) => {
      setWaiting(false);
      setError(errorText(failure));
    });
  };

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
        pubkey = await invoke("import_wallet", { secretKeyB58: key, passphrase });
      } else {
        pubkey = await invoke("generate_wallet", { passphrase });
      }
      invoke("register_wallet", { walletPubkey: pubkey }).catch((failure) => {
        recordError("wallet-register", `Failed to register wallet ${pubkey}`, failure);
        showToast(
          "error",
          "Wallet created but registration failed. Copy trading may not work until you reconnect.",
        );
      });
      const config = await invoke("get_config");
      if (!config.wallet_pubkeys.includes(pubkey)) {
        await invoke("save_config", {
          config: { ...config, wallet_pubkeys: [...config.wallet_pubkeys, pubkey] },
        });
      }
      setWalletPubkey(pubkey);
      setPassphrase("");
      setConfirmation("");
      setSecretKey("");
      setStep("strategy");
    });
  };

  const saveStrategy = () =>
    run(async () => {
      const config = await invoke("get_config");
      await invoke("update_strategy", {
        strategy: {
          ...config.strategy,
          target_profit_enabled: takeProfitOn,
          target_profit_pct: takeProfit,
          stop_loss_enabled: stopLossOn,
          stop_loss_pct: stopLoss,
        },
      });
      setStep("rpc");
    });

  const saveRpc = () => {
    const url = rpcUrl.trim();
    if (!url) {
      setStep("done");
      return;
    }
    void run(async () => {
      const config = await invoke("get_config");
      await invoke("save_config", { config: { ...config, rpc_url: url } });
      setStep("done");
    });
  };

  const openDashboard = async () => {
    if (completing.current) return;
    completing.current = true;
    try {
      const config = await invoke("get_config");
      if (config.sentry_enabled !== crashReports) {
        await invoke("save_config", { config: { ...config, sentry_enabled: crashReports } });
        setCrashReportsDisabled(!crashReports);
      }
      onComplete();
    } finally {
      completing.current = false;
    }
  };

  const glass = step === "api-key" || step === "signed-in";
  const position = PROGRESS.indexOf(step === "signed-in" ? "api-key" : step);
  const subtitle = {
    "api-key": t("onboarding.signInToStart"),
    "signed-in": t("onboarding.signInToStart"),
    wallet: t("onboarding.setupWallet"),
    strategy: t("onboarding.strategySubtitle", "Set your default exit rules"),
    rpc: t("onboarding.rpcSubtitle", "Connect to the Solana network"),
    done: t("onboarding.allSet"),
  }[step];

  let body: ReactNode;
  switch (step) {
    case "api-key":
      body = waiting ? (
        <div className="flex flex-col items-center gap-2 py-2 text-center text-sm">
          <PulseDots />
          <p className="text-white/90">{t("onboarding.waitingForSignIn")}</p>
          <p className="text-xs text-white/60">{t("onboarding.completeSignIn")}</p>
          <button
            type="button"
            className="text-xs text-white/60 underline"
            onClick={() => {
              setWaiting(false);
              setError(null);
            }}
          >
            {t("onboarding.cancel")}
          </button>
        </div>
      ) : (
        <div className="flex flex-col gap-2">
          <button type="button" className={primary} onClick={() => begin(startSignIn)}>
            {t("onboarding.signIn")}
          </button>
          <button
            type="button"
            className="h-10 w-full rounded-lg border border-white/15 text-sm text-white/90"
            onClick={() => begin(startSignUp)}
          >
            {t("onboarding.createAccount")}
          </button>
        </div>
      );
      break;
    case "signed-in":
      body = (
        <div className="flex flex-col items-center gap-3 py-2">
          <Check />
          <p className="text-sm text-white/90">{t("onboarding.signedIn")}</p>
        </div>
      );
      break;
    case "wallet":
      body = (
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
                type="button"
                aria-pressed={mode === m}
                onClick={() => setMode(m)}
                className={cn("rounded-md py-1.5", mode === m && "bg-background shadow")}
              >
                {m === "import" ? t("onboarding.importExisting") : t("onboarding.generateNew")}
              </button>
            ))}
          </div>
          {mode === "import" ? (
            <label className="flex flex-col gap-1 text-xs text-muted-foreground">
              {t("onboarding.secretKeyLabel")}
              <textarea
                rows={3}
                className={cn(field, "font-mono")}
                placeholder={t("onboarding.pasteSecretKey")}
                value={secretKey}
                spellCheck={false}
                onChange={(e) => setSecretKey(e.target.value)}
              />
            </label>
          ) : (
            <p className="text-xs text-muted-foreground">{t("onboarding.generateInfo")}</p>
          )}
          <label className="flex flex-col gap-1 text-xs text-muted-foreground">
            {t("onboarding.encryptionPassphrase")}
            <input
              type="password"
              className={field}
              placeholder={t("onboarding.minChars")}
              value={passphrase}
              onChange={(e) => setPassphrase(e.target.value)}
            />
          </label>
          <label className="flex flex-col gap-1 text-xs text-muted-foreground">
            {t("onboarding.confirmPassphrase")}
            <input
              type="password"
              className={cn(field, confirmation && confirmation !== passphrase && "border-destructive")}
              placeholder={t("onboarding.repeatPassphrase")}
              value={confirmation}
              onChange={(e) => setConfirmation(e.target.value)}
            />
          </label>
          <button type="submit" className={primary} disabled={busy}>
            {busy
              ? t("onboarding.settingUp")
              : mode === "import"
                ? t("onboarding.importEncrypt")
                : t("onboarding.generateEncrypt")}
          </button>
        </form>
      );
      break;
    case "strategy":
      body = (
        <div className="flex flex-col gap-3 text-sm">
          <p className="text-xs text-muted-foreground">
            {t(
              "onboarding.strategyExplain",
              "Quindarex automatically sells your tokens when they hit your profit target or stop loss. You can always change these later.",
            )}
          </p>
          {[
            {
              key: "targetProfit",
              label: t("onboarding.targetProfit", "Take Profit"),
              desc: t("onboarding.targetProfitDesc", "Auto-sell when your position reaches this profit"),
              on: takeProfitOn,
              setOn: setTakeProfitOn,
              value: takeProfit,
              setValue: setTakeProfit,
              max: 200,
              accent: "accent-[#30D158]",
            },
            {
              key: "stopLoss",
              label: t("onboarding.stopLoss", "Stop Loss"),
              desc: t("onboarding.stopLossDesc", "Auto-sell to limit losses if price drops"),
              on: stopLossOn,
              setOn: setStopLossOn,
              value: stopLoss,
              setValue: setStopLoss,
              max: 100,
              accent: "accent-[#FF453A]",
            },
          ].map((rule) => (
            <div key={rule.key} className="flex flex-col gap-2 border-b border-border pb-3 last:border-0">
              <div className="flex items-center justify-between gap-3">
                <div>
                  <p className="font-medium">{rule.label}</p>
                  <p className="text-xs text-muted-foreground">{rule.desc}</p>
                </div>
                <Switch checked={rule.on} onCheckedChange={rule.setOn} label={rule.label} />
              </div>
              {rule.on && (
                <div className="flex items-center gap-2">
                  <input
                    type="range"
                    min={5}
                    max={rule.max}
                    step={5}
                    aria-label={`${rule.label} %`}
                    className={cn("flex-1", rule.accent)}
                    value={rule.value}
                    onChange={(e) => rule.setValue(Number(e.target.value))}
                  />
                  <input
                    type="number"
                    min={1}
                    max={10000}
                    aria-label={rule.label}
                    className={cn(field, "w-20 py-1")}
                    value={rule.value}
                    onChange={(e) => rule.setValue(Math.max(1, Number(e.target.value) || 1))}
                  />
                  <span className="text-xs text-muted-foreground">%</span>
                </div>
              )}
            </div>
          ))}
          <button type="button" className={primary} disabled={busy} onClick={() => void saveStrategy()}>
            {busy ? t("onboarding.saving", "Saving...") : t("onboarding.saveAndContinue", "Save & Continue")}
          </button>
          <button type="button" className="text-xs text-muted-foreground" onClick={() => setStep("rpc")}>
            {t("onboarding.skipForNow", "Skip for now")}
          </button>
        </div>
      );
      break;
    case "rpc":
      body = (
        <form
          className="flex flex-col gap-3 text-sm"
          onSubmit={(e) => {
            e.preventDefault();
            saveRpc();
          }}
        >
          <p className="text-xs text-muted-foreground">
            {t(
              "onboarding.rpcExplain",
              "An RPC endpoint connects Quindarex to the Solana blockchain. A dedicated RPC gives you faster and more reliable transactions.",
            )}
          </p>
          <p className="text-[11px] text-muted-foreground">
            {t(
              "onboarding.rpcRecommend",
              "We recommend Helius, Quicknode, or Triton. A default public endpoint will be used if you skip this step.",
            )}
          </p>
          <label className="flex flex-col gap-1 text-xs text-muted-foreground">
            {t("onboarding.rpcLabel", "RPC Endpoint URL")}
            <input
              className={cn(field, "font-mono")}
              placeholder={RPC_PLACEHOLDER}
              spellCheck={false}
              autoComplete="off"
              autoCorrect="off"
              autoCapitalize="off"
              value={rpcUrl}
              onChange={(e) => setRpcUrl(e.target.value)}
            />
          </label>
          <button type="submit" className={primary} disabled={busy}>
            {busy
              ? t("onboarding.saving", "Saving...")
              : rpcUrl.trim()
                ? t("onboarding.saveAndContinue", "Save & Continue")
                : t("onboarding.continueWithDefault", "Continue with default")}
          </button>
          {rpcUrl && (
            <button type="button" className="text-xs text-muted-foreground" onClick={() => setStep("done")}>
              {t("onboarding.skipForNow", "Skip for now")}
            </button>
          )}
        </form>
      );
      break;
    case "done":
      body = (
        <div className="flex flex-col gap-3 text-sm">
          <Check />
          <p className="text-center font-medium">{t("onboarding.walletConnected")}</p>
          {walletPubkey && (
            <p className="text-center font-mono text-xs text-muted-foreground">
              {walletPubkey.slice(0, 8)}...{walletPubkey.slice(-4)}
            </p>
          )}
          <div className="flex items-center justify-between gap-3">
            <div>
              <p className="font-medium">{t("onboarding.crashReports")}</p>
              <p className="text-xs text-muted-foreground">{t("onboarding.crashReportsDesc")}</p>
            </div>
            <Switch
              checked={crashReports}
              onCheckedChange={setCrashReports}
              label={t("onboarding.crashReports")}
            />
          </div>
          <button type="button" className={primary} onClick={() => void openDashboard()}>
            {t("onboarding.openDashboard")}
          </button>
        </div>
      );
      break;
  }

  return (
    <div className={cn("relative flex h-screen flex-col", glass && "text-white")} data-screen="onboarding">
      {glass && <AnimatedBackground />}
      <div className="h-10 shrink-0" data-drag-region="" />
      <div className="flex flex-1 items-center justify-center px-4 pb-10">
        <div
          data-step={step}
          className={cn(
            "flex w-full max-w-[380px] flex-col gap-4 rounded-2xl p-6",
            glass
              ? "border border-white/12 bg-black/35 shadow-[0_8px_32px_rgba(0,0,0,0.3),inset_0_1px_0_rgba(255,255,255,0.08)] backdrop-blur-[40px] backdrop-saturate-[1.4]"
              : "border border-border bg-card text-card-foreground shadow-2xl",
          )}
        >
          <div className="flex flex-col items-center gap-2">
            {glass ? (
              <img src="/logo-dark.png" alt="Quindarex" className="h-12 w-auto" />
            ) : (
              <picture>
                <source srcSet="/logo-dark.png" media="(prefers-color-scheme: dark)" />
                <img src="/logo-light.png" alt="Quindarex" className="h-12 w-auto" />
              </picture>
            )}
            <p className={cn("text-center text-sm", glass ? "text-white/70" : "text-muted-foreground")}>
              {subtitle}
            </p>
          </div>
          <div className="flex gap-1.5" aria-hidden="true">
            {PROGRESS.map((s, i) => (
              <span
                key={s}
                data-lit={i <= position}
                className={cn(
                  "h-[3px] flex-1 rounded-full transition-colors duration-500",
                  i <= position
                    ? "bg-gradient-to-r from-accent-purple to-accent-cyan"
                    : glass
                      ? "bg-white/15"
                      : "bg-foreground/8",
                )}
              />
            ))}
          </div>
          {error && (
            <div
              role="alert"
              className={cn(
                "rounded-lg border border-destructive/40 bg-destructive/15 p-3 text-xs",
                glass ? "text-[#fca5a5]" : "text-destructive",
              )}
            >
              {error}
            </div>
          )}
          <div key={step} className="step-enter">
            {body}
          </div>
        </div>
      </div>
    </div>
  );
}
