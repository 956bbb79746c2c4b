// The page's way to the backend: window.quindarex.invoke(name, args) and window.quindarex.listen(event, callback).
(() => {
  "use strict";
  const handlers = window.webkit && window.webkit.messageHandlers;
  const channel = handlers && handlers.quindarex;
  if (!channel || window.top !== window) return;
  const post = channel.postMessage.bind(channel);
  const listeners = new Map();

  function invoke(name, args) {
    let text;
    try {
      text = JSON.stringify({ cmd: String(name), args: args === undefined ? {} : args });
    } catch (e) {
      return Promise.reject("Invalid request: " + e.message);
    }
    return post(text).then((replyText) => {
      const reply = JSON.parse(replyText);
      if (Object.prototype.hasOwnProperty.call(reply, "err")) throw reply.err;
      return reply.ok;
    });
  }

  function listen(event, callback) {
    const name = String(event);
    if (!listeners.has(name)) listeners.set(name, new Set());
    listeners.get(name).add(callback);
    return () => listeners.get(name).delete(callback);
  }

  function emit(event, payloadText) {
    const set = listeners.get(event);
    if (!set) return;
    const payload = JSON.parse(payloadText);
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
