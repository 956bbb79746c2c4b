import { useEffect, useRef, useState } from "react";
import { useTranslation } from "../../i18n/react";
import type { UnlockResult } from "../../bridge/contract";
import { AnimatedBackground } from "../../components/backdrop/AnimatedBackground";
import { PulseDots } from "../../components/PulseDots";
import { unlockApi } from "./api";

function shortKey(key: string): string {
  return key.length > 14 ? `${key.slice(0, 8)}...${key.slice(-6)}` : key;
}

const primary =
  "flex h-10 w-full items-center justify-center gap-2 rounded-lg bg-[#8b5cf6] text-sm font-semibold text-white disabled:opacity-50";
const outlined = "h-10 w-full rounded-lg border border-white/20 text-sm text-white/90 hover:bg-white/5";
const dashed =
  "h-10 w-full rounded-lg border border-dashed border-white/25 text-sm text-white/70 hover:bg-white/5";

// Stands between a locked app and the dashboard; wallets under different passphrases unlock in turns.
export function UnlockScreen({ onUnlocked }: { onUnlocked: () => void }) {
  const { t } = useTranslation();
  const [passphrase, setPassphrase] = useState("");
  const [error, setError] = useState<string | null>(null);
  const [decrypting, setDecrypting] = useState(false);
  const [stillLocked, setStillLocked] = useState<string[]>([]);
  const [unlockedCount, setUnlockedCount] = useState(0);
  const [touchIdAvailable, setTouchIdAvailable] = useState(false);
  const [touchIdEnrolled, setTouchIdEnrolled] = useState(false);
  const [offeringTouchId, setOfferingTouchId] = useState(false);
  const [authenticating, setAuthenticating] = useState(false);
  const field = useRef<HTMLInputElement>(null);
  const asked = useRef(false);
  const selectAfterUnlock = useRef(false);

  const partial = unlockedCount > 0 && stillLocked.length > 0;

  const touchIdUnlock = async () => {
    setAuthenticating(true);
    setError(null);
    try {
      const answer: UnlockResult = await unlockApi.biometricUnlock();
      setUnlockedCount(answer.unlocked.length);
      if (answer.still_locked.length === 0) onUnlocked();
      else setStillLocked(answer.still_locked);
    } catch (failure) {
      const text = String(failure);
      if (!text.includes("cancelled") && !text.includes("Cancel")) setError(text);
    } finally {
      setAuthenticating(false);
    }
  };

  useEffect(() => {
    if (asked.current) return;
    asked.current = true;
    Promise.all([unlockApi.biometricAvailable(), unlockApi.biometricEnrolled()]).then(
      ([available, enrolled]) => {
        setTouchIdAvailable(available === true);
        setTouchIdEnrolled(enrolled === true);
        if (available === true && enrolled === true) void touchIdUnlock();
      },
      () => {},
    );
    // Asked once when the screen shows.
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, []);

  useEffect(() => {
    if (!authenticating && !offeringTouchId) field.current?.focus();
  }, [authenticating, offeringTouchId]);

  // The field was disabled while the passphrase was tried, which took its focus. When the screen stays, the
  // passphrase stays in it, focused and selected, so that typing the next one replaces it.
  useEffect(() => {
    if (decrypting || !selectAfterUnlock.current) return;
    selectAfterUnlock.current = false;
    field.current?.focus();
    field.current?.select();
  }, [decrypting]);

  const passphraseUnlock = async () => {
    if (!passphrase) {
      setError(t("unlock.enterPassphrase"));
      return;
    }
    setDecrypting(true);
    setError(null);
    try {
      const answer = await unlockApi.unlockWallet(passphrase);
      setUnlockedCount(answer.unlocked.length);
      if (answer.still_locked.length === 0) {
        if (touchIdAvailable && !touchIdEnrolled) setOfferingTouchId(true);
        else onUnlocked();
      } else {
        setStillLocked(answer.still_locked);
        selectAfterUnlock.current = true;
      }
    } catch (failure) {
      selectAfterUnlock.current = true;
      const text = String(failure);
      setError(
        text.includes("Invalid passphrase") || text.includes("no matching")
          ? t("unlock.wrongPassphrase")
          : text,
      );
    } finally {
      setDecrypting(false);
    }
  };

  const enableTouchId = async () => {
    try {
      await unlockApi.enableBiometricUnlock(passphrase);
      setTouchIdEnrolled(true);
    } catch {
      // Touch ID stays off; the unlock itself succeeded.
    }
    onUnlocked();
  };

  const subtitle = offeringTouchId
    ? t("unlock.enableTouchIdPrompt")
    : authenticating
      ? t("unlock.authenticating")
      : partial
        ? t("unlock.walletsStillLocked", { count: stillLocked.length })
        : t("unlock.unlockWallet");

  return (
    <div className="relative isolate flex h-screen flex-col text-white" data-screen="unlock">
      <AnimatedBackground />
      <div className="h-10 shrink-0" data-drag-region="" />
      <div className="flex flex-1 items-center justify-center px-6 pb-10">
        <div className="step-enter flex w-full max-w-[340px] flex-col gap-4 rounded-2xl border border-white/12 bg-black/35 p-6 shadow-[0_24px_48px_-12px_rgba(0,0,0,0.5)] backdrop-blur-[40px] backdrop-saturate-[1.4]">
          <div className="flex flex-col items-center gap-2">
            <img src="/logo-dark.png" alt="Quindarex" className="h-12 w-auto" />
            <p dir="auto" className="text-center text-sm text-white/70">
              {subtitle}
            </p>
          </div>

          {offeringTouchId ? (
            <div className="flex flex-col gap-2">
              <button dir="auto" type="button" className={primary} onClick={() => void enableTouchId()}>
                {t("unlock.enableTouchId")}
              </button>
              <button dir="auto" type="button" className={dashed} onClick={onUnlocked}>
                {t("unlock.skipForNow")}
              </button>
            </div>
          ) : (
            <>
              {partial && (
                <div className="rounded-lg border border-[rgba(34,211,238,0.2)] bg-[rgba(34,211,238,0.08)] p-3 text-xs text-white/80">
                  <p dir="auto">
                    <span className="font-semibold text-[#22c55e]">
                      {t("unlock.walletsUnlocked", { count: unlockedCount })}
                    </span>{" "}
                    {t("unlock.enterAnotherPassphrase", { count: stillLocked.length })}
                  </p>
                  <ul dir="ltr" className="mt-2 flex flex-col gap-1 font-mono text-white/60">
                    {stillLocked.map((key) => (
                      <li key={key}>{shortKey(key)}</li>
                    ))}
                  </ul>
                </div>
              )}
              {error && (
                <div
                  role="alert"
                  dir="auto"
                  className="rounded-lg border border-[rgba(239,68,68,0.3)] bg-[rgba(239,68,68,0.12)] p-3 text-xs text-[#fca5a5]"
                >
                  {error}
                </div>
              )}
              {authenticating ? (
                <div className="flex flex-col items-center gap-2 py-4 text-sm text-white/70">
                  <PulseDots />
                  <span dir="auto">{t("unlock.waitingForTouchId")}</span>
                </div>
              ) : (
                <form
                  className="flex flex-col gap-2"
                  onSubmit={(e) => {
                    e.preventDefault();
                    void passphraseUnlock();
                  }}
                >
                  <label dir="auto" htmlFor="unlock-passphrase" className="text-xs text-white/60">
                    {partial ? t("unlock.passphraseForRemaining") : t("unlock.encryptionPassphrase")}
                  </label>
                  <input
                    id="unlock-passphrase"
                    ref={field}
                    type="password"
                    autoComplete="current-password"
                    value={passphrase}
                    disabled={decrypting}
                    placeholder={t("unlock.enterPassphrase")}
                    onChange={(e) => setPassphrase(e.target.value)}
                    onKeyDown={(e) => {
                      // Enter also reaches an empty field, which the disabled button would swallow.
                      if (e.key === "Enter") {
                        e.preventDefault();
                        void passphraseUnlock();
                      }
                    }}
                    className="h-10 rounded-lg border border-white/12 bg-white/8 px-3 text-sm text-white caret-[#8b5cf6] outline-none placeholder:text-white/35 focus:border-[rgba(139,92,246,0.5)]"
                  />
                  <button dir="auto" type="submit" className={primary} disabled={decrypting || !passphrase}>
                    {decrypting ? (
                      <>
                        <PulseDots /> {t("unlock.decrypting")}
                      </>
                    ) : (
                      t("unlock.unlock")
                    )}
                  </button>
                  {touchIdAvailable && touchIdEnrolled && (
                    <button
                      dir="auto"
                      type="button"
                      className={outlined}
                      onClick={() => void touchIdUnlock()}
                    >
                      {t("unlock.useTouchId")}
                    </button>
                  )}
                  {partial && (
                    <button
                      dir="auto"
                      type="button"
                      className={dashed}
                      onClick={() => unlockedCount > 0 && onUnlocked()}
                    >
                      {t("unlock.skipContinue", { count: unlockedCount })}
                    </button>
                  )}
                </form>
              )}
            </>
          )}
        </div>
      </div>
    </div>
  );
}
