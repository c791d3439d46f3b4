// Keeps the app's own files, and nothing else, so that a second visit works offline.
// The network comes first, so that a served page is always the latest; the kept copy
// stands in when the network fails. Any other file of the site passes by untouched:
// never kept, never answered from what is kept.
'use strict';

const scope = self.registration.scope;
// One cache for each version of the app at this address; an update drops the older
// ones' (and the unversioned one of the first releases), never another app's.
const cacheName = `talvo @PROJECT_VERSION@ ${scope}`;
const isOlderCache = (name) =>
  name === 'talvo' || (name.startsWith('talvo ') && name.endsWith(` ${scope}`) && name !== cacheName);

// The page takes its options in the address: one copy is kept for them all.
const pages = ['./', 'index.html', 'explore.html'];
const files = [...pages, 'talvo.js', 'talvo.wasm', 'talvo-explorer.js', 'talvo-explorer.wasm',
               'talvo.webmanifest', 'icons/64x64/apps/talvo.png',
               ...['192', '512', 'maskable'].map((icon) => `icons/app/talvo-${icon}.png`)];
const absolute = (file) => new URL(file, scope).href;
const pageAddresses = new Set(pages.map(absolute));
const fileAddresses = new Set(files.map(absolute));

// The address its copy is kept at, or null for a request that is not the app's.
function keptAddress(request) {
  if (request.method !== 'GET') return null;
  if (fileAddresses.has(request.url)) return request.url;
  const url = new URL(request.url);
  url.search = '';
  return pageAddresses.has(url.href) ? url.href : null;
}

self.addEventListener('install', (event) => {
  event.waitUntil(caches.open(cacheName).then((cache) => cache.addAll(files))
                      .then(() => self.skipWaiting()));
});

self.addEventListener('activate', (event) => {
  event.waitUntil(caches.keys()
                      .then((names) => Promise.all(names.filter(isOlderCache).map((name) => caches.delete(name))))
                      .then(() => self.clients.claim()));
});

async function fetchOrKept(request, address) {
  const cache = await caches.open(cacheName);
  try {
    const response = await fetch(request);
    if (response.ok && response.type === 'basic') await cache.put(address, response.clone());
    return response;
  } catch (error) {
    const kept = await cache.match(address);
    if (kept) return kept;
    throw error;
  }
}

self.addEventListener('fetch', (event) => {
  const address = keptAddress(event.request);
  if (address !== null) event.respondWith(fetchOrKept(event.request, address));
});
