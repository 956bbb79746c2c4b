import { useEffect, useState } from "react";
import { useTranslation } from "react-i18next";
import { listenScoped } from "../../../bridge/events";
import { PulseDots } from "../../../components/PulseDots";
import { parseAuthCallback } from "../../../lib/signin/callback";
import { newSignInState } from "../../../lib/signin/pkce";
import { completeSignIn, startSignIn, startSignUp } from "../../../lib/signin/signIn";
import { errorText, primary } from "./parts";

// Opens the web app's sign-in or sign-up page and waits for its callback, which carries this attempt's state.
export function SignInStep({
  setError,
  onSignedIn,
}: {
  setError: (message: string | null) => void;
  onSignedIn: () => void;
}) {
  const { t } = useTranslation();
  const [signInState] = useState(newSignInState);
  const [waiting, setWaiting] = useState(false);

  // The sign-in callback is listened for only while this step shows.
  useEffect(
    () =>
      listenScoped("deep-link://new-url", ({ payload }) => {
        const callback = (payload ?? []).map(parseAuthCallback).find((c) => c !== null);
        if (!callback) return;
        setWaiting(false);
        setError(null);
        completeSignIn(callback, signInState).then(
          () => onSignedIn(),
          (failure) => setError(errorText(failure)),
        );
      }),
    [signInState, setError, onSignedIn],
  );

  const begin = (start: (state: string) => Promise<void>) => {
    setError(null);
    setWaiting(true);
    start(signInState).catch((failure) => {
      setWaiting(false);
      setError(errorText(failure));
    });
  };

  if (waiting) {
    return (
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
    );
  }
  return (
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
}
