#!/usr/bin/env node
// A small static server for the browser build, on the loopback address only:
//   node web/serve.js [FOLDER] [--port N]      (defaults: build/web, port 8080; 0 picks one)
// It serves the folder as a web host should (docs/web.md, "Hosting"): the build's precompressed
// copy of a file (FILE.br, FILE.gz) when the browser accepts that coding, with
// Content-Encoding and Vary: Accept-Encoding; the wasm's own MIME type, so the browser
// compiles it while it downloads; files with a content hash in their name
// (ringfall.0123456789.wasm) cached for a year, the rest revalidated by ETag. A path that is
// not valid percent-encoding or holds a NUL gets 400, and no request stops the server.
// Prints "serving http://127.0.0.1:PORT/" once listening. Used by ./ringfall.sh web and the
// tests.
'use strict';
const fs = require('fs');
const http = require('http');
const path = require('path');

const kTypes = {
  '.html': 'text/html; charset=utf-8', '.js': 'text/javascript; charset=utf-8',
  '.wasm': 'application/wasm', '.data': 'application/octet-stream', '.png': 'image/png',
  '.json': 'application/json', '.webmanifest': 'application/manifest+json',
  '.txt': 'text/plain; charset=utf-8', '.ico': 'image/x-icon',
};
// The precompressed copies, best first.
const kCodings = [['br', '.br'], ['gzip', '.gz']];
// A name that changes whenever the content does (web/site.js writes them).
const kHashedName = /\.[0-9a-f]{10}\.[a-z0-9]+$/;

// Whether an Accept-Encoding header allows coding: named with a q-value above 0, or not
// named while "*" is allowed.
function accepts(header, coding) {
  let star = false;
  for (const part of (header || '').split(',')) {
    const [name, ...params] = part.trim().toLowerCase().split(';');
    const q = params.map((p) => p.trim()).find((p) => p.startsWith('q='));
    const allowed = !q || Number(q.slice(2)) > 0;
    if (name === coding) return allowed;
    if (name === '*') star = allowed;
  }
  return star;
}

async function statFile(file) {
  try {
    const st = await fs.promises.stat(file);
    return st.isFile() ? st : null;
  } catch (e) {
    return null;
  }
}

// Starts serving root; resolves with the server once it listens. routes (tests): answers for
// paths of their own, {path: {status, type, body}}, looked up at each request and served
// before the files. The server emits 'sent' ({path, status, encoding, bytes}) for each
// answer, for the benchmark's count of what went over the wire.
function serve(root, port, routes = {}) {
  root = path.resolve(root);
  let server;
  const answer = (req, res, status, headers, body, encoding = null) => {
    const bytes = body ? body.length : 0;
    if (body) headers['Content-Length'] = bytes;
    res.writeHead(status, headers).end(req.method === 'HEAD' ? undefined : body);
    server.emit('sent', { path: req.url, status, encoding, bytes: req.method === 'HEAD' ? 0 : bytes });
  };
  const plain = (req, res, status, text, extra = {}) =>
    answer(req, res, status, { 'Content-Type': 'text/plain; charset=utf-8', ...extra }, Buffer.from(text));

  async function handle(req, res) {
    if (req.method !== 'GET' && req.method !== 'HEAD') return plain(req, res, 405, 'method not allowed', { Allow: 'GET, HEAD' });
    let urlPath;
    try {
      urlPath = decodeURIComponent(new URL(req.url, 'http://localhost').pathname);
    } catch (e) {
      return plain(req, res, 400, 'bad request');
    }
    // The file system takes no NUL in a name (it would throw), and no file here has one.
    if (urlPath.includes('\0')) return plain(req, res, 400, 'bad request');
    const route = routes[urlPath];
    if (route) {
      return answer(req, res, route.status || 200, { 'Content-Type': route.type || 'application/json', 'Cache-Control': 'no-cache' },
        Buffer.from(route.body));
    }
    if (urlPath.endsWith('/')) urlPath += 'index.html';
    const file = path.join(root, path.normalize(urlPath));
    if (file !== root && !file.startsWith(root + path.sep)) return plain(req, res, 403, 'forbidden');
    const st = await statFile(file);
    if (!st) return plain(req, res, 404, 'not found');

    let chosen = { file, st, coding: null };
    for (const [coding, ext] of kCodings) {
      if (!accepts(req.headers['accept-encoding'], coding)) continue;
      const cst = await statFile(file + ext);
      if (cst) {
        chosen = { file: file + ext, st: cst, coding };
        break;
      }
    }
    const headers = {
      'Content-Type': kTypes[path.extname(file)] || 'application/octet-stream',
      'Cache-Control': kHashedName.test(file) ? 'public, max-age=31536000, immutable' : 'no-cache',
      Vary: 'Accept-Encoding',
      ETag: `"${chosen.st.size.toString(16)}-${Math.floor(chosen.st.mtimeMs).toString(16)}${chosen.coding ? '-' + chosen.coding : ''}"`,
    };
    if (chosen.coding) headers['Content-Encoding'] = chosen.coding;
    if (req.headers['if-none-match'] === headers.ETag) return answer(req, res, 304, headers, null, chosen.coding);
    const body = await fs.promises.readFile(chosen.file);
    return answer(req, res, 200, headers, body, chosen.coding);
  }

  server = http.createServer((req, res) => {
    handle(req, res).catch((err) => {
      // A file that went away or became unreadable between stat and read, say.
      if (!res.headersSent) plain(req, res, 500, 'server error');
      else res.destroy(err);
    });
  });
  // Requests the HTTP parser refuses (a raw NUL or space in the path, a broken header).
  server.on('clientError', (err, socket) => {
    if (socket.writable) socket.end('HTTP/1.1 400 Bad Request\r\nConnection: close\r\nContent-Length: 0\r\n\r\n');
    else socket.destroy();
  });
  return new Promise((resolve, reject) => {
    server.once('error', reject);
    server.listen(port, '127.0.0.1', () => resolve(server));
  });
}

module.exports = { serve, accepts };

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
