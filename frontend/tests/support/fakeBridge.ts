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
// The reply HOLD keeps the call waiting until the test answers it with release(), in any order it likes.
export const HOLD = "hold";

export interface FakeBridgeControl {
  calls: FakeBridgeCall[];
  emit(event: string, payloadJson?: string): void;
  listenerCount(event: string): number;
  setFixture(name: string, reply: string | string[]): void;
  // How many calls of the name wait for an answer.
  heldCount(name: string): number;
  // Answers the index-th waiting call of the name (the oldest is 0) with a reply text.
  release(name: string, reply: string, index?: number): void;
}

export function installFakeBridge(target: Window, fixtures: FakeFixtures): FakeBridgeControl {
  const replies: Record<string, string | string[]> = { ...fixtures };
  const served: Record<string, number> = {};
  const listeners = new Map<string, Set<(message: { event: string; payload: unknown }) => void>>();
  let parse: (text: string) => unknown = JSON.parse;
  let parserSet = false;
  let nextEventId = 1;
  const held: { name: string; answer: (reply: string) => void }[] = [];
  const control: FakeBridgeControl = {
    calls: [],
    heldCount(name) {
      return held.filter((h) => h.name === name).length;
    },
    release(name, reply, index = 0) {
      const waiting = held.filter((h) => h.name === name)[index];
      if (!waiting) throw new Error(`No call of ${name} waits at ${index}`);
      held.splice(held.indexOf(waiting), 1);
      waiting.answer(reply);
    },
    emit(event, payloadJson) {
      // The shell sends {"event", "payload", "targets"} and reads it with the page's parser.
      const text = `{"event":${JSON.stringify(event)},"payload":${payloadJson || "null"},"targets":[]}`;
      const message = parse(text) as { payload: unknown };
      for (const callback of Array.from(listeners.get(event) ?? []))
        callback({ event, payload: message.payload });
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
      // The shell's request text is {"cmd":<name>,"args":<args>}; the args text is kept exactly as sent.
      call(requestText: string): Promise<string> {
        const request = JSON.parse(requestText) as { cmd: string };
        const name = String(request.cmd);
        const head = `{"cmd":${JSON.stringify(name)},"args":`;
        const args = requestText.startsWith(head) ? requestText.slice(head.length, -1) : JSON.stringify({});
        control.calls.push({ name, args });
        const reply = answer(name);
        if (reply === "never") return new Promise<string>(() => {});
        if (reply === "hold") return new Promise<string>((answer) => held.push({ name, answer }));
        return Promise.resolve(reply);
      },
      listen(event: string, callback: (message: { event: string; payload: unknown }) => void): () => void {
        let set = listeners.get(event);
        if (!set) {
          set = new Set();
          listeners.set(event, set);
        }
        set.add(callback);
        return () => set.delete(callback);
      },
      setJsonParser(fn: (text: string) => unknown): boolean {
        if (parserSet || typeof fn !== "function") return false;
        parserSet = true;
        parse = fn;
        return true;
      },
    }),
  });
  Object.defineProperty(target, "__fakeBridge", { configurable: true, value: control });
  return control;
}
