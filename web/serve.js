#!/usr/bin/env node
// A small static server for the browser build, on the loopback address only:
//   node web/serve.js [FOLDER] [--port N]      (defaults: build/web, port 8080; 0 picks one)
// Files go out gzip-compressed when the browser accepts it (as a web host would serve them),
// with the wasm's own MIME type so the browser compiles it while it downloads. Prints
// "serving http://127.0.0.1:PORT/" once listening. Used by ./ringfall.sh web and the tests.
'use strict';
const fs = require('fs');
const http = require('http');
const path = require('path');
const zlib = require('zlib');

const kTypes = {
  '.html': 'text/html; charset=utf-8', '.js': 'text/javascript; charset=utf-8',
  '.wasm': 'application/wasm', '.data': 'application/octet-stream', '.png': 'image/png',
  '.json': 'application/json', '.txt': 'text/plain; charset=utf-8', '.ico': 'image/x-icon',
};

// Starts serving root; resolves with the server once it listens. routes (tests): answers for
// paths of their own, {path: {status, type, body}}, served before the files.
function serve(root, port, routes = {}) {
  root = path.resolve(root);
  const gzipped = new Map();  // path -> {mtimeMs, body}
  const server = http.createServer((req, res) => {
    let urlPath;
    try {
      urlPath = decodeURIComponent(new URL(req.url, 'http://localhost').pathname);
    } catch (e) {
      res.writeHead(400).end('bad request');
      return;
    }
    const route = routes[urlPath];
    if (route) {
      res.writeHead(route.status || 200, { 'Content-Type': route.type || 'application/json', 'Cache-Control': 'no-cache' });
      res.end(route.body);
      return;
    }
    if (urlPath.endsWith('/')) urlPath += 'index.html';
    const file = path.join(root, path.normalize(urlPath));
    if (file !== root && !file.startsWith(root + path.sep)) {
      res.writeHead(403).end('forbidden');
      return;
    }
    fs.stat(file, (err, st) => {
      if (err || !st.isFile()) {
        res.writeHead(404, { 'Content-Type': 'text/plain' }).end('not found');
        return;
      }
      const headers = {
        'Content-Type': kTypes[path.extname(file)] || 'application/octet-stream',
        'Cache-Control': 'no-cache',
      };
      const body = fs.readFileSync(file);
      if (/\bgzip\b/.test(req.headers['accept-encoding'] || '')) {
        let cached = gzipped.get(file);
        if (!cached || cached.mtimeMs !== st.mtimeMs) {
          cached = { mtimeMs: st.mtimeMs, body: zlib.gzipSync(body, { level: 9 }) };
          gzipped.set(file, cached);
        }
        headers['Content-Encoding'] = 'gzip';
        res.writeHead(200, headers).end(req.method === 'HEAD' ? undefined : cached.body);
      } else {
        res.writeHead(200, headers).end(req.method === 'HEAD' ? undefined : body);
      }
    });
  });
  return new Promise((resolve, reject) => {
    server.once('error', reject);
    server.listen(port, '127.0.0.1', () => resolve(server));
  });
}

module.exports = { serve };

if (require.main === module) {
  const args = process.argv.slice(2);
  let root = 'build/web';
  let port = 8080;
  for (let i = 0; i < args.length; ++i) {
    if (args[i] === '--port') port = Number(args[++i]);
    else root = args[i];
  }
  if (!Number.isInteger(port) || port < 0 || port > 65535) {
    console.error('serve.js: --port takes a number from 0 to 65535');
    process.exit(2);
  }
  if (!fs.existsSync(path.join(root, 'index.html'))) {
    console.error(`serve.js: no index.html in ${root}`);
    process.exit(2);
  }
  serve(root, port).then((server) => {
    console.log(`serving http://127.0.0.1:${server.address().port}/ from ${path.resolve(root)}`);
  }, (err) => {
    console.error(`serve.js: ${err.message}`);
    process.exit(1);
  });
}
