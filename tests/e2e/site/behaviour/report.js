// Fixture helper: a page tells the test what it observed. Every report names
// the page and a random id of the document, so a test can tell whether the
// page it acted on is still the one shown.
window.docId = Math.random().toString(36).slice(2);
// Whether the page-integration script is installed here: it replaces alert.
window.integrated = () => !String(window.alert).includes("[native code]");
window.report = (kind, data = {}) => fetch("/__report", {
  method: "POST",
  body: JSON.stringify({ kind, doc: window.docId, page: location.pathname + location.search,
                         integrated: window.integrated(), ...data }),
  keepalive: true,
});
addEventListener("pageshow", () => report("shown"));
// A key press proves the document is still the one shown (a sync point that
// waits for an event, not for time).
addEventListener("keydown", (e) => { if (e.key === "a") report("alive"); });
// Requests refused by the shell surface here when the page did not catch them.
addEventListener("unhandledrejection", (e) => report("rejected", { reason: String(e.reason) }));
