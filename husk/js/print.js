// window.print asks the shell to print the page. The shell decides whether
// the page may; the answer (a refusal for the service's pages) is the
// returned promise's, for a page that wants to know.
(() => {
  const internals = window.__HUSK_INTERNALS__;
  if (!internals) return;
  window.print = function print() {
    return internals.invoke("plugin:webview|print");
  };
})();
