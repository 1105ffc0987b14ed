// The shell's bridge in the top-level document, installed before the site's
// own scripts. It gives the page `isHusk`, `__HUSK_INTERNALS__` (labels,
// callback registration, `invoke`) and `window.ipc.postMessage`.
//
// The page never touches the native message handler itself: that lives in a
// separate script world (bridge_world.js). The two worlds talk through
// events on an element that belongs to no document, which the bridge's world
// hands over once, at the document's start, before any site script runs: the
// site never gets hold of it, and a document.open() that clears the
// document's listeners does not touch it. Events are dispatched at once;
// a MessagePort would cost a trip through another process each way.
// Frames run neither script, so a frame of another site inside the page
// cannot send commands in the page's name.
(function () {
  "use strict";
  if (window !== window.top) return;

  // Filled in by the shell for this web view: {"window": label, "webview": label}.
  const labels = /*@husk-labels@*/ { window: "", webview: "" };
  // The bridge's world refuses larger messages before they leave for the
  // program (bridge_world.js); an `invoke` says so here and saves the copy.
  const MAX_MESSAGE = 1024 * 1024;
  const ANNOUNCE = "__husk_bridge";
  const ASK = "__husk_bridge_ask";

  // Taken before any site script runs, so a page that replaces them later
  // does not change how the bridge talks.
  const stringify = JSON.stringify;
  const parse = JSON.parse;
  const defineProperty = Object.defineProperty;
  const freeze = Object.freeze;
  const isView = ArrayBuffer.isView;
  const fromCharCode = String.fromCharCode;
  const toBase64 = window.btoa.bind(window);
  const random = crypto.getRandomValues.bind(crypto);
  const ArrayBufferType = ArrayBuffer;
  const Uint8ArrayType = Uint8Array;
  const PromiseType = Promise;
  const MapType = Map;
  const mapGet = Map.prototype.get;
  const mapSet = Map.prototype.set;
  const mapDelete = Map.prototype.delete;
  const CustomEventType = CustomEvent;
  const detailOf = Object.getOwnPropertyDescriptor(CustomEvent.prototype, "detail").get;
  const relatedTargetOf = Object.getOwnPropertyDescriptor(MouseEvent.prototype, "relatedTarget").get;
  const addListener = EventTarget.prototype.addEventListener;
  const removeListener = EventTarget.prototype.removeEventListener;
  const dispatch = EventTarget.prototype.dispatchEvent;
  const stopImmediate = Event.prototype.stopImmediatePropagation;

  const callbacks = new MapType();
  let port = null;
  let queued = [];

  function newId() {
    const id = new Uint32Array(1);
    do random(id); while (id[0] === 0 || mapGet.call(callbacks, id[0]));
    return id[0];
  }

  function transformCallback(callback, once = false) {
    const id = newId();
    mapSet.call(callbacks, id, (value) => {
      if (once) mapDelete.call(callbacks, id);
      if (callback) return callback(value);
    });
    return id;
  }

  function unregisterCallback(id) {
    mapDelete.call(callbacks, id);
  }

  function runCallback(id, value) {
    const callback = mapGet.call(callbacks, id);
    if (callback) callback(value);
  }

  function send(text) {
    if (port) dispatch.call(port, new CustomEventType("request", { detail: text }));
    else queued.push(text);
  }

  function bytesOf(body) {
    if (body instanceof ArrayBufferType) return new Uint8ArrayType(body);
    return new Uint8ArrayType(body.buffer, body.byteOffset, body.byteLength);
  }

  function base64(bytes) {
    let binary = "";
    const chunk = 0x8000;
    for (let i = 0; i < bytes.length; i += chunk)
      binary += fromCharCode.apply(null, bytes.subarray(i, i + chunk));
    return toBase64(binary);
  }

  // The ids come first: the native side reads them even from a message it
  // refuses, so that the refusal still reaches this call.
  function encode(cmd, args, callback, error, options) {
    const message = { callback: callback, error: error, cmd: cmd };
    if (args instanceof ArrayBufferType || isView(args)) message.bytes = base64(bytesOf(args));
    else message.args = args;
    if (options !== undefined) message.options = options;
    return stringify(message);
  }

  function invoke(cmd, args = {}, options) {
    return new PromiseType((resolve, reject) => {
      const callback = transformCallback((value) => {
        unregisterCallback(error);
        resolve(value);
      }, true);
      const error = transformCallback((value) => {
        unregisterCallback(callback);
        reject(value);
      }, true);
      let text;
      try {
        text = encode(cmd, args, callback, error, options);
      } catch (e) {
        runCallback(error, "invalid IPC message: " + String(e));
        return;
      }
      if (text.length > MAX_MESSAGE) {
        runCallback(error, "invalid IPC message: larger than " + MAX_MESSAGE + " bytes");
        return;
      }
      send(text);
    });
  }

  function onReply(event) {
    let reply;
    try {
      reply = parse(detailOf.call(event));
    } catch (e) {
      return;
    }
    if (reply && typeof reply.id === "number") runCallback(reply.id, reply.value);
  }

  // The bridge's world announces its element with an event on the document
  // whose related target is that element, when it starts and again when
  // asked (whichever of the two scripts runs first).
  function onAnnounce(event) {
    const target = relatedTargetOf.call(event);
    if (port || !target) return;
    stopImmediate.call(event);
    removeListener.call(document, ANNOUNCE, onAnnounce, true);
    port = target;
    addListener.call(port, "reply", onReply);
    dispatch.call(port, new CustomEventType("bound"));
    const pending = queued;
    queued = null;
    for (const text of pending) send(text);
  }
  addListener.call(document, ANNOUNCE, onAnnounce, true);
  dispatch.call(document, new CustomEventType(ASK));

  const ipc = freeze({ postMessage: (text) => send(String(text)) });
  const internals = freeze({
    metadata: freeze({
      currentWindow: freeze({ label: labels.window }),
      currentWebview: freeze({ windowLabel: labels.window, label: labels.webview }),
    }),
    transformCallback: transformCallback,
    unregisterCallback: unregisterCallback,
    runCallback: runCallback,
    invoke: invoke,
    ipc: ipc,
  });

  // `isHusk` is read-only. The other two stay configurable: a site whose own
  // script declares a global of the same name (`let ipc`) would otherwise
  // fail to run at all. A page that replaces them only loses its own bridge.
  defineProperty(window, "isHusk", { value: true, writable: false, configurable: false });
  defineProperty(window, "__HUSK_INTERNALS__", { value: internals, writable: false, configurable: true });
  defineProperty(window, "ipc", { value: ipc, writable: true, configurable: true });
})();
