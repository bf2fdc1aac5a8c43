// Keeps the page's own files so that it runs without the network. Each
// request goes to the network first, so a page that was rebuilt is never
// mixed from old and new files while the server answers; the kept copy
// answers when it does not.
'use strict';

const CACHE = 'voltamperix-1';

// One copy of each file, whatever the query: the page reads its options
// from the query, not the server.
function key(url) {
  const u = new URL(url);
  u.search = '';
  u.hash = '';
  return u.href;
}

async function keep(urls) {
  const cache = await caches.open(CACHE);
  const own = [...new Set(urls.map(key))].filter((url) => new URL(url).origin === self.location.origin);
  await Promise.all(own.map(async (url) => {
    const response = await fetch(url, { cache: 'no-cache' });
    if (response.ok) await cache.put(url, response);
  }));
}

// The files the page names: its scripts, styles and icon.
async function pageFiles() {
  const page = new URL('index.html', self.registration.scope).href;
  const response = await fetch(page, { cache: 'no-cache' });
  const text = await response.text();
  const names = [...text.matchAll(/\b(?:src|href)="([^"#?:]+)"/g)].map((m) => new URL(m[1], page).href);
  return [page, self.registration.scope, new URL('manifest.webmanifest', page).href, ...names];
}

self.addEventListener('install', (event) => {
  event.waitUntil(pageFiles().then(keep).then(() => self.skipWaiting()));
});

self.addEventListener('activate', (event) => {
  event.waitUntil(caches.keys()
    .then((names) => Promise.all(names.filter((n) => n !== CACHE).map((n) => caches.delete(n))))
    .then(() => self.clients.claim()));
});

self.addEventListener('message', (event) => {
  const urls = event.data && Array.isArray(event.data.keep) ? event.data.keep : [];
  const reply = (what) => event.ports[0] && event.ports[0].postMessage(what);
  event.waitUntil(keep(urls).then(() => reply('kept'), () => reply('not kept')));
});

self.addEventListener('fetch', (event) => {
  const request = event.request;
  if (request.method !== 'GET' || new URL(request.url).origin !== self.location.origin) return;
  event.respondWith((async () => {
    const cache = await caches.open(CACHE);
    try {
      const response = await fetch(request);
      if (response.ok) await cache.put(key(request.url), response.clone());
      return response;
    } catch (e) {
      const kept = await cache.match(key(request.url)) ||
        (request.mode === 'navigate' ? await cache.match(key(new URL('index.html', self.registration.scope).href)) : undefined);
      if (kept) return kept;
      throw e;
    }
  })());
});
