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
