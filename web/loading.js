// What the page must fetch before its first picture, and how much of it has
// come: each file read through retraceLoading.read counts towards one bar,
// by the sizes the site's files.json lists (a server's Content-Length is
// that of the compressed copy where it sends one), or the server's length
// where the list is missing.
"use strict";
(function (exports) {
  const manifest = fetch("files.json", { cache: "no-cache" })
    .then((response) => (response.ok ? response.json() : null)).catch(() => null);
  let listed = {};
  manifest.then((m) => { if (m) listed = m.files; update(); });

  const files = [];
  const listeners = [];
  let allCame;
  const loaded = new Promise((resolve) => { allCame = resolve; });

  function update() {
    let received = 0, expected = 0;
    for (const file of files) {
      const size = listed[file.name] ?? file.length ?? file.received;
      received += Math.min(file.received, size);
      expected += size;
    }
    const waiting = files.filter((file) => !file.done).map((file) => file.name);
    if (files.length > 0 && waiting.length === 0) allCame();
    for (const listener of listeners) listener({ received, expected, waiting });
  }

  function read(name, response) {
    const plain = !response.headers.get("Content-Encoding");
    const length = Number(response.headers.get("Content-Length"));
    const file = { name, received: 0, length: plain && length > 0 ? length : null, done: false };
    files.push(file);
    update();
    const finish = (bytes) => {
      file.received = bytes.byteLength;
      file.done = true;
      update();
      return bytes;
    };
    if (!response.body) return response.arrayBuffer().then(finish);
    const reader = response.body.getReader();
    const chunks = [];
    const next = () => reader.read().then(({ done, value }) => {
      if (done) {
        const all = new Uint8Array(chunks.reduce((sum, chunk) => sum + chunk.length, 0));
        let at = 0;
        for (const chunk of chunks) {
          all.set(chunk, at);
          at += chunk.length;
        }
        return finish(all.buffer);
      }
      chunks.push(value);
      file.received += value.length;
      update();
      return next();
    });
    return next();
  }

  exports.retraceLoading = {
    manifest,                 // the site's files.json, or null
    read,                     // the response's bytes, counted as they come
    loaded,                   // resolves once every file asked for so far has come
    onProgress(listener) { listeners.push(listener); update(); },
  };
})(window);
