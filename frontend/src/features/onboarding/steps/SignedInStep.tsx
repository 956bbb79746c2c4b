import { useEffect } from "react";
import { useTranslation } from "../../../i18n/react";
import { Check } from "./parts";

const SIGNED_IN_PAUSE_MS = 1_200;

// A moment's confirmation of the sign-in before the wallet step.
export function SignedInStep({ onContinue }: { onContinue: () => void }) {
  const { t } = useTranslation();

  useEffect(() => {
    const timer = setTimeout(onContinue, SIGNED_IN_PAUSE_MS);
    return () => clearTimeout(timer);
  }, [onContinue]);

  return (
    <div className="flex flex-col items-center gap-3 py-2">
      <Check />
      <p dir="auto" className="text-sm text-white/90">
        {t("onboarding.signedIn")}
      </p>
    </div>
  );
}
