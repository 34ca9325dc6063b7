// After one visit the page plays offline: a service worker
// (service_worker.js) keeps every file of the site that files.json lists, of
// the version it names; `saved` is told once a worker that has them all
// answers for the page.
"use strict";
(function (exports) {
  exports.retraceOffline = function (manifest, saved) {
    if (!("serviceWorker" in navigator) || !window.isSecureContext) return;
    manifest.then((site) => {
      if (!site) return null;
      return navigator.serviceWorker.register(`service_worker.js?version=${site.version}`)
        .then(() => navigator.serviceWorker.ready)
        .then(saved);
    }).catch((error) => console.warn(`retrace: the page cannot be kept for offline play: ${error}`));
  };
})(window);
