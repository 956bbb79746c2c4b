// The page's way to the backend: window.quindarex.invoke(name, args) and window.quindarex.listen(event, callback).
// The same script runs in two worlds of the top frame only. In the bridge's own world, the one world that can see
// the message channel, it relays calls; in the page's world it gives the page its API. Frames never see the channel.
(() => {
  "use strict";
  if (window.top !== window) return;
  const CALL = "quindarex-call";
  const ANSWER = "quindarex-answer";
  const parse = JSON.parse;
  const stringify = JSON.stringify;
  const dispatch = EventTarget.prototype.dispatchEvent.bind(window);
  const listenOn = EventTarget.prototype.addEventListener.bind(window);
  const Custom = CustomEvent;
  const handlers = window.webkit && window.webkit.messageHandlers;
  const channel = handlers && handlers.quindarex;

  if (channel) {
    const post = channel.postMessage.bind(channel);
    const answer = (id, reply) => dispatch(new Custom(ANSWER, { detail: stringify({ id, reply }) }));
    listenOn(CALL, (e) => {
      let call;
      try {
        call = parse(e.detail);
      } catch (_) {
        return;
      }
      if (!call || typeof call !== "object") return;
      const id = call.id;
      Promise.resolve()
        .then(() => post(call.message))
        .then(
          (reply) => answer(id, String(reply)),
          (error) => answer(id, stringify({ err: "The backend did not answer: " + String(error) })),
        );
    });
    return;
  }

  const waiting = new Map();
  let next = 0;
  listenOn(ANSWER, (e) => {
    let message;
    try {
      message = parse(e.detail);
    } catch (_) {
      return;
    }
    const resolve = message && waiting.get(message.id);
    if (!resolve) return;
    waiting.delete(message.id);
    resolve(message.reply);
  });

  function send(message) {
    const id = ++next;
    return new Promise((resolve) => {
      waiting.set(id, resolve);
      dispatch(new Custom(CALL, { detail: stringify({ id, message }) }));
    });
  }

  function invoke(name, args) {
    let text;
    try {
      text = stringify({ cmd: String(name), args: args === undefined ? {} : args });
    } catch (e) {
      return Promise.reject("Invalid request: " + e.message);
    }
    return send(text).then((replyText) => {
      const reply = parse(replyText);
      if (Object.prototype.hasOwnProperty.call(reply, "err")) throw reply.err;
      return reply.ok;
    });
  }

  const listeners = new Map();

  function listen(event, callback) {
    const name = String(event);
    if (!listeners.has(name)) listeners.set(name, new Set());
    listeners.get(name).add(callback);
    return () => listeners.get(name).delete(callback);
  }

  function emit(event, payloadText) {
    const set = listeners.get(event);
    if (!set) return;
    const payload = parse(payloadText);
    for (const callback of Array.from(set)) {
      try {
        callback({ event, payload });
      } catch (e) {
        console.error(e);
      }
    }
  }

  Object.defineProperty(window, "quindarex", {
    value: Object.freeze({ invoke, listen, __emit: emit }),
    writable: false,
    configurable: false,
  });
})();
