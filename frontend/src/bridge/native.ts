import { parseExact, stringifyExact } from "./exactJson";

// The one place that knows how the desktop shell exposes itself to the page: the object
// `window.quindarex` that the shell injects before the page's own scripts run.
//
// A shell that offers the text form (`invokeText`, `listenText`) hands over the JSON texts untouched, so
// integers beyond 2^53 cross exactly in both directions. The object form (`invoke`, `listen`) goes through
// the engine's own JSON and is used only when the text form is missing.
export interface ShellBridge {
  // Answers the reply text {"ok": value} or {"err": text}.
  invokeText?(name: string, argsJson: string): Promise<string>;
  // Calls back with the payload's JSON text, or undefined for an event without payload.
  listenText?(event: string, callback: (payloadJson: string | undefined) => void): () => void;
  invoke?(name: string, args?: unknown): Promise<unknown>;
  listen?(event: string, callback: (message: { payload?: unknown }) => void): () => void;
}

declare global {
  interface Window {
    quindarex?: ShellBridge;
  }
}

export const BRIDGE_MISSING = "The desktop bridge is not available";

function shell(): ShellBridge {
  const bridge = typeof window === "undefined" ? undefined : window.quindarex;
  if (!bridge || (!bridge.invokeText && !bridge.invoke)) throw new Error(BRIDGE_MISSING);
  return bridge;
}

function isRecord(value: unknown): value is Record<string, unknown> {
  return typeof value === "object" && value !== null && !Array.isArray(value);
}

// A refusal arrives as the backend's plain error text, never wrapped in an error object.
export async function callNative(name: string, args?: Record<string, unknown>): Promise<unknown> {
  const bridge = shell();
  if (bridge.invokeText) {
    const replyText = await bridge.invokeText(name, stringifyExact(args ?? {}));
    const reply = parseExact(replyText);
    if (!isRecord(reply)) throw new Error("Malformed reply from the desktop bridge");
    if (Object.prototype.hasOwnProperty.call(reply, "err")) throw String(reply.err);
    return reply.ok;
  }
  return bridge.invoke!(name, args);
}

export function listenNative(event: string, deliver: (payload: unknown) => void): () => void {
  const bridge = shell();
  if (bridge.listenText) {
    return bridge.listenText(event, (payloadJson) =>
      deliver(payloadJson === undefined || payloadJson === "" ? undefined : parseExact(payloadJson)),
    );
  }
  if (!bridge.listen) throw new Error(BRIDGE_MISSING);
  return bridge.listen(event, (message) => deliver(message?.payload));
}
