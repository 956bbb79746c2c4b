import { useEffect, useRef, useState } from "react";
import { useTranslation } from "../../../i18n/react";
import { listenScoped } from "../../../bridge/events";
import { PulseDots } from "../../../components/PulseDots";
import { copyText } from "../../../lib/clipboard";
import { recordError } from "../../../lib/errorLog";
import { parseAuthCallback } from "../../../lib/signin/callback";
import { InvalidAuthStateError } from "../../../lib/signin/exchange";
import { newSignInState } from "../../../lib/signin/pkce";
import { completeSignIn, startSignInPage, type SignInPage } from "../../../lib/signin/signIn";
import { errorText, primary } from "./parts";

const COPIED_MS = 2_000;

const outlined = "h-10 w-full rounded-lg border border-white/15 text-sm text-white/90";
const textButton = "text-xs text-white/60 underline";

type Phase =
  | { kind: "choose" }
  | { kind: "waiting" }
  | { kind: "not-opened"; page: SignInPage; url: string; reason: string };

// Opens the web app's sign-in or sign-up page and waits for its callback, which carries this attempt's state.
// When no browser opens, the page's link is offered to copy into one; the callback comes back all the same.
export function SignInStep({
  setError,
  onSignedIn,
}: {
  setError: (message: string | null) => void;
  onSignedIn: () => void;
}) {
  const { t } = useTranslation();
  const [signInState] = useState(newSignInState);
  const [phase, setPhase] = useState<Phase>({ kind: "choose" });

  // The sign-in callback is listened for only while this step shows.
  useEffect(
    () =>
      listenScoped("deep-link://new-url", ({ payload }) => {
        const callback = (payload ?? []).map(parseAuthCallback).find((c) => c !== null);
        if (!callback) return;
        setPhase({ kind: "choose" });
        setError(null);
        completeSignIn(callback, signInState).then(
          () => onSignedIn(),
          (failure) =>
            setError(
              failure instanceof InvalidAuthStateError
                ? t("onboarding.invalidAuthState")
                : errorText(failure),
            ),
        );
      }),
    [signInState, setError, onSignedIn, t],
  );

  const begin = (page: SignInPage) => {
    setError(null);
    setPhase({ kind: "waiting" });
    startSignInPage(page, signInState).then(
      (opening) => {
        if (opening.opened) return;
        recordError("sign-in", `Failed to open the sign-in page: ${opening.reason}`);
        setPhase({ kind: "not-opened", page, url: opening.url, reason: opening.reason });
      },
      (failure) => {
        setPhase({ kind: "choose" });
        setError(errorText(failure));
      },
    );
  };

  const cancel = () => {
    setPhase({ kind: "choose" });
    setError(null);
  };

  switch (phase.kind) {
    case "waiting":
      return (
        <div className="flex flex-col items-center gap-2 py-2 text-center text-sm">
          <PulseDots />
          <p dir="auto" className="text-white/90">
            {t("onboarding.waitingForSignIn")}
          </p>
          <p dir="auto" className="text-xs text-white/60">
            {t("onboarding.completeSignIn")}
          </p>
          <button dir="auto" type="button" className={textButton} onClick={cancel}>
            {t("onboarding.cancel")}
          </button>
        </div>
      );
    case "not-opened":
      return (
        <NotOpened
          url={phase.url}
          reason={phase.reason}
          onTryAgain={() => begin(phase.page)}
          onCancel={cancel}
        />
      );
    case "choose":
      return (
        <div className="flex flex-col gap-2">
          <button dir="auto" type="button" className={primary} onClick={() => begin("sign-in")}>
            {t("onboarding.signIn")}
          </button>
          <button dir="auto" type="button" className={outlined} onClick={() => begin("sign-up")}>
            {t("onboarding.createAccount")}
          </button>
        </div>
      );
  }
}

// The browser could not be opened: the link to open by hand, always written left to right, and the way to
// try the browser again.
function NotOpened({
  url,
  reason,
  onTryAgain,
  onCancel,
}: {
  url: string;
  reason: string;
  onTryAgain: () => void;
  onCancel: () => void;
}) {
  const { t } = useTranslation();
  const link = useRef<HTMLParagraphElement>(null);
  const [copied, setCopied] = useState(false);

  useEffect(() => {
    if (!copied) return;
    const timer = setTimeout(() => setCopied(false), COPIED_MS);
    return () => clearTimeout(timer);
  }, [copied]);

  const copy = async () => {
    if (await copyText(url)) {
      setCopied(true);
      return;
    }
    // Where the page may not write the clipboard, the link is selected for the user's own copy.
    const selection = window.getSelection();
    if (link.current && selection) selection.selectAllChildren(link.current);
  };

  return (
    <div className="flex flex-col gap-3 text-sm" data-sign-in="not-opened">
      <div
        role="alert"
        className="flex flex-col gap-1 rounded-lg border border-[rgba(239,68,68,0.3)] bg-[rgba(239,68,68,0.12)] p-3 text-xs text-[#fca5a5]"
      >
        <p dir="auto" className="font-semibold">
          {t("onboarding.browserNotOpened")}
        </p>
        <p dir="auto" className="text-[#fca5a5]/80 [overflow-wrap:anywhere]">
          {reason}
        </p>
      </div>
      <p dir="auto" className="text-xs text-white/70">
        {t("onboarding.openLinkYourself")}
      </p>
      <p
        ref={link}
        dir="ltr"
        data-sign-in-link=""
        className="max-h-24 overflow-y-auto rounded-lg border border-white/12 bg-white/8 p-2 text-left font-mono text-[11px] break-all text-white/90 select-all"
      >
        {url}
      </p>
      <button dir="auto" type="button" className={outlined} onClick={() => void copy()}>
        {copied ? t("onboarding.linkCopied") : t("onboarding.copyLink")}
      </button>
      <button dir="auto" type="button" className={primary} onClick={onTryAgain}>
        {t("onboarding.tryAgain")}
      </button>
      <button dir="auto" type="button" className={textButton} onClick={onCancel}>
        {t("onboarding.cancel")}
      </button>
    </div>
  );
}
