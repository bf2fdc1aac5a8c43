// SPDX-License-Identifier: MIT
// Served over http or https the page is an app: installable (its manifest)
// and working offline after the first visit (its service worker keeps the
// page's own files). Opened from disk it has neither, and works as it is.
'use strict';

(() => {
  const served = location.protocol === 'http:' || location.protocol === 'https:';
  let done = Promise.resolve(false);
  if (served && 'serviceWorker' in navigator) {
    // Linked here rather than in the page: from disk the browser could not
    // read it and would say so in the console.
    const link = document.createElement('link');
    link.rel = 'manifest';
    link.href = 'manifest.webmanifest';
    document.head.appendChild(link);

    done = navigator.serviceWorker.register('service_worker.js')
      .then(() => navigator.serviceWorker.ready)
      .then((registration) => new Promise((resolve) => {
        // Every file this visit loaded from here, for the worker to keep:
        // those its own list from the page does not name as well.
        const own = performance.getEntriesByType('resource').map((entry) => entry.name)
          .concat([location.href, new URL('manifest.webmanifest', location.href).href])
          .filter((url) => new URL(url).origin === location.origin);
        const channel = new MessageChannel();
        channel.port1.onmessage = (e) => resolve(e.data === 'kept');
        registration.active.postMessage({ keep: own }, [channel.port2]);
      }))
      .catch((e) => {
        console.warn('the page will not work offline:', e);
        return false;
      });
  }
  // Resolves once the page's files are kept (true), or at once with false
  // where there is no worker.
  window.VxOffline = { ready: done };
})();
