// Keeps the game for offline visits. Every request goes to the network first, so a new build
// replaces the kept one on the next visit; without a network the kept copy answers. The
// progress is not here: it lives in the page's IndexedDB, which this never touches.
'use strict';
var CACHE = 'vermelo-build';
var FILES = ['./', 'index.html', 'vermelo.js', 'vermelo.wasm', 'vermelo-data.js', 'vermelo.data',
             'manifest.webmanifest', 'icon.svg'];

self.addEventListener('install', function (event) {
  event.waitUntil(caches.open(CACHE).then(function (cache) {
    return cache.addAll(FILES.map(function (f) { return new Request(f, { cache: 'reload' }); }));
  }).then(function () { return self.skipWaiting(); }));
});

self.addEventListener('activate', function (event) {
  event.waitUntil(self.clients.claim());
});

self.addEventListener('fetch', function (event) {
  var req = event.request;
  if (req.method !== 'GET' || new URL(req.url).origin !== self.location.origin) return;
  event.respondWith(fetch(req, { cache: 'no-cache' }).then(function (res) {
    if (res.ok) {
      var copy = res.clone();
      // The query (?autoplay=1, ...) does not change the file.
      caches.open(CACHE).then(function (cache) { return cache.put(new Request(req.url.split('?')[0]), copy); });
    }
    return res;
  }, function () {
    return caches.match(req, { ignoreSearch: true }).then(function (hit) {
      return hit || Response.error();
    });
  }));
});
