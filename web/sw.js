// The page's service worker: it keeps one build's files (the page, the program, its packed
// content, the manifest and the icons the page names; the 512-pixel icon, which only an
// install fetches, stays on the network) in a cache of that build's own, fetched and checked
// when the worker installs, and answers the page's requests for them from there, so the game
// starts without a network. A new build comes as a new sw.js (its build line differs): the
// browser installs it beside the running one, and it waits until the page starts again
// (index.html asks it to take over then, before it loads anything), so a page never runs on
// files of two builds. Everything else (the remote settings) goes to the network as if there
// were no worker; the game keeps the last good settings itself.
'use strict';
// web/site.js writes the build: {version, files: {name: SHA-256 in hex}}.
const kBuild = {{build}};
const kPrefix = 'ringfall-';
const kCache = kPrefix + kBuild.version;
const scope = new URL(self.registration.scope);
// Where a file is fetched and kept: the page at the site's own address, as a visit asks for it
// (so a first visit's copy in the HTTP cache serves the install), the rest by name.
const urlOf = (name) => new URL(name === 'index.html' ? './' : name, scope).href;

const hex = (buf) => Array.from(new Uint8Array(buf), (b) => b.toString(16).padStart(2, '0')).join('');
async function holds(response, hash) {
  if (!response || !response.ok) return false;
  return hex(await crypto.subtle.digest('SHA-256', await response.clone().arrayBuffer())) === hash;
}

// One file of the build, from an older build's cache, the HTTP cache or the network; an answer
// that is not that file (an error page, the login page of a hotel's network, a host half-way
// through a deploy) fails the install, and the browser tries again at a later visit.
async function fetchFile(name, hash) {
  const url = urlOf(name);
  // A file of the same name kept by an older build: the hashed names are the same files.
  const kept = await caches.match(url);
  if (await holds(kept, hash)) return kept;
  for (const cache of ['no-cache', 'reload']) {
    const response = await fetch(url, { cache });
    if (await holds(response, hash)) return response;
  }
  throw new Error(`${name}: the server's copy is not the one of build ${kBuild.version}`);
}

self.addEventListener('install', (event) => {
  event.waitUntil((async () => {
    const responses = await Promise.all(Object.entries(kBuild.files).map(([name, hash]) => fetchFile(name, hash)));
    const cache = await caches.open(kCache);
    const names = Object.keys(kBuild.files);
    await Promise.all(responses.map((r, i) => cache.put(urlOf(names[i]), r)));
  })());
});

self.addEventListener('activate', (event) => {
  event.waitUntil((async () => {
    for (const key of await caches.keys()) {
      if (key.startsWith(kPrefix) && key !== kCache) await caches.delete(key);
    }
  })());
});

self.addEventListener('message', (event) => {
  if (event.data === 'take-over') self.skipWaiting();
});

self.addEventListener('fetch', (event) => {
  const request = event.request;
  if (request.method !== 'GET') return;
  const url = new URL(request.url);
  if (url.origin !== scope.origin || !url.pathname.startsWith(scope.pathname)) return;
  // The page under any query (?seed=3) is the one page.
  const name = url.pathname.slice(scope.pathname.length) || 'index.html';
  if (!Object.prototype.hasOwnProperty.call(kBuild.files, name)) return;
  event.respondWith((async () => {
    const cache = await caches.open(kCache);
    // Missing only when the browser dropped the cache: then the network, as without a worker.
    return (await cache.match(urlOf(name))) || fetch(request);
  })());
});
