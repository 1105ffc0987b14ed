// The system opener's link script: a link meant for a new window (target
// "_blank", or clicked with Ctrl or Shift held) opens with the system's
// default application instead, since this shell opens no second window.
// It listens last (window, bubble phase), so any page handler that already
// took the click, and any cancelled click, is left alone.
(() => {
  const internals = window.__HUSK_INTERNALS__;
  if (!internals) return;
  const schemes = ["http:", "https:", "mailto:", "tel:"];

  function firstLink(event) {
    return event.composedPath().find(
      (node) => typeof node.nodeName === "string" && node.nodeName.toUpperCase() === "A");
  }

  // An HTML link resolves its own address; an SVG link keeps it as text.
  function resolvedAddress(link) {
    if (typeof link.href === "string") return link.href;
    const text = link.href && link.href.baseVal;
    if (!text) return "";
    try {
      return new URL(text, document.baseURI).href;
    } catch (_) {
      return "";
    }
  }

  function linkTarget(link) {
    const target = link.target;
    return typeof target === "string" ? target : target && target.baseVal;
  }

  window.addEventListener("click", (event) => {
    if (event.defaultPrevented || event.button !== 0 || event.metaKey || event.altKey) return;
    const link = firstLink(event);
    if (!link) return;
    const address = resolvedAddress(link);
    if (!address) return;
    if (!(linkTarget(link) === "_blank" || event.ctrlKey || event.shiftKey)) return;
    let url;
    try {
      url = new URL(address);
    } catch (_) {
      return;
    }
    if (!schemes.includes(url.protocol)) return;
    event.preventDefault();
    internals.invoke("plugin:opener|open_url", { url: url.href });
  });
})();
