// Elements marked with data-husk-drag-region (any value but "false") move the
// window when pressed with the primary button, and maximize or restore it
// when double-clicked, as a title bar does.
(() => {
  const internals = window.__HUSK_INTERNALS__;
  if (!internals) return;
  const attribute = "data-husk-drag-region";
  document.addEventListener("mousedown", (event) => {
    const target = event.target;
    if (!target || typeof target.getAttribute !== "function") return;
    const value = target.getAttribute(attribute);
    if (value === null || value === "false" || event.button !== 0) return;
    // A press that moves the window must not also start a text selection.
    event.preventDefault();
    const command = event.detail === 2
      ? "plugin:window|internal_toggle_maximize"
      : "plugin:window|start_dragging";
    internals.invoke(command);
  });
})();
