// Keeps this build's files after the first visit, so the page plays with no
// network. The cache is named after the files' contents: a new build gets a
// cache of its own and the old one is deleted once the new worker takes
// over, which happens only when no page of the old build is open, so a page
// never mixes the two builds' files.
var CACHE = 'sonar-maze-@CONTENT_HASH@';
var FILES = [@FILES@];

self.addEventListener('install', function(event) {
  event.waitUntil(caches.open(CACHE).then(function(cache) { return cache.addAll(FILES); }));
});

self.addEventListener('activate', function(event) {
  event.waitUntil(caches.keys().then(function(names) {
    return Promise.all(names.filter(function(name) { return name.indexOf('sonar-maze-') === 0 && name !== CACHE; })
                            .map(function(name) { return caches.delete(name); }));
  }));
});

// This build's files from its cache; anything else from the network.
self.addEventListener('fetch', function(event) {
  if (event.request.method !== 'GET') return;
  event.respondWith(caches.open(CACHE).then(function(cache) {
    return cache.match(event.request, {ignoreSearch: true}).then(function(hit) { return hit || fetch(event.request); });
  }));
});
