import type { AppConfig } from "../../bridge/contract";
import { crashReportsAnswered } from "../../lib/crashReports";

// That the RPC step was passed. The settings cannot tell it: going on with the default endpoint leaves rpc_url
// empty, as never reaching the step does.
export const RPC_STEP_DONE_KEY = "quindarex_rpc_step_done";

export function noteRpcStepDone(): void {
  try {
    localStorage.setItem(RPC_STEP_DONE_KEY, "1");
  } catch {
    // Without storage the step is offered again after the next unlock.
  }
}

function rpcStepDone(config: AppConfig): boolean {
  if (config.rpc_url.trim() !== "") return true;
  try {
    return localStorage.getItem(RPC_STEP_DONE_KEY) === "1";
  } catch {
    return false;
  }
}

// The onboarding's last two steps come after the wallet exists, so a user who quit before them starts on the
// unlock screen next time; the first one still owed is shown after the unlock, or null when none is.
export function pendingOnboardingStep(config: AppConfig): "rpc" | "done" | null {
  if (!rpcStepDone(config)) return "rpc";
  if (!crashReportsAnswered(config)) return "done";
  return null;
}
