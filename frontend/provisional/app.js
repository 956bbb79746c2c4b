// The provisional interface: reads the settings through the bridge and shows them.
(() => {
  "use strict";
  const status = document.getElementById("status");
  const view = document.getElementById("config");

  function show(config) {
    view.textContent = JSON.stringify(config, null, 2);
    view.hidden = false;
    const wallets = Array.isArray(config.wallet_pubkeys) ? config.wallet_pubkeys.length : 0;
    status.textContent = "Settings loaded: " + wallets + (wallets === 1 ? " wallet." : " wallets.");
    document.title = "Quindarex";
  }

  function fail(text) {
    status.textContent = "The settings could not be loaded: " + text;
    status.classList.add("error");
    document.title = "Quindarex (error)";
  }

  if (!window.quindarex) {
    fail("no connection to the backend");
    return;
  }
  window.quindarex.invoke("get_config", {}).then(show, (e) => fail(String(e)));
  for (const name of ["menu-check-updates", "tray-navigate", "tray-pause-toggle"]) {
    window.quindarex.listen(name, ({ payload }) => {
      status.textContent = "Event " + name + (payload === null ? "" : ": " + JSON.stringify(payload));
    });
  }
})();
