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
//
// The size limit is enforced here too, before anything is posted: a message
// crosses to the program's process as a whole and is copied there, so one of
// hundreds of megabytes would cost the program that much memory before the
// native side could refuse it. Measuring it here costs only the page's own
// process. The refusal is the one the native side gives.
(function () {
  "use strict";
  if (window !== window.top) return;
  const handler = window.webkit && window.webkit.messageHandlers && window.webkit.messageHandlers.husk;
  if (!handler) return;

  // The native side's limit in UTF-8 bytes (kMaxMessageBytes, husk/core/ipc_message.hpp).
  const MAX_MESSAGE = 1024 * 1024;
  const TOO_LARGE = "invalid IPC message: larger than " + MAX_MESSAGE + " bytes";
  // How the page's bridge starts a message: {"callback":N,"error":M,...
  const IDS = /^\{"callback":(0|[1-9][0-9]{0,9}),"error":(0|[1-9][0-9]{0,9})/;
  const MAX_ID = 4294967295;

  const port = document.createElement("husk-bridge");

  // How many bytes of messages may be on their way to the program, or being
  // read there, at once. The rest wait here, in the page's own process: a
  // page that sends faster than the program reads would otherwise pile its
  // messages up in the program's memory.
  const IN_FLIGHT_BYTES = 2 * MAX_MESSAGE;
  let inFlight = 0;
  const waiting = [];

  // The length the text will have in UTF-8, counting no further than just
  // past the limit. A text is never shorter in UTF-8 than in UTF-16 code
  // units, so a longer one is over it without a look; a lone surrogate
  // becomes U+FFFD.
  function utf8Length(text) {
    if (text.length > MAX_MESSAGE) return text.length;
    let bytes = 0;
    for (let i = 0; i < text.length && bytes <= MAX_MESSAGE; i++) {
      const unit = text.charCodeAt(i);
      if (unit < 0x80) bytes += 1;
      else if (unit < 0x800) bytes += 2;
      else if (unit >= 0xd800 && unit < 0xdc00 && i + 1 < text.length &&
               (text.charCodeAt(i + 1) & 0xfc00) === 0xdc00) {
        bytes += 4;
        i++;
      } else bytes += 3;
    }
    return bytes;
  }

  function reply(text) {
    port.dispatchEvent(new CustomEvent("reply", { detail: text }));
  }

  // Answered to the call's error callback, read from the head of the text
  // alone, as the native side does; a message that names none is dropped.
  function refuseTooLarge(text) {
    const ids = IDS.exec(text.slice(0, 64));
    if (!ids || Number(ids[1]) > MAX_ID || Number(ids[2]) > MAX_ID) return;
    reply(JSON.stringify({ id: Number(ids[2]), ok: false, value: TOO_LARGE }));
  }

  // The address is read as the message leaves, not as it waits: it names
  // the document that sent it either way, as the document is this one.
  function post(text, bytes) {
    inFlight += bytes;
    const settled = () => {
      inFlight -= bytes;
      while (waiting.length && inFlight + waiting[0].bytes <= IN_FLIGHT_BYTES) {
        const next = waiting.shift();
        post(next.text, next.bytes);
      }
    };
    handler.postMessage({ url: location.href, message: text }).then(
      (answer) => {
        settled();
        if (typeof answer === "string") reply(answer);
      },
      settled);
  }

  port.addEventListener("request", (event) => {
    const text = event.detail;
    if (typeof text !== "string") return;
    const bytes = utf8Length(text);
    // An address is not the page's message, but it travels with it: a page
    // can make its own as long as it likes.
    if (bytes > MAX_MESSAGE || location.href.length > MAX_MESSAGE) {
      refuseTooLarge(text);
      return;
    }
    if (waiting.length || inFlight + bytes > IN_FLIGHT_BYTES) waiting.push({ text: text, bytes: bytes });
    else post(text, bytes);
  });

  // Announced until the page's bridge has taken it; then nobody can ask again.
  const announce = () =>
    document.dispatchEvent(new MouseEvent("__husk_bridge", { relatedTarget: port }));
  document.addEventListener("__husk_bridge_ask", announce, true);
  port.addEventListener("bound", () => document.removeEventListener("__husk_bridge_ask", announce, true),
                        { once: true });
  announce();
})();
