// Body of a function called by the shell for a press or release of the back
// (button 3) or forward (button 4) mouse button. Its arguments come from the
// native event: type, button, buttons, detail, x, y, screenX, screenY,
// ctrlKey, metaKey, shiftKey, altKey (as 0 or 1). The page sees the press as an ordinary
// mouse event on the element under the pointer and may cancel the release to
// keep the history step from happening. x, y, pageX, pageY, layerX and layerY
// follow from clientX and clientY by the event's own definition.
const target = document.elementFromPoint(x, y) || document.documentElement;
if (!target) return;
const event = new MouseEvent(type, {
  bubbles: true, cancelable: true, composed: true, view: window,
  button, buttons, detail, clientX: x, clientY: y, screenX, screenY,
  ctrlKey: !!ctrlKey, metaKey: !!metaKey, shiftKey: !!shiftKey, altKey: !!altKey,
});
const proceed = target.dispatchEvent(event);
if (type === "mouseup" && proceed) {
  if (button === 3) window.history.back();
  else if (button === 4) window.history.forward();
}
