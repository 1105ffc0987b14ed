// window.print asks the shell to print the page. The shell decides whether
// the page may; a refusal is the page's answer and needs no console noise.
(() => {
  const internals = window.__HUSK_INTERNALS__;
  if (!internals) return;
  window.print = function print() {
    internals.invoke("plugin:webview|print").catch(() => {});
  };
})();
