import { lazy, Suspense, useEffect, useRef, useState } from "react";
import { ToastArea } from "../components/toast/ToastArea";
import { OnboardingScreen, type OnboardingStep } from "../features/onboarding/OnboardingScreen";
import { PositionStrategyOverrides } from "../features/positions/overrides";
import { UnlockScreen } from "../features/unlock/UnlockScreen";
import { recordError } from "../lib/errorLog";
import { startAutoLock } from "./autoLock";
import { LoadingView } from "./LoadingView";
import { runStartSequence, screenAfterUnlock, type Screen } from "./startSequence";
import { shellApi } from "./api";

// The dashboard and its views are fetched on demand: fetching starts once a launch screen is up, so an unlock
// rarely finds it still on its way, and the loading view stands in if it does.
const loadDashboardScreen = () => import("./DashboardScreen");
const DashboardScreen = lazy(loadDashboardScreen);

function ScreenView({
  screen,
  initialStep,
  setScreen,
  onUnlocked,
  onLocked,
  overrides,
}: {
  screen: Screen;
  initialStep: OnboardingStep;
  setScreen: (screen: Screen) => void;
  onUnlocked: () => void;
  onLocked: () => void;
  overrides: PositionStrategyOverrides;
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
      return (
        <Suspense fallback={<LoadingView />}>
          <DashboardScreen onLock={onLocked} overrides={overrides} />
        </Suspense>
      );
  }
}

export function AppShell() {
  const [screen, setScreen] = useState<Screen>("loading");
  const [initialStep, setInitialStep] = useState<OnboardingStep>("api-key");
  // Made once per page: the per-position strategies must outlive a lock and a new unlock.
  const [overrides] = useState(() => new PositionStrategyOverrides());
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

  useEffect(() => {
    if (screen === "loading") return;
    // Only a head start: a chunk that cannot load shows its failure where the dashboard opens, not here.
    loadDashboardScreen().catch(() => {});
  }, [screen]);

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
        shellApi
          .lockWallet()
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
        overrides={overrides}
      />
      <ToastArea />
    </>
  );
}
