// The page's service worker: keeps this build's files so the game starts and plays offline.
// The build fills in its version and files. A new build is a new worker with a cache of its own;
// it waits until the page lets it take over (at a moment that keeps the game: see the page's
// applyUpdate), and then the caches of older builds are removed.
"use strict";
const BUILD = /*@PRECACHE@*/null;
const CACHE = "numbrel-" + BUILD.version;
// Files with a content hash in their name never change under it; bytes that do not match the
// name are never kept.
const HASHED = /\.([0-9a-f]{16})\.(js|wasm|data)$/;

async function matchesName(url, response) {
  const named = HASHED.exec(new URL(url, self.location.href).pathname);
  if (!named) return true;
  const digest = new Uint8Array(await crypto.subtle.digest("SHA-256", await response.clone().arrayBuffer()));
  return Array.from(digest.subarray(0, 8), (b) => b.toString(16).padStart(2, "0")).join("") === named[1];
}

// A file fetched and checked; a bad answer is fetched once more past the HTTP cache.
async function fetchChecked(url) {
  for (const cache of ["default", "reload"]) {
    const response = await fetch(url, { cache });
    if (response.ok && await matchesName(url, response)) return response;
    console.warn(`numbrel: ${url} answered wrongly (${response.status})`);
  }
  throw new Error(`${url} is damaged on the server`);
}

self.addEventListener("install", (event) => {
  // The first worker comes while the page is still fetching the later packs: it keeps what the
  // page has already (from the browser's HTTP cache) and the page adds each pack as it arrives.
  // A new build's worker fetches everything, since no page of its build is fetching anything.
  const update = Boolean(self.registration.active);
  const files = update ? BUILD.files : BUILD.files.filter((f) => !BUILD.later.includes(f));
  event.waitUntil(caches.open(CACHE).then((cache) => Promise.all(files.map(async (file) => {
    if (HASHED.test(file) && await cache.match(file)) return;
    await cache.put(file, await fetchChecked(file));
  }))).then(() => {
    if (!update) return self.skipWaiting();
  }));
});

self.addEventListener("message", (event) => {
  const message = event.data || {};
  if (message.type === "numbrel.activate") self.skipWaiting();
  else if (message.type === "numbrel.version" && event.ports[0]) event.ports[0].postMessage(BUILD.version);
});

self.addEventListener("activate", (event) => {
  event.waitUntil(caches.keys()
    .then((names) => Promise.all(names.filter((n) => n.startsWith("numbrel-") && n !== CACHE).map((n) => caches.delete(n))))
    .then(() => self.clients.claim()));
});

self.addEventListener("fetch", (event) => {
  const request = event.request;
  if (request.method !== "GET" || new URL(request.url).origin !== self.location.origin) return;
  const url = new URL(request.url);
  if (HASHED.test(url.pathname)) {
    // Kept files first: they cannot have changed. A file of an older build still running in a
    // tab is looked for in every cache. One of this build fetched is kept once it proves to be
    // what its name says (the page checks it too, and asks again when it is not).
    event.respondWith(caches.match(request).then((hit) => hit || fetch(request).then((response) => {
      const ours = BUILD.files.some((f) => new URL(f, self.location.href).pathname === url.pathname);
      if (ours && response.ok) {
        const copy = response.clone();
        event.waitUntil(matchesName(request.url, copy.clone()).then((good) => good &&
          caches.open(CACHE).then((cache) => cache.put(request.url, copy))).catch(() => {}));
      }
      return response;
    })));
    return;
  }
  // The page, the manifest and the icons: the network first (a 304 when unchanged), so a new
  // build is seen at once; this build's kept copy when the network fails. Answers from the
  // network are not kept: the cache stays one build's consistent set of files.
  const kept = () => caches.open(CACHE).then((cache) =>
    cache.match(request.mode === "navigate" ? "./" : request, { ignoreSearch: true }));
  event.respondWith(fetch(request).catch(() => kept().then((hit) => hit || Response.error())));
});
