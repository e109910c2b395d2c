// The page's service worker: keeps this build's files so the game starts and plays offline.
// The build fills in its version and files. A new build is a new worker with a cache of its own;
// once it takes over, the caches of older builds are removed.
"use strict";
const BUILD = /*@PRECACHE@*/null;
const CACHE = "numbrel-" + BUILD.version;
// Files with a content hash in their name never change under it.
const HASHED = /\.[0-9a-f]{16}\.(js|wasm|data)$/;

self.addEventListener("install", (event) => {
  // Mostly from the browser's HTTP cache: the page registers the worker once it has everything.
  event.waitUntil(caches.open(CACHE).then((cache) => cache.addAll(BUILD.files)).then(() => self.skipWaiting()));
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
    // tab is looked for in every cache.
    event.respondWith(caches.match(request).then((hit) => hit || fetch(request)));
    return;
  }
  // The page, the manifest and the icons: the network first (a 304 when unchanged), so a new
  // build is seen at once; this build's kept copy when the network fails. Answers from the
  // network are not kept: the cache stays one build's consistent set of files.
  const kept = () => caches.open(CACHE).then((cache) =>
    cache.match(request.mode === "navigate" ? "./" : request, { ignoreSearch: true }));
  event.respondWith(fetch(request).catch(() => kept().then((hit) => hit || Response.error())));
});
