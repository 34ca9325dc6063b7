// Finishes the site folder: files.json, the list of the site's files with
// their sizes and a version that changes with any of them (the page's loading
// bar and its service worker read it), and a gzip and a brotli copy of each
// file that compresses (NAME.gz, NAME.br) for servers that send those as
// they are.
//   node web/pack_site.js SITE_DIR
"use strict";
const crypto = require("crypto");
const fs = require("fs");
const path = require("path");
const zlib = require("zlib");

const kManifest = "files.json";
const kCompressed = new Set([".opus", ".png"]);  // already as small as they get

const site = process.argv[2];
if (!site) {
  process.stderr.write("usage: node web/pack_site.js SITE_DIR\n");
  process.exit(2);
}
const names = fs.readdirSync(site)
  .filter((name) => name !== kManifest && !/\.(gz|br)$/.test(name) && fs.statSync(path.join(site, name)).isFile())
  .sort();
const version = crypto.createHash("sha256");
const files = {};
for (const name of names) {
  const bytes = fs.readFileSync(path.join(site, name));
  version.update(name).update("\0").update(bytes);
  files[name] = bytes.length;
  for (const suffix of [".gz", ".br"]) fs.rmSync(path.join(site, name + suffix), { force: true });
  if (kCompressed.has(path.extname(name))) continue;
  const gzip = zlib.gzipSync(bytes, { level: 9 });
  const brotli = zlib.brotliCompressSync(bytes, {
    params: { [zlib.constants.BROTLI_PARAM_QUALITY]: 11, [zlib.constants.BROTLI_PARAM_SIZE_HINT]: bytes.length },
  });
  if (gzip.length < bytes.length) fs.writeFileSync(path.join(site, name + ".gz"), gzip);
  if (brotli.length < bytes.length) fs.writeFileSync(path.join(site, name + ".br"), brotli);
}
fs.writeFileSync(path.join(site, kManifest),
                 JSON.stringify({ version: version.digest("hex").slice(0, 16), files }, null, 1) + "\n");
