import { useEffect, useRef, useState } from "react";
import { invoke } from "../bridge/invoke";
import { ToastArea } from "../components/toast/ToastArea";
import { Dashboard } from "../features/dashboard/Dashboard";
import type { PositionViews } from "../features/dashboard/views";
import { OnboardingScreen, type OnboardingStep } from "../features/onboarding/OnboardingScreen";
import { UnlockScreen } from "../features/unlock/UnlockScreen";
import { recordError } from "../lib/errorLog";
import { startAutoLock } from "./autoLock";
import { createPositionViews, DASHBOARD_VIEWS, SEARCH_VIEWS } from "./dashboardViews";
import { LoadingView } from "./LoadingView";
import { runStartSequence, screenAfterUnlock, type Screen } from "./startSequence";
import { WhatsNewDialog } from "./WhatsNewDialog";

function ScreenView({
  screen,
  initialStep,
  setScreen,
  onUnlocked,
  onLocked,
  positionViews,
}: {
  screen: Screen;
  initialStep: OnboardingStep;
  setScreen: (screen: Screen) => void;
  onUnlocked: () => void;
  onLocked: () => void;
  positionViews: PositionViews;
}) {
  switch (screen) {
    case "loading":
      return <LoadingView />;
    case "onboarding":
      return (
        <div data-initial-step={initialStep}>
          <OnboardingScreen initialStep={initialStep} onComplete={() => setScreen("dashboard")} />
        </div>
      );
    case "unlock":
      return <UnlockScreen onUnlocked={onUnlocked} />;
    case "dashboard":
      // The release notes open beside the dashboard.
      return (
        <>
          <Dashboard
            onLock={onLocked}
            views={DASHBOARD_VIEWS}
            positionViews={positionViews}
            searchViews={SEARCH_VIEWS}
          />
          <WhatsNewDialog />
        </>
      );
  }
}

export function AppShell() {
  const [screen, setScreen] = useState<Screen>("loading");
  const [initialStep, setInitialStep] = useState<OnboardingStep>("api-key");
  const [positionViews] = useState(createPositionViews);
  const autoLockMinutes = useRef(0);
  const started = useRef(false);

  useEffect(() => {
    if (started.current) return;
    started.current = true;
    runStartSequence().then((decision) => {
      setInitialStep(decision.initialStep);
      setScreen(decision.screen);
    });
  }, []);

  const afterUnlock = () => {
    void screenAfterUnlock().then((next) => {
      if (next.screen === "onboarding") setInitialStep(next.initialStep);
      setScreen(next.screen);
    });
  };

  useEffect(() => {
    const onRejection = (event: PromiseRejectionEvent) => recordError("unhandled", String(event.reason));
    window.addEventListener("unhandledrejection", onRejection);
    return () => window.removeEventListener("unhandledrejection", onRejection);
  }, []);

  useEffect(() => {
    if (screen !== "dashboard") return;
    return startAutoLock({
      minutes: autoLockMinutes.current,
      onMinutes: (minutes) => {
        autoLockMinutes.current = minutes;
      },
      onLock: () => {
        invoke("lock_wallet")
          .catch(() => {})
          .finally(() => setScreen((s) => (s === "dashboard" ? "unlock" : s)));
      },
    });
  }, [screen]);

  // One toast area for every screen: the onboarding and the unlock screen raise toasts too, and one that
  // comes just before a change of screen stays up across it.
  return (
    <>
      <ScreenView
        screen={screen}
        initialStep={initialStep}
        setScreen={setScreen}
        onUnlocked={afterUnlock}
        onLocked={() => setScreen((s) => (s === "dashboard" ? "unlock" : s))}
        positionViews={positionViews}
      />
      <ToastArea />
    </>
  );
}
