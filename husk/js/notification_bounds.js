// In the service's documents: a notification's title and body are cut to
// what the desktop is shown before the engine takes them. The engine copies
// both whole into the program's process, where a page's 64 MiB title and
// body once raised its memory by 450 MB; the program keeps no more than
// 120 and 600 characters of them (kTitleLimit, kBodyLimit in
// husk/core/notifications.hpp). A cut leaves one code point more than that,
// so that the program still sees that the text was longer and marks it so:
// twice the limit plus two code units always holds the limit plus one.
(() => {
  const Original = globalThis.Notification;
  if (typeof Original !== "function") return;
  const TITLE_UNITS = 2 * 120 + 2;
  const BODY_UNITS = 2 * 600 + 2;
  const cut = (value, units) => {
    const text = String(value);
    return text.length > units ? text.slice(0, units) : text;
  };
  const bounded = (options) => {
    if (options === null || typeof options !== "object" || options.body === undefined) return options;
    return Object.assign({}, options, { body: cut(options.body, BODY_UNITS) });
  };

  // The page's own constructor in all but its reach: its statics
  // (permission, requestPermission) and its instances' prototype are the
  // engine's.
  class Notification extends Original {
    constructor(title, options) {
      super(cut(title, TITLE_UNITS), bounded(options));
    }
  }
  Object.defineProperty(globalThis, "Notification", { value: Notification, writable: true, configurable: true });

  const registration = globalThis.ServiceWorkerRegistration && ServiceWorkerRegistration.prototype;
  if (registration && typeof registration.showNotification === "function") {
    const show = registration.showNotification;
    registration.showNotification = function (title, options) {
      return show.call(this, cut(title, TITLE_UNITS), bounded(options));
    };
  }
})();
