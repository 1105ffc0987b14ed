// The bridge's own side of the channel, run in the shell's script world at
// the start of every top-level document. Only this world can reach the
// native message handler. It hands the page's bridge (bridge.js) an element
// that belongs to no document, forwards each "request" event dispatched on
// it together with the address of this document, and dispatches the native
// answer back on it as a "reply" event.
//
// The address is read here, where the site's scripts cannot change what
// `location` says, so the native side learns which document really sent a
// message even while a navigation to another one is under way.
(function () {
  "use strict";
  if (window !== window.top) return;
  const handler = window.webkit && window.webkit.messageHandlers && window.webkit.messageHandlers.husk;
  if (!handler) return;

  const port = document.createElement("husk-bridge");
  port.addEventListener("request", (event) => {
    const text = event.detail;
    if (typeof text !== "string") return;
    handler.postMessage({ url: location.href, message: text }).then(
      (reply) => {
        if (typeof reply === "string") port.dispatchEvent(new CustomEvent("reply", { detail: reply }));
      },
      () => {});
  });

  // Announced until the page's bridge has taken it; then nobody can ask again.
  const announce = () =>
    document.dispatchEvent(new MouseEvent("__husk_bridge", { relatedTarget: port }));
  document.addEventListener("__husk_bridge_ask", announce, true);
  port.addEventListener("bound", () => document.removeEventListener("__husk_bridge_ask", announce, true),
                        { once: true });
  announce();
})();
