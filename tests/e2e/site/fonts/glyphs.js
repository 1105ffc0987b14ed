// Draws each character of an element's text as the element shows it (its
// computed font, in its language) on a canvas, and compares the drawings.
// A character that no font has a glyph for is drawn as the engine's box for
// a missing glyph, the same box whatever the character: a text in boxes
// shows as characters drawn alike, and alike to an unassigned code point.
var glyphs = (function () {
  // Unassigned code points: no font has a glyph for them.
  var MISSING = ['\u0378', '\u0379'];

  function fontOf(el) {
    var style = getComputedStyle(el);
    return [style.fontStyle, style.fontWeight, style.fontSize, style.fontFamily].join(' ');
  }

  // The distinct characters of `text`, white space left out.
  function characters(text) {
    var seen = [];
    Array.from(text).forEach(function (ch) {
      if (!/\s/.test(ch) && seen.indexOf(ch) < 0) seen.push(ch);
    });
    return seen;
  }

  function check(el) {
    var text = el.textContent;
    var size = parseFloat(getComputedStyle(el).fontSize);
    var canvas = document.createElement('canvas');
    canvas.width = canvas.height = Math.ceil(size * 3);
    canvas.style.cssText = 'position:fixed;left:0;top:0;visibility:hidden';
    // Inside the element, so that the canvas has the element's language,
    // which the engine's choice of a fallback font depends on.
    el.appendChild(canvas);
    var ctx = canvas.getContext('2d');
    ctx.font = fontOf(el);
    ctx.textBaseline = 'top';

    function draw(ch) {
      ctx.clearRect(0, 0, canvas.width, canvas.height);
      ctx.fillText(ch, size, size);
      var pixels = ctx.getImageData(0, 0, canvas.width, canvas.height).data;
      var alpha = [];
      var ink = 0;
      for (var i = 3; i < pixels.length; i += 4) {
        alpha.push(pixels[i]);
        if (pixels[i]) ink++;
      }
      return { key: alpha.join(','), ink: ink };
    }

    var missing = MISSING.map(draw);
    var chars = characters(text);
    var drawn = chars.map(draw);
    var out = {
      id: el.id || el.className,
      text: text,
      font: ctx.font,
      characters: chars.join(''),
      // Both references drawn alike: the engine's drawing of "no glyph".
      missingAlike: missing[0].key === missing[1].key,
      boxes: chars.filter(function (ch, i) { return drawn[i].key === missing[0].key; }),
      blank: chars.filter(function (ch, i) { return drawn[i].ink === 0; }),
      alike: []
    };
    for (var i = 0; i < chars.length; i++) {
      for (var j = i + 1; j < chars.length; j++) {
        if (drawn[i].key === drawn[j].key) out.alike.push(chars[i] + chars[j]);
      }
    }
    el.removeChild(canvas);
    return out;
  }

  function report(what, elements) {
    return document.fonts.ready.then(function () {
      return fetch('/__report', { method: 'POST', body: JSON.stringify({
        kind: 'glyphs', what: what, elements: elements.map(check) }) });
    });
  }

  return { report: report };
})();
