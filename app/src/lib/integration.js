(function () {
  // Evaluated once a second in whatever document the window shows: the guard
  // makes every evaluation after the first in a document a no-op. It comes
  // first, and everything else sits in a nested function, so that a guarded
  // evaluation compiles only these lines: the engine merely skims the body of
  // a function that is never called.
  // The text stays ASCII (other characters as \u escapes): a text with any
  // character beyond Latin-1 is held and sent to the page as two bytes a
  // character, which costs every one of these evaluations.
  if (window.__husk_inited) return;
  install();

  function install() {
    window.__husk_inited = true;

    var PARENT_DOMAIN = '@ZELT_PARENT_DOMAIN@';
    var OK_TEXT = '\u786e\u5b9a'; // "OK"
    var CANCEL_TEXT = '\u53d6\u6d88'; // "Cancel"
    var CLOSE_DELAY_MS = 150;

    var css =
      '.__tm_overlay{position:fixed;top:0;left:0;width:100%;height:100%;' +
      'background:rgba(0,0,0,.35);z-index:999999;display:flex;align-items:center;' +
      'justify-content:center;opacity:0;transition:opacity .15s}' +
      '.__tm_overlay.__tm_show{opacity:1}' +
      '.__tm_box{background:#fff;border-radius:10px;padding:20px 24px;min-width:220px;' +
      'max-width:360px;max-height:60vh;box-shadow:0 4px 24px rgba(0,0,0,.15);' +
      'font-family:-apple-system,sans-serif;transform:scale(.92);transition:transform .15s;' +
      'overflow:auto}' +
      '.__tm_overlay.__tm_show .__tm_box{transform:scale(1)}' +
      '.__tm_msg{font-size:14px;color:#333;line-height:1.5;margin-bottom:16px;' +
      'word-break:break-all}' +
      '.__tm_btns{text-align:right}' +
      '.__tm_btn{border:none;border-radius:6px;padding:7px 22px;font-size:13px;cursor:pointer;' +
      'background:#1677ff;color:#fff}' +
      '.__tm_btn:hover{background:#4096ff}' +
      '.__tm_btn_cancel{background:#999;margin-right:8px}' +
      '.__tm_btn_cancel:hover{background:#bbb}';

    var style = document.createElement('style');
    style.textContent = css;
    // A document without a head keeps its dialogs unstyled; the sheet is not
    // added later, since this script never runs again in the same document.
    if (document.head) document.head.appendChild(style);

    function div(className) {
      var el = document.createElement('div');
      el.className = className;
      return el;
    }

    function button(className, text, action) {
      var el = document.createElement('button');
      el.className = className;
      el.textContent = text;
      el.onclick = action;
      return el;
    }

    // Non-blocking dialog: the caller has already returned when the user
    // answers. Each call builds its own elements, so dialogs stack and close
    // independently.
    function showDialog(message, withCancel, onOk) {
      var overlay = div('__tm_overlay');
      var box = div('__tm_box');
      var text = div('__tm_msg');
      var row = div('__tm_btns');
      // Set as text, never as markup: the message comes from the page.
      text.textContent = message ? message : '';

      function close() {
        overlay.classList.remove('__tm_show');
        setTimeout(function () {
          if (overlay.parentNode) overlay.parentNode.removeChild(overlay);
        }, CLOSE_DELAY_MS);
      }

      if (withCancel) row.appendChild(button('__tm_btn __tm_btn_cancel', CANCEL_TEXT, close));
      row.appendChild(button('__tm_btn', OK_TEXT, function () {
        close();
        if (onOk) onOk();
      }));
      box.appendChild(text);
      box.appendChild(row);
      overlay.appendChild(box);
      document.body.appendChild(overlay);
      // Showing on the next frame lets the fade-in transition start from the
      // transparent state.
      requestAnimationFrame(function () {
        overlay.classList.add('__tm_show');
      });
    }

    window.alert = function (message) {
      console.log('[Husk] alert:', message);
      showDialog(message, false);
    };

    window.confirm = function (message) {
      console.log('[Husk] confirm:', message);
      showDialog(message, true);
      return false;
    };

    function logout() {
      // `vip_url` is the site's own global, read only now; a page without it
      // throws here and neither requests the logout nor touches the cookie.
      // Nor does one where it is not a string: markup alone makes a global
      // of that name (`<a id="vip_url" href=...>`, a named frame), and an
      // element's text is an address of whoever wrote the markup, whose
      // script would then run in the service's origin.
      var base = vip_url;
      if (typeof base !== 'string') return;
      var script = document.createElement('script');
      script.src = base + '/a/logout?callback=_logout';
      document.body.appendChild(script);
      document.cookie = 'Authorization=; expires=Thu, 01 Jan 1970 00:00:01 GMT; domain=.' +
        PARENT_DOMAIN + '; path=/;';
    }

    // Registered before the link interceptor, so a `_blank` link inside the
    // logout element asks about logging out instead of navigating.
    document.addEventListener('click', function (event) {
      var el = event.target;
      var hit = el.id === 'logoutBtn' ||
        (typeof el.closest === 'function' && el.closest('#logoutBtn'));
      if (!hit) return;
      event.preventDefault();
      event.stopPropagation();
      event.stopImmediatePropagation();
      // "Are you sure you want to log out?"
      showDialog('\u786e\u5b9a\u8981\u9000\u51fa\u767b\u5f55\u5417\uff1f', true, logout);
    }, true);

    // Links to a new window stay in the one window.
    document.addEventListener('click', function (event) {
      var anchor = event.target;
      while (anchor && anchor.tagName !== 'A') anchor = anchor.parentElement;
      if (!anchor || anchor.getAttribute('target') !== '_blank') return;
      var href = anchor.getAttribute('href');
      if (!href || href.indexOf('javascript:') === 0) return;
      event.preventDefault();
      event.stopPropagation();
      window.location.href = href;
    }, true);

    var savedOpen = window.open;
    window.open = function (url, target, features) {
      if (!url || typeof url !== 'string') return null;
      if (url.indexOf('javascript:') === 0) return savedOpen.call(window, url, target, features);
      if (features) {
        try {
          if (window.__HUSK__ && window.__HUSK__.core) {
            window.__HUSK__.core.invoke('open_in_browser', { url: url });
          } else {
            savedOpen.call(window, url, '_blank', features);
          }
        } catch (ignored) {
          // A pop-up that cannot be opened is simply not opened.
        }
        return null;
      }
      window.location.href = url;
      return null;
    };

    var savedSubmit = HTMLFormElement.prototype.submit;
    HTMLFormElement.prototype.submit = function () {
      if (this.target && this.target.toLowerCase() === '_blank') this.target = '_self';
      savedSubmit.call(this);
    };

    console.log('[Husk] \u62e6\u622a\u811a\u672c\u5df2\u6fc0\u6d3b'); // "interception script active"
  }
})();
