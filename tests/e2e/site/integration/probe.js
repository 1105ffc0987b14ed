// Watches the integration script arrive in this document. The test inlines
// this file as the page's first script, so it runs before any evaluation of
// the program can reach the document.
//
// - Every evaluation reads the install guard once: a getter on the guard
//   counts evaluations and times them, and a setter records installations.
// - console.log, document.addEventListener, window.open and the forms'
//   submit are wrapped before installation, so what the script saves and
//   registers can be seen.
// - Page state goes to the fixture site through /__report.
(function () {
  var query = new URLSearchParams(location.search);
  var reads = [];
  var installs = [];
  var waiters = [];
  var guard;
  var logs = [];
  var errors = [];
  var clickCaptures = 0;
  var openCalls = [];
  var submitCalls = [];
  var sentinel = { returnedBy: 'saved open' };

  function settle() {
    waiters = waiters.filter(function (w) {
      if (!w.ready()) return true;
      // Resolved after the evaluation that triggered it has finished.
      Promise.resolve().then(w.resolve);
      return false;
    });
  }

  function when(ready) {
    return new Promise(function (resolve) {
      waiters.push({ ready: ready, resolve: resolve });
      settle();
    });
  }

  // An evaluation that reached the document before this script left a plain
  // guard: the first document of a run gets the program's held evaluation
  // at its commit, which can come before the page's first script.
  var earlier = Object.getOwnPropertyDescriptor(window, '__husk_inited');
  var installedBeforePage = !!(earlier && earlier.value);
  if (earlier) guard = earlier.value;

  Object.defineProperty(window, '__husk_inited', {
    configurable: true,
    get: function () {
      reads.push(performance.now());
      settle();
      return guard;
    },
    set: function (value) {
      guard = value;
      installs.push({ at: performance.now(), wall: Date.now() });
      settle();
    }
  });

  var log = console.log;
  console.log = function () {
    logs.push(Array.prototype.slice.call(arguments));
    return log.apply(console, arguments);
  };

  var addListener = document.addEventListener;
  document.addEventListener = function (type, listener, options) {
    var capture = options === true || !!(options && options.capture);
    if (type === 'click' && capture) clickCaptures++;
    return addListener.apply(this, arguments);
  };

  addEventListener('error', function (event) { errors.push(String(event.message)); });

  var originals = {
    alert: window.alert, confirm: window.confirm, prompt: window.prompt,
    print: window.print
  };

  // The saved open function the script will find: records its arguments,
  // and answers a sentinel unless a case wants it to throw.
  window.open = function (url, target, features) {
    // JSON has no undefined: an argument left out is recorded as null.
    openCalls.push({ url: String(url), target: target === undefined ? null : target,
                     features: features === undefined ? null : features,
                     count: arguments.length, self: this === window });
    if (query.get('open') === 'throws') throw new Error('saved open failed');
    return sentinel;
  };
  var spyOpen = window.open;

  var realSubmit = HTMLFormElement.prototype.submit;
  HTMLFormElement.prototype.submit = function () {
    submitCalls.push({ target: this.getAttribute('target') });
    return realSubmit.call(this);
  };
  var spySubmit = HTMLFormElement.prototype.submit;

  // Navigation away from this document, seen by the site even if the page
  // has no time left for anything else.
  addEventListener('pagehide', function () {
    navigator.sendBeacon('/__report', JSON.stringify({ event: 'pagehide', page: location.pathname }));
  });

  function describe(value) {
    return { type: typeof value, text: String(value), isNull: value === null };
  }

  window.probe = {
    query: query,
    start: performance.now(),
    installedBeforePage: installedBeforePage,
    reads: reads,
    installs: installs,
    logs: logs,
    errors: errors,
    originals: originals,
    openCalls: openCalls,
    submitCalls: submitCalls,
    sentinel: sentinel,
    spyOpen: spyOpen,
    spySubmit: spySubmit,
    describe: describe,
    clickCaptures: function () { return clickCaptures; },
    // A guard the page already had before any evaluation.
    preset: function (value) { guard = value; },
    whenInstalled: function () { return when(function () { return installs.length > 0; }); },
    whenReads: function (count) { return when(function () { return reads.length >= count; }); },
    // Resolves after `count` more evaluations: time for anything a faulty
    // step would set off (a navigation, a late style sheet) to show.
    afterPasses: function (count) {
      var target = reads.length + count;
      return when(function () { return reads.length >= target; });
    },
    // Resolves once `predicate` holds, checked on every change of the DOM.
    until: function (predicate) {
      return new Promise(function (resolve) {
        if (predicate()) return resolve();
        var observer = new MutationObserver(function () {
          if (!predicate()) return;
          observer.disconnect();
          resolve();
        });
        observer.observe(document, { subtree: true, childList: true, attributes: true });
      });
    },
    activations: function () {
      return logs.filter(function (args) { return args[0] === '[Husk] 拦截脚本已激活'; }).length;
    },
    // For reports made just before the page may go away.
    beacon: function (data) {
      data.page = location.pathname;
      data.query = location.search;
      navigator.sendBeacon('/__report', JSON.stringify(data));
    },
    report: function (data) {
      data.page = location.pathname;
      data.query = location.search;
      return fetch('/__report', { method: 'POST', body: JSON.stringify(data) });
    },
    // Reports `data` at once with stayed false, in case the page goes away,
    // and again with stayed true if it is still here two passes later.
    reportWhetherStayed: function (data) {
      data.stayed = false;
      window.probe.beacon(data);
      return window.probe.afterPasses(2).then(function () {
        data.stayed = true;
        return window.probe.report(data);
      });
    }
  };
  window.probe.snapshot = Object.getOwnPropertyNames(window);
})();
