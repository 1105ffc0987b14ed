// A compressed working day, driven by the page itself: a few seconds after
// each load it asks the soak's server what to do next (follow a link, send a
// form, go back or forward, reload, call the shell, answer a dialog, open a
// pop-up) and does it. Every load is reported with an id of its own, so the
// soak can tell that a page came back after its web process was killed.
(function () {
  'use strict';
  var loadId = Math.random().toString(36).slice(2);
  var PAUSE_MS = 3000;
  // An action that leaves the page where it is (a refused call, a dialog, a
  // step back with nothing behind) is followed by the next one after this.
  var STAY_MS = 6000;

  function report(event, extra) {
    var body = { event: event, load: loadId, path: location.pathname + location.search };
    for (var k in extra) body[k] = extra[k];
    navigator.sendBeacon('/__use', JSON.stringify(body));
  }

  function click(selector) {
    var el = document.querySelector(selector);
    if (el) el.click();
  }

  // Dialogs of the integration script: its overlay's buttons.
  function answerDialog(buttonClass) {
    setTimeout(function () { click('.__tm_overlay ' + buttonClass); }, 700);
  }

  var actions = {
    link: function () { click('a.next'); },
    // As analytics do: a beacon as the page is left, then the link.
    leave: function () {
      navigator.sendBeacon('/__use/left', JSON.stringify({ path: location.pathname }));
      click('a.next');
    },
    blank: function () { click('a.blank'); },
    form: function () { click('form.note button'); },
    back: function () { history.back(); },
    forward: function () { history.forward(); },
    reload: function () { location.reload(); },
    popup: function () { window.open('/use/a.html'); },
    bridge: function () {
      var shell = window.__HUSK_INTERNALS__;
      if (!shell) return;
      // Both are refused (an address outside the opener's scope, a window
      // command the site may not send): the page gets its error answers.
      shell.invoke('open_in_browser', { url: 'ftp://example.invalid/' }).catch(function () {});
      shell.invoke('plugin:window|title').catch(function () {});
    },
    alert: function () {
      alert('Saved.');
      answerDialog('.__tm_btn');
    },
    confirm: function () {
      confirm('Discard the draft?');
      answerDialog('.__tm_btn_cancel');
    },
  };

  // One chain of actions per page, also when the page comes back from the
  // back-forward cache with its timers.
  var timer = null;
  function schedule(ms) {
    clearTimeout(timer);
    timer = setTimeout(next, ms);
  }

  // The server counts the actions it hands out; the page reports only its
  // loads, seconds before it acts. A report sent as the page leaves would
  // still be in flight when the document goes, and the engine's network
  // process keeps part of every such request (a beacon or a keepalive fetch)
  // and does not give it back (docs/reliability.md): the soak would measure
  // its own reports. The `leave` action does exactly that, to measure it on
  // purpose.
  function next() {
    fetch('/__use/next', { cache: 'no-store' })
      .then(function (r) { return r.json(); })
      .then(function (step) {
        schedule(STAY_MS);
        (actions[step.action] || function () {})();
      })
      .catch(function () { schedule(STAY_MS); });
  }

  addEventListener('load', function () {
    report('loaded', {});
    schedule(PAUSE_MS);
  });
  addEventListener('pageshow', function (event) {
    if (!event.persisted) return;
    report('shown', {});
    schedule(PAUSE_MS);
  });
})();
