// A stand-in for the desktop shell's bridge object, answering every call from fixtures. It must stay
// self-contained: the browser tests inject its source text into the page before the page loads.
export interface FakeBridgeCall {
  name: string;
  args: string;
}

// Command name -> reply text {"ok": ...} / {"err": "..."}, or a list of them answered in turn (the last repeats).
// The reply NEVER_ANSWER leaves the call waiting for good.
export type FakeFixtures = Record<string, string | string[]>;

export const NEVER_ANSWER = "never";

export interface FakeBridgeControl {
  calls: FakeBridgeCall[];
  emit(event: string, payloadJson?: string): void;
  listenerCount(event: string): number;
  setFixture(name: string, reply: string | string[]): void;
}

export function installFakeBridge(target: Window, fixtures: FakeFixtures): FakeBridgeControl {
  const replies: Record<string, string | string[]> = { ...fixtures };
  const served: Record<string, number> = {};
  const listeners = new Map<string, Set<(payloadJson: string | undefined) => void>>();
  let nextEventId = 1;
  const control: FakeBridgeControl = {
    calls: [],
    emit(event, payloadJson) {
      for (const callback of Array.from(listeners.get(event) ?? [])) callback(payloadJson);
    },
    listenerCount(event) {
      return listeners.get(event)?.size ?? 0;
    },
    setFixture(name, reply) {
      replies[name] = reply;
      served[name] = 0;
    },
  };
  function answer(name: string): string {
    if (name === "plugin:event|listen" && !(name in replies)) return `{"ok":${nextEventId++}}`;
    const reply = replies[name];
    if (reply === undefined) return JSON.stringify({ err: `Command ${name} not found` });
    if (typeof reply === "string") return reply;
    const index = Math.min(served[name] ?? 0, reply.length - 1);
    served[name] = (served[name] ?? 0) + 1;
    return reply[index] ?? `{"ok":null}`;
  }
  Object.defineProperty(target, "quindarex", {
    configurable: true,
    value: Object.freeze({
      invokeText(name: string, argsJson: string): Promise<string> {
        control.calls.push({ name, args: argsJson });
        const reply = answer(name);
        return reply === "never" ? new Promise<string>(() => {}) : Promise.resolve(reply);
      },
      listenText(event: string, callback: (payloadJson: string | undefined) => void): () => void {
        let set = listeners.get(event);
        if (!set) {
          set = new Set();
          listeners.set(event, set);
        }
        set.add(callback);
        return () => set.delete(callback);
      },
    }),
  });
  Object.defineProperty(target, "__fakeBridge", { configurable: true, value: control });
  return control;
}
