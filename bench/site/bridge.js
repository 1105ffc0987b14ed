// Times sequential calls of a command through the shell's internal bridge.
// The command is one no handler takes, so the native side answers at once
// (with an error): what is timed is the round trip itself.
(function () {
  var COMMAND = 'bench_round_trip';
  var WARM_UP = 50;
  var CALLS = 1000;

  function send(body) {
    fetch('/__bridge', { method: 'POST', body: JSON.stringify(body) });
  }

  function sleep(ms) {
    return new Promise(function (resolve) { setTimeout(resolve, ms); });
  }

  // The smallest step of performance.now() in this engine: per-call times
  // below it cannot be told apart.
  function clockStep() {
    var smallest = Infinity;
    for (var i = 0; i < 20; i++) {
      var a = performance.now(), b = a;
      while (b === a) b = performance.now();
      smallest = Math.min(smallest, b - a);
    }
    return smallest;
  }

  // Resolves with the answer's text, whether the call succeeded or failed.
  // A call that never settles stalls the page; the benchmark's deadline
  // reports that (a timer per call would itself disturb the timings).
  function call(invoke) {
    return invoke(COMMAND, {}).then(
      function (value) { return 'answer: ' + JSON.stringify(value); },
      function (error) { return 'error: ' + String(error); });
  }

  async function waitForBridge() {
    var started = performance.now();
    while (!(window.__HUSK_INTERNALS__ && typeof window.__HUSK_INTERNALS__.invoke === 'function')) {
      if (performance.now() - started > 5000) return null;
      await sleep(50);
    }
    return window.__HUSK_INTERNALS__.invoke.bind(window.__HUSK_INTERNALS__);
  }

  async function measure() {
    var invoke = await waitForBridge();
    if (!invoke) return { error: 'the page has no bridge' };
    var answer = '';
    for (var i = 0; i < WARM_UP; i++) answer = await call(invoke);
    var samples = [];
    var first = performance.now();
    for (var j = 0; j < CALLS; j++) {
      var t0 = performance.now();
      await call(invoke);
      samples.push(performance.now() - t0);
    }
    var total = performance.now() - first;
    return { answer: answer, samples: samples, total_ms: total, clock_step_ms: clockStep(),
             isolated: !!self.crossOriginIsolated };
  }

  addEventListener('load', function () {
    measure().then(send, function (e) { send({ error: String(e) }); });
  });
})();
