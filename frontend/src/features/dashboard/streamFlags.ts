// What the dashboard believes of the stream, and how each trigger changes it.
export interface StreamFlags {
  isConnected: boolean;
  isPaused: boolean;
  idleDisconnected: boolean;
  error: string | null;
}

export const INITIAL_FLAGS: StreamFlags = {
  isConnected: false,
  isPaused: false,
  idleDisconnected: false,
  error: null,
};

export const DISCONNECTED_TEXT = "Stream disconnected. Reconnecting...";

export type StreamTrigger =
  | { kind: "connected" }
  | { kind: "connect-failed"; error: string }
  | { kind: "status-connected" }
  | { kind: "idle-disconnect" }
  | { kind: "server-error"; message: string }
  | { kind: "disconnected" }
  | { kind: "reconnected" }
  | { kind: "reconnect-failed"; error: string }
  | { kind: "resumed" }
  | { kind: "paused" }
  | { kind: "toggle-failed"; error: string }
  | { kind: "dismiss-idle" }
  | { kind: "dismiss-error" };

export function nextFlags(flags: StreamFlags, trigger: StreamTrigger): StreamFlags {
  switch (trigger.kind) {
    case "connected":
      return { ...flags, isConnected: true, idleDisconnected: false, error: null };
    case "connect-failed":
      return { ...flags, isConnected: false, error: trigger.error };
    case "status-connected":
    case "reconnected":
      return { ...flags, isConnected: true, error: null };
    case "idle-disconnect":
      return { ...flags, isConnected: false, idleDisconnected: true, error: null };
    case "server-error":
      return { ...flags, error: `Stream error: ${trigger.message}` };
    case "disconnected":
      return { ...flags, isConnected: false, error: DISCONNECTED_TEXT };
    case "reconnect-failed":
    case "toggle-failed":
      return { ...flags, error: trigger.error };
    case "resumed":
      return { ...flags, isConnected: true, isPaused: false };
    case "paused":
      return { ...flags, isConnected: false, isPaused: true };
    case "dismiss-idle":
      return { ...flags, idleDisconnected: false };
    case "dismiss-error":
      return { ...flags, error: null };
  }
}
