import { parseExact, stringifyExact } from "./exactJson";

// The one place that knows how the desktop shell exposes itself to the page: the frozen object
// `window.quindarex` that the shell injects before the page's own scripts run.
//
// Requests go out as text through `call`, which answers the reply text untouched, and the shell reads event
// payloads with the parser handed to `setJsonParser`; with the exact reader and writer on both paths,
// integers beyond 2^53 cross in both directions without rounding.
export interface ShellBridge {
  // requestText is {"cmd": name, "args": {...}}; answers the reply text {"ok": value} or {"err": text}.
  call(requestText: string): Promise<string>;
  // Calls back with {event, payload} for every emitted event of that name; returns the release.
  listen(event: string, callback: (message: { event: string; payload?: unknown }) => void): () => void;
  // Accepted once per page: the parser of the shell's answers and event payloads.
  setJsonParser(parse: (text: string) => unknown): boolean;
}

declare global {
  interface Window {
    quindarex?: ShellBridge;
  }
}

export const BRIDGE_MISSING = "The desktop bridge is not available";

function shell(): ShellBridge {
  const bridge = typeof window === "undefined" ? undefined : window.quindarex;
  if (
    !bridge ||
    typeof bridge.call !== "function" ||
    typeof bridge.listen !== "function" ||
    typeof bridge.setJsonParser !== "function"
  ) {
    throw new Error(BRIDGE_MISSING);
  }
  // The shell takes the first parser it is given and refuses any later one, so this is safe on every use.
  bridge.setJsonParser(parseExact);
  return bridge;
}

function isRecord(value: unknown): value is Record<string, unknown> {
  return typeof value === "object" && value !== null && !Array.isArray(value);
}

// A refusal arrives as the backend's plain error text, never wrapped in an error object.
export async function callNative(name: string, args?: Record<string, unknown>): Promise<unknown> {
  const bridge = shell();
  const requestText = `{"cmd":${stringifyExact(name)},"args":${stringifyExact(args ?? {})}}`;
  const reply = parseExact(await bridge.call(requestText));
  if (!isRecord(reply)) throw new Error("Malformed reply from the desktop bridge");
  if (Object.prototype.hasOwnProperty.call(reply, "err")) throw String(reply.err);
  return reply.ok;
}

// An event without payload reaches the listener as undefined.
export function listenNative(event: string, deliver: (payload: unknown) => void): () => void {
  return shell().listen(event, (message) => deliver(message?.payload ?? undefined));
}
