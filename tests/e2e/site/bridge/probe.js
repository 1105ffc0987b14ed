// Helpers of the bridge's fixture pages: call commands through the shell's
// bridge and report what came back to the fixture site.
(function () {
  function report(value) {
    return fetch("/__report", { method: "POST", body: JSON.stringify(value), keepalive: true });
  }

  // {"$bytes": [..]} stands for a byte body given as a typed array,
  // {"$buffer": [..]} for one given as an ArrayBuffer.
  // {"$null": 1} for arguments given as null (a plain null means none given).
  function argumentsOf(args) {
    if (args && args.$null) return null;
    if (args && Array.isArray(args.$bytes)) return new Uint8Array(args.$bytes);
    if (args && Array.isArray(args.$buffer)) return new Uint8Array(args.$buffer).buffer;
    return args;
  }

  async function call(cmd, args) {
    try {
      const value = args === undefined
        ? await window.__HUSK_INTERNALS__.invoke(cmd)
        : await window.__HUSK_INTERNALS__.invoke(cmd, argumentsOf(args));
      return { ok: true, value: value };
    } catch (error) {
      return { ok: false, value: error, isString: typeof error === "string" };
    }
  }

  // Waits until the test lets the page go on (it serves `path` then).
  async function waitFor(path) {
    for (;;) {
      const response = await fetch(path, { cache: "no-store" });
      if (response.ok) return response.text();
      await new Promise((resolve) => setTimeout(resolve, 50));
    }
  }

  window.probe = { report: report, call: call, waitFor: waitFor };
})();
