import type { ErrorEntry } from "../bridge/contract";
import { invoke } from "../bridge/invoke";
import { reportError } from "./crashReports";
import { scrubMessage } from "./scrub";

export interface InterfaceErrorEntry {
  timestamp: number;
  source: string;
  message: string;
  code?: string;
}

export const ERROR_LOG_LIMIT = 100;

// Oldest first, never longer than the limit; read by the settings page's error report.
export const interfaceErrorLog: InterfaceErrorEntry[] = [];
let bridgeUsable = false;

function keep(entry: InterfaceErrorEntry): void {
  interfaceErrorLog.push(entry);
  if (interfaceErrorLog.length > ERROR_LOG_LIMIT) {
    interfaceErrorLog.splice(0, interfaceErrorLog.length - ERROR_LOG_LIMIT);
  }
}

function fromBackend(entry: ErrorEntry): InterfaceErrorEntry {
  const copy: InterfaceErrorEntry = {
    timestamp: Number(entry.timestamp),
    source: String(entry.source),
    message: String(entry.message),
  };
  if (entry.code !== undefined) copy.code = String(entry.code);
  return copy;
}

export async function loadErrorLog(): Promise<void> {
  try {
    const entries = await invoke("get_error_log");
    // Usable only once the backend has answered: what is recorded before stays in the page.
    bridgeUsable = true;
    if (Array.isArray(entries)) entries.forEach((entry) => keep(fromBackend(entry)));
  } catch {
    bridgeUsable = false;
  }
}

// Never throws: a failure to record must not become a second failure.
export function recordError(source: string, message: string, error?: unknown): void {
  try {
    const clean = scrubMessage(String(message));
    keep({ timestamp: Date.now(), source, message: clean });
    if (bridgeUsable) {
      invoke("log_error", { source, message: clean }).catch(() => {});
    }
    reportError(error instanceof Error ? error : new Error(clean), source, clean);
  } catch {
    // Recording is best effort.
  }
}

// For tests: the page's log starts empty and the bridge unusable on every load.
export function resetErrorLogForTests(): void {
  interfaceErrorLog.length = 0;
  bridgeUsable = false;
}
