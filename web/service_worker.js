// SPDX-License-Identifier: MIT
// Keeps the page's own files so that it runs without the network. The page
// and this worker carry one name for their build (written in when the page
// is built), and the page asks for each of its files under that name: a file
// kept by any cache under an older name can never answer for the new page.
// Each request goes to the network first; what has no build's name (the
// page itself, its manifest) is checked with the server past the browser's
// own cache, so that a rebuilt page is never mixed from old and new files
// while the server answers. The kept copy of this build answers when it
// does not.
'use strict';

const BUILD = '@BUILD@';
const CACHE = `voltamperix-${BUILD}`;

// The page is one copy whatever its query: it reads its options from the
// query, not the server. Every other file is kept under its whole address,
// build and all.
function key(url) {
  const u = new URL(url);
  u.hash = '';
  const scope = new URL(self.registration.scope);
  if (u.pathname === scope.pathname || u.pathname === `${scope.pathname}index.html`) {
    u.search = '';
    u.pathname = `${scope.pathname}index.html`;
  }
  return u.href;
}

// Named for a build: the same address is the same file for good.
const ofBuild = (url) => new URL(url).searchParams.has('v');

function fromNetwork(url) {
  return fetch(url, { cache: ofBuild(url) ? 'default' : 'no-cache', credentials: 'same-origin' });
}

async function keep(urls) {
  const cache = await caches.open(CACHE);
  const own = [...new Set(urls.filter((url) => new URL(url).origin === self.location.origin).map(key))];
  await Promise.all(own.map(async (url) => {
    // Only this build's files: a page of another build asks for others.
    if (ofBuild(url) && new URL(url).searchParams.get('v') !== BUILD) return;
    const response = await fromNetwork(url);
    if (response.ok) await cache.put(url, response);
  }));
}

// The files the page names: its scripts, styles and icon, each under this
// build's name, and the manifest.
async function pageFiles() {
  const page = new URL('index.html', self.registration.scope).href;
  const response = await fromNetwork(page);
  const text = await response.text();
  const names = [...text.matchAll(/\b(?:src|href)="([^"#:]+)"/g)].map((m) => new URL(m[1], page).href);
  return [page, new URL('manifest.webmanifest', page).href, ...names];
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
    const at = key(request.url);
    try {
      const response = await fromNetwork(request.url);
      // A page of another build is kept by its own worker, not this one.
      const other = ofBuild(request.url) && new URL(request.url).searchParams.get('v') !== BUILD;
      if (response.ok && !other) await cache.put(at, response.clone());
      return response;
    } catch (e) {
      const kept = await cache.match(at) ||
        (request.mode === 'navigate' ? await cache.match(key(self.registration.scope)) : undefined);
      if (kept) return kept;
      throw e;
    }
  })());
});
