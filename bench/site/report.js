// Tells the benchmark server when the page's load event fires, and four
// seconds later what the host program had put into the page by then.
// Beacons: nothing of the page waits for an answer, and nothing else runs.
// `where` tells the programs apart when several show pages of one server.
addEventListener('load', function () {
  var where = location.pathname + location.search;
  navigator.sendBeacon('/__loaded', JSON.stringify({ sinceNavigation: performance.now(), where: where }));
  setTimeout(function () {
    navigator.sendBeacon('/__settled', JSON.stringify({
      where: where,
      integration: !!window.__husk_inited,
      bridge: !!(window.__HUSK_INTERNALS__ && window.__HUSK_INTERNALS__.invoke),
    }));
  }, 4000);
});

// For the scrolling measure (`?scroll`): from the first scroll, for four
// seconds, the frames the page got (one animation frame requested per
// scroll event) in which it had moved since the last one.
if (location.search.indexOf('scroll') >= 0) {
  var counting = null;
  addEventListener('scroll', function () {
    if (!counting) {
      counting = { frames: 0, lastY: scrollY, from: scrollY, pending: false };
      setTimeout(function () {
        navigator.sendBeacon('/__frames', JSON.stringify({
          frames: counting.frames, moved: scrollY - counting.from,
        }));
      }, 4000);
    }
    if (counting.pending) return;
    counting.pending = true;
    requestAnimationFrame(function () {
      counting.pending = false;
      if (scrollY !== counting.lastY) counting.frames++;
      counting.lastY = scrollY;
    });
  });
}

// For the typing measure (`?type`): the search field takes the keyboard,
// without a blinking caret (its blinks would be pictures no key asked
// for); where it is on the page is reported, and how many characters
// arrived once the keys have stopped for two seconds.
if (location.search.indexOf('type') >= 0) {
  addEventListener('load', function () {
    var field = document.querySelector('input[name=q]');
    field.style.caretColor = 'transparent';
    // On screen before anything is typed, in every engine alike: not all
    // of them scroll a field that takes the focus into view, and one that
    // stays below the fold would be clicked beside and scrolled to by the
    // first key instead.
    field.scrollIntoView({block: 'center'});
    field.focus({preventScroll: true});
    var rect = field.getBoundingClientRect();
    navigator.sendBeacon('/__field', JSON.stringify({
      x: rect.left + rect.width / 2, y: rect.top + rect.height / 2,
      innerWidth: innerWidth, innerHeight: innerHeight,
    }));
    var quiet = null;
    field.addEventListener('input', function () {
      clearTimeout(quiet);
      quiet = setTimeout(function () {
        navigator.sendBeacon('/__typed', JSON.stringify({ length: field.value.length }));
      }, 2000);
    });
  });
}
