// The page's way to the backend. The same script runs in two worlds of the top frame only:
// - in the bridge's own world, the one world that sees the native message channel, it is the relay;
// - in the page's world it gives the page its API, `window.quindarex`.
// The two halves meet once, at document start, before any script of the page runs: the page half hands the relay
// one end of a private MessageChannel. From then on calls, answers and events travel only over that channel, so no
// frame and no later script can post to the relay or read what it answers. The page API refuses to work while the
// top document holds a child frame of its own origin, since such a frame can reach `parent.quindarex`.
//
// Page API (all texts are JSON):
//   invoke(name, args)          -> promise of the result; rejected with the backend's error text
//   call(requestText)           -> promise of the reply text {"ok": value} or {"err": text}, untouched, for callers
//                                  that read integers above 2^53 exactly; requestText is {"cmd": name, "args": {...}}
//   transformCallback(fn)       -> callback id for "plugin:event|listen" {event, target, handler: id}
//   unregisterCallback(id)
//   listen(event, fn)           -> release function; fn gets {event, payload} for every emitted event of that name
//   setJsonParser(fn)           -> once: the parser of answers and event payloads (JSON.parse until set)
// Event messages from the backend: {"event": name, "payload": value, "targets": [[eventId, callbackId], ...]};
// each target's callback gets {event, id: eventId, payload}.
(() => {
  "use strict";
  if (window.top !== window) return;
  const OFFER = "quindarex-bridge-offer";
  const READY = "quindarex-bridge-ready";
  const stringify = JSON.stringify;
  const dispatch = EventTarget.prototype.dispatchEvent.bind(window);
  const listenOn = EventTarget.prototype.addEventListener.bind(window);
  const unlistenOn = EventTarget.prototype.removeEventListener.bind(window);
  const handlers = window.webkit && window.webkit.messageHandlers;
  const channel = handlers && handlers.quindarex;

  if (channel) {
    const post = channel.postMessage.bind(channel);
    let port = null;
    const take = (e) => {
      if (port || !e.ports || e.ports.length !== 1) return;
      port = e.ports[0];
      unlistenOn(OFFER, take, true);
      port.onmessage = (m) => {
        const call = m.data;
        if (!call || typeof call !== "object" || typeof call.message !== "string") return;
        const id = call.id;
        Promise.resolve()
          .then(() => post(call.message))
          .then(
            (reply) => port.postMessage({ id, reply: String(reply) }),
            (error) => port.postMessage({ id, reply: stringify({ err: "The backend did not answer: " + String(error) }) }),
          );
      };
      port.postMessage({ hello: true });
    };
    listenOn(OFFER, take, true);
    dispatch(new Event(READY));
    // The backend delivers events by evaluating this in the bridge's world, which the page cannot enter.
    Object.defineProperty(window, "__quindarexDeliver", {
      value: (text) => {
        if (port) port.postMessage({ event: String(text) });
      },
    });
    return;
  }

  const pipe = new MessageChannel();
  const port = pipe.port1;
  let connected = false;
  const offer = () => {
    if (!connected) dispatch(new MessageEvent(OFFER, { ports: [pipe.port2] }));
  };
  const onReady = () => {
    if (connected) {
      unlistenOn(READY, onReady, true);
      return;
    }
    offer();
  };
  listenOn(READY, onReady, true);

  let parse = JSON.parse;
  let parserSet = false;
  const waiting = new Map();
  const callbacks = new Map();
  const listeners = new Map();
  let nextCall = 0;
  let nextCallback = 0;

  // A same-origin child frame at any depth could call into this API through `top`.
  function framesOfOurOrigin(win, depth) {
    if (depth > 8) return true;
    for (let i = 0; i < win.frames.length; i++) {
      const child = win.frames[i];
      try {
        void child.document;
        return true;
      } catch (_) {
        // Another origin: it cannot reach us, but a frame inside it might be ours again.
      }
      if (framesOfOurOrigin(child, depth + 1)) return true;
    }
    return false;
  }
  const refused = () => framesOfOurOrigin(window, 0);
  const REFUSAL = "The bridge serves only the application's own page";

  function deliver(text) {
    if (refused()) return;
    let message;
    try {
      message = parse(text);
    } catch (_) {
      return;
    }
    if (!message || typeof message.event !== "string") return;
    const payload = message.payload === undefined ? null : message.payload;
    for (const target of Array.isArray(message.targets) ? message.targets : []) {
      const fn = callbacks.get(target[1]);
      if (!fn) continue;
      try {
        fn({ event: message.event, id: target[0], payload });
      } catch (e) {
        console.error(e);
      }
    }
    const set = listeners.get(message.event);
    if (!set) return;
    for (const fn of Array.from(set)) {
      try {
        fn({ event: message.event, payload });
      } catch (e) {
        console.error(e);
      }
    }
  }

  port.onmessage = (m) => {
    const data = m.data;
    if (!data || typeof data !== "object") return;
    if (data.hello) {
      connected = true;
      return;
    }
    if (typeof data.event === "string") {
      deliver(data.event);
      return;
    }
    const resolve = waiting.get(data.id);
    if (!resolve) return;
    waiting.delete(data.id);
    resolve(String(data.reply));
  };
  offer();

  function call(requestText) {
    if (refused()) return Promise.resolve(stringify({ err: REFUSAL }));
    const id = ++nextCall;
    return new Promise((resolve) => {
      waiting.set(id, resolve);
      port.postMessage({ id, message: String(requestText) });
    });
  }

  function invoke(name, args) {
    let text;
    try {
      text = stringify({ cmd: String(name), args: args === undefined ? {} : args });
    } catch (e) {
      return Promise.reject("Invalid request: " + e.message);
    }
    return call(text).then((replyText) => {
      const reply = parse(replyText);
      if (Object.prototype.hasOwnProperty.call(reply, "err")) throw reply.err;
      return reply.ok;
    });
  }

  function transformCallback(fn) {
    if (refused() || typeof fn !== "function") return -1;
    const id = ++nextCallback;
    callbacks.set(id, fn);
    return id;
  }

  function unregisterCallback(id) {
    callbacks.delete(id);
  }

  function listen(event, fn) {
    if (refused()) return () => {};
    const name = String(event);
    if (!listeners.has(name)) listeners.set(name, new Set());
    listeners.get(name).add(fn);
    return () => listeners.get(name).delete(fn);
  }

  function setJsonParser(fn) {
    if (parserSet || refused() || typeof fn !== "function") return false;
    parserSet = true;
    parse = fn;
    return true;
  }

  Object.defineProperty(window, "quindarex", {
    value: Object.freeze({ invoke, call, transformCallback, unregisterCallback, listen, setJsonParser }),
    writable: false,
    configurable: false,
  });
})();
