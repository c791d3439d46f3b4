// Keeps the page's files so that a second visit works offline. The network comes
// first, so that a served page is always the latest; the kept copy stands in when
// the network fails.
'use strict';

const cacheName = 'talvo';
const files = ['./', 'index.html', 'talvo.js', 'talvo.wasm', 'talvo.webmanifest',
               ...[64, 128, 256].map((side) => `icons/${side}x${side}/apps/talvo.png`)];

self.addEventListener('install', (event) => {
  event.waitUntil(caches.open(cacheName).then((cache) => cache.addAll(files))
                      .then(() => self.skipWaiting()));
});

self.addEventListener('activate', (event) => event.waitUntil(self.clients.claim()));

// The address's options are not part of the file: one copy is kept for them all.
function fileOf(request) {
  const url = new URL(request.url);
  url.search = '';
  return url.href;
}

async function fetchOrKept(request) {
  const cache = await caches.open(cacheName);
  try {
    const response = await fetch(request);
    if (response.ok) await cache.put(fileOf(request), response.clone());
    return response;
  } catch (error) {
    const kept = await cache.match(fileOf(request));
    if (kept) return kept;
    throw error;
  }
}

self.addEventListener('fetch', (event) => {
  const request = event.request;
  if (request.method !== 'GET' || new URL(request.url).origin !== self.location.origin) return;
  event.respondWith(fetchOrKept(request));
});
