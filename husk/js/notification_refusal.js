// In the documents of every site but the service's: such a page may not
// show notifications, and reads so from its first moment, as it would
// after asking. The engine learns the answer only when the page asks (and
// the shell refuses), so until then it would say "default" ("prompt").
(() => {
  if (typeof Notification !== "function") return;
  Object.defineProperty(Notification, "permission", { get: () => "denied", configurable: true });
  const permissions = globalThis.Permissions && Permissions.prototype;
  if (!permissions || typeof permissions.query !== "function") return;
  const query = permissions.query;
  permissions.query = function (descriptor) {
    return query.call(this, descriptor).then((status) => {
      if (descriptor && descriptor.name === "notifications")
        Object.defineProperty(status, "state", { get: () => "denied", configurable: true });
      return status;
    });
  };
})();
