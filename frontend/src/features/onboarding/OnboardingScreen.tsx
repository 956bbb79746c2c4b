import { useCallback, useState, type ReactNode } from "react";
import { useTranslation } from "../../i18n/react";
import { AnimatedBackground } from "../../components/backdrop/AnimatedBackground";
import { clsx } from "clsx";
import { DoneStep } from "./steps/DoneStep";
import { errorText } from "./steps/parts";
import { RpcStep } from "./steps/RpcStep";
import { SignedInStep } from "./steps/SignedInStep";
import { SignInStep } from "./steps/SignInStep";
import { StrategyStep } from "./steps/StrategyStep";
import { WalletStep } from "./steps/WalletStep";

// The steps the onboarding can be entered at: the start; the wallet when a key is already stored; the RPC
// endpoint or the crash-report question when a user quit before them (see progress.ts).
export type OnboardingStep = "api-key" | "wallet" | "rpc" | "done";
type Step = "api-key" | "signed-in" | "wallet" | "strategy" | "rpc" | "done";
const PROGRESS: Step[] = ["api-key", "wallet", "strategy", "rpc", "done"];

// From nothing to a working setup: sign in, a wallet, the first exit rules, an RPC endpoint, crash reports.
// The card, its progress and its alert are the same for every step; each step draws its own body.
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
  const [walletPubkey, setWalletPubkey] = useState("");
  // Kept stable: the first two steps subscribe and time with these, and would start over on new ones.
  const signedIn = useCallback(() => setStep("signed-in"), []);
  const toWallet = useCallback(() => setStep("wallet"), []);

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
      body = <SignInStep setError={setError} onSignedIn={signedIn} />;
      break;
    case "signed-in":
      body = <SignedInStep onContinue={toWallet} />;
      break;
    case "wallet":
      body = (
        <WalletStep
          busy={busy}
          run={run}
          setError={setError}
          onCreated={(pubkey) => {
            setWalletPubkey(pubkey);
            setStep("strategy");
          }}
        />
      );
      break;
    case "strategy":
      body = <StrategyStep busy={busy} run={run} onNext={() => setStep("rpc")} />;
      break;
    case "rpc":
      body = <RpcStep busy={busy} run={run} onNext={() => setStep("done")} />;
      break;
    case "done":
      body = <DoneStep walletPubkey={walletPubkey} onComplete={onComplete} />;
      break;
  }

  return (
    <div
      className={clsx("relative isolate flex h-screen flex-col", glass && "text-white")}
      data-screen="onboarding"
    >
      {glass && <AnimatedBackground />}
      <div className="h-10 shrink-0" data-drag-region="" />
      {/* A card taller than the window scrolls from its top: its automatic margins centre it only where it fits. */}
      <div className="flex min-h-0 flex-1 flex-col items-center overflow-y-auto px-4 pb-10">
        <div
          data-step={step}
          className={clsx(
            "my-auto flex w-full max-w-[380px] shrink-0 flex-col gap-4 rounded-2xl p-6",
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
            <p
              dir="auto"
              className={clsx("text-center text-sm", glass ? "text-white/70" : "text-muted-foreground")}
            >
              {subtitle}
            </p>
          </div>
          <div className="flex gap-1.5" aria-hidden="true">
            {PROGRESS.map((s, i) => (
              <span
                key={s}
                data-lit={i <= position}
                className={clsx(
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
              dir="auto"
              className={clsx(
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
