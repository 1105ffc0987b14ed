// The bridge's own side of the channel, run in the shell's script world at
// the start of every top-level document. Only this world can reach the
// native message handler. It hands the page's bridge (bridge.js) a
// MessagePort, forwards what arrives on it together with the address of this
// document, and passes the native answers back.
//
// The address is read here, where the site's scripts cannot change what
// `location` says, so the native side learns which document really sent a
// message even while a navigation to another one is under way.
(function () {
  "use strict";
  if (window !== window.top) return;
  const handler = window.webkit && window.webkit.messageHandlers && window.webkit.messageHandlers.husk;
  if (!handler) return;

  const channel = new MessageChannel();
  const port = channel.port1;
  port.onmessage = (event) => {
    const text = event.data;
    if (typeof text !== "string") return;
    handler.postMessage({ url: location.href, message: text }).then(
      (reply) => {
        if (typeof reply === "string") port.postMessage(reply);
      },
      () => {});
  };
  window.postMessage("__husk_bridge_port__", "*", [channel.port2]);
})();
