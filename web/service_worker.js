// Keeps the site for offline play: on install, every file that files.json
// lists for the version this worker was registered with (?version=), in one
// cache of that version; the page's requests are then answered from it,
// files.json alone from the network first, so that a new version of the site
// is seen (the page registers the worker again with it) while online.
"use strict";
const version = new URL(self.location.href).searchParams.get("version");
const cacheName = `retrace-${version}`;
const kManifest = "files.json";

self.addEventListener("install", (event) => {
  event.waitUntil((async () => {
    const response = await fetch(kManifest, { cache: "no-cache" });
    const site = await response.clone().json();
    if (site.version !== version) throw new Error(`the site is at version ${site.version} now, not ${version}`);
    const cache = await caches.open(cacheName);
    await cache.addAll(["./", ...Object.keys(site.files)].map((name) => new Request(name, { cache: "no-cache" })));
    await cache.put(kManifest, response);
    await self.skipWaiting();
  })());
});

self.addEventListener("activate", (event) => {
  event.waitUntil((async () => {
    for (const name of await caches.keys())
      if (name.startsWith("retrace-") && name !== cacheName) await caches.delete(name);
    await self.clients.claim();
  })());
});

self.addEventListener("fetch", (event) => {
  const request = event.request;
  if (request.method !== "GET" || new URL(request.url).origin !== self.location.origin) return;
  const name = new URL(request.url).pathname.split("/").pop();
  if (name === kManifest) {
    event.respondWith(fetch(request).catch(() => caches.match(kManifest, { cacheName })));
    return;
  }
  // A page's parameters (?dos, ?format=5) are the same page.
  event.respondWith(caches.match(request, { cacheName, ignoreSearch: true })
    .then((kept) => kept || fetch(request)));
});
