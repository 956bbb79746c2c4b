import { describe, expect, it } from "vitest";
import {
  DISCONNECTED_TEXT,
  nextFlags,
  type StreamFlags,
  type StreamTrigger,
} from "../../../../src/features/dashboard/streamFlags";

// Every flag set to the opposite of what a row writes, so that a dash (unchanged) shows as unchanged.
const FROM: StreamFlags = { isConnected: false, isPaused: false, idleDisconnected: true, error: "old" };
const FROM_CONNECTED: StreamFlags = {
  isConnected: true,
  isPaused: true,
  idleDisconnected: false,
  error: null,
};

describe("the stream flags", () => {
  it.each<[string, StreamFlags, StreamTrigger, StreamFlags]>([
    [
      "connect answered",
      FROM,
      { kind: "connected" },
      { isConnected: true, isPaused: false, idleDisconnected: false, error: null },
    ],
    [
      "connect failed",
      FROM_CONNECTED,
      { kind: "connect-failed", error: "Wallets not unlocked" },
      { ...FROM_CONNECTED, isConnected: false, error: "Wallets not unlocked" },
    ],
    ["status connected", FROM, { kind: "status-connected" }, { ...FROM, isConnected: true, error: null }],
    [
      "idle disconnect",
      { ...FROM_CONNECTED, error: "x" },
      { kind: "idle-disconnect" },
      { ...FROM_CONNECTED, isConnected: false, idleDisconnected: true, error: null },
    ],
    [
      "server error",
      FROM_CONNECTED,
      { kind: "server-error", message: "bad" },
      { ...FROM_CONNECTED, error: "Stream error: bad" },
    ],
    [
      "disconnected",
      FROM_CONNECTED,
      { kind: "disconnected" },
      { ...FROM_CONNECTED, isConnected: false, error: DISCONNECTED_TEXT },
    ],
    ["reconnect answered", FROM, { kind: "reconnected" }, { ...FROM, isConnected: true, error: null }],
    [
      "reconnect failed",
      FROM_CONNECTED,
      { kind: "reconnect-failed", error: "no" },
      { ...FROM_CONNECTED, error: "no" },
    ],
    [
      "resume answered",
      { ...FROM, isPaused: true },
      { kind: "resumed" },
      { ...FROM, isConnected: true, isPaused: false },
    ],
    [
      "pause answered",
      { ...FROM_CONNECTED, isPaused: false },
      { kind: "paused" },
      { ...FROM_CONNECTED, isConnected: false, isPaused: true },
    ],
    [
      "toggle failed",
      FROM_CONNECTED,
      { kind: "toggle-failed", error: "busy" },
      { ...FROM_CONNECTED, error: "busy" },
    ],
    ["Dismiss", FROM, { kind: "dismiss-idle" }, { ...FROM, idleDisconnected: false }],
    ["Dismiss error", FROM, { kind: "dismiss-error" }, { ...FROM, error: null }],
  ])("%s", (_row, from, trigger, to) => {
    expect(nextFlags(from, trigger)).toEqual(to);
  });
});
