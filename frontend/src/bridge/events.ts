import { useEffect, useRef } from "react";
import type { EventName, Events } from "./contract";
import { invokePlugin, type ListenTarget } from "./invoke";
import { listenNative } from "./native";

export interface EventMessage<T> {
  event: string;
  id: number;
  payload: T;
}

export type Release = () => Promise<void>;

// Page-side listeners by "<event>#<event id>", dropped before the shell is told to unsubscribe.
const pageListeners = new Map<string, () => void>();
let nextCallbackId = 1;

function toTarget(target?: string | ListenTarget): ListenTarget {
  if (typeof target === "string") return { kind: "AnyLabel", label: target };
  return target ?? { kind: "Any" };
}

export async function listenEvent<E extends EventName>(
  event: E,
  handler: (message: EventMessage<Events[E]>) => void,
  target?: string | ListenTarget,
): Promise<Release> {
  const callbackId = nextCallbackId++;
  const dropPageListener = listenNative(event, (payload) =>
    handler({ event, id: callbackId, payload: payload as Events[E] }),
  );
  let eventId: number;
  try {
    eventId = await invokePlugin("plugin:event|listen", {
      event,
      target: toTarget(target),
      handler: callbackId,
    });
  } catch (failure) {
    dropPageListener();
    throw failure;
  }
  pageListeners.set(`${event}#${eventId}`, dropPageListener);
  return () => unlistenEvent(event, eventId);
}

export async function unlistenEvent(event: string, eventId: number): Promise<void> {
  const key = `${event}#${eventId}`;
  pageListeners.get(key)?.();
  pageListeners.delete(key);
  await invokePlugin("plugin:event|unlisten", { event, eventId });
}

export function onDeepLinkOpened(handler: (urls: string[]) => void): Promise<Release> {
  return listenEvent("deep-link://new-url", (message) => handler(message.payload));
}

// Subscribes now and returns a synchronous disposer. A release function that arrives after the disposer
// ran is called at once, so a view that went away never keeps a subscription.
export function listenScoped<E extends EventName>(
  event: E,
  handler: (message: EventMessage<Events[E]>) => void,
  onFailure?: (failure: unknown) => void,
): () => void {
  let disposed = false;
  let release: Release | undefined;
  listenEvent(event, (message) => {
    if (!disposed) handler(message);
  }).then(
    (r) => {
      if (disposed) void r().catch(() => {});
      else release = r;
    },
    (failure) => onFailure?.(failure),
  );
  return () => {
    if (disposed) return;
    disposed = true;
    if (release) void release().catch(() => {});
  };
}

// A component's subscription for as long as it is mounted; the latest handler is always the one called.
export function useBackendEvent<E extends EventName>(
  event: E,
  handler: (message: EventMessage<Events[E]>) => void,
): void {
  const latest = useRef(handler);
  useEffect(() => {
    latest.current = handler;
  });
  useEffect(() => listenScoped(event, (message) => latest.current(message)), [event]);
}
