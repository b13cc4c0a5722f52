// web/serve.js over a small folder: it answers malformed paths with 400 and never stops on a
// request, picks the precompressed copy the browser accepts, and tells caches what they may
// keep.
'use strict';
const test = require('node:test');
const assert = require('node:assert');
const fs = require('fs');
const net = require('net');
const os = require('os');
const path = require('path');
const { serve } = require('../serve.js');

let server;
let port;
const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'ringfall-serve-'));
test.before(async () => {
  fs.writeFileSync(path.join(dir, 'index.html'), '<!doctype html>page');
  fs.writeFileSync(path.join(dir, 'index.html.br'), 'br-page');
  fs.writeFileSync(path.join(dir, 'index.html.gz'), 'gz-page');
  fs.writeFileSync(path.join(dir, 'ringfall.0123456789.wasm'), 'wasm');
  fs.writeFileSync(path.join(dir, 'ringfall.0123456789.wasm.gz'), 'gz-wasm');
  fs.writeFileSync(path.join(dir, 'icon.png'), 'png');
  fs.mkdirSync(path.join(dir, 'sub'));
  server = await serve(dir, 0);
  port = server.address().port;
});
test.after(async () => {
  await new Promise((resolve) => server.close(resolve));
  fs.rmSync(dir, { recursive: true, force: true });
});

// Sends a request as raw bytes (so that paths the HTTP client would refuse get through) and
// returns the status, headers and body of the answer.
function raw(requestLine, headers = {}) {
  return new Promise((resolve, reject) => {
    const socket = net.connect(port, '127.0.0.1');
    const chunks = [];
    socket.on('data', (d) => chunks.push(d));
    socket.on('error', reject);
    socket.setTimeout(5000, () => socket.destroy(new Error(`no answer to ${JSON.stringify(requestLine)}`)));
    socket.on('end', () => {
      const text = Buffer.concat(chunks).toString('latin1');
      const [head, ...body] = text.split('\r\n\r\n');
      const [status, ...lines] = head.split('\r\n');
      const h = {};
      for (const l of lines) h[l.slice(0, l.indexOf(':')).toLowerCase()] = l.slice(l.indexOf(':') + 1).trim();
      resolve({ status: Number(status.split(' ')[1]), headers: h, body: body.join('\r\n\r\n') });
    });
    const extra = Object.entries(headers).map(([k, v]) => `${k}: ${v}\r\n`).join('');
    // Written, not ended: a half-closed socket may be dropped before an answer that takes a
    // moment; Connection: close makes the server end it.
    socket.write(Buffer.from(`${requestLine}\r\nHost: 127.0.0.1\r\n${extra}Connection: close\r\n\r\n`, 'latin1'));
  });
}

test('malformed, NUL-bearing and escaping paths get an error answer and the server keeps serving', async () => {
  for (const [target, status] of [
    ['/%00', 400],
    ['/index.html%00.png', 400],
    ['/sub/%00/x', 400],
    ['/%E0%A4%A', 400],      // a broken UTF-8 sequence
    ['/%', 400],
    ['/\0', 400],            // a raw NUL: the HTTP parser refuses it
    ['/%2e%2e/%2e%2e/etc/passwd', 404],  // normalised inside the folder, where there is none
    ['/..%2f..%2fetc%2fpasswd', 404],
    ['/sub/', 404],          // a folder without an index
    ['/missing.js', 404],
  ]) {
    const answer = await raw(`GET ${target} HTTP/1.1`);
    assert.strictEqual(answer.status, status, `GET ${JSON.stringify(target)}`);
  }
  assert.strictEqual((await raw('POST /index.html HTTP/1.1', { 'Content-Length': 0 })).status, 405);
  assert.ok(server.listening);
  assert.strictEqual((await raw('GET / HTTP/1.1')).body, '<!doctype html>page');
});

test('the precompressed copy the browser accepts goes out, with its coding and Vary', async () => {
  for (const [file, accept, body, coding] of [
    ['/', 'gzip, deflate, br', 'br-page', 'br'],
    ['/index.html', 'gzip', 'gz-page', 'gzip'],
    ['/index.html', 'br;q=0, gzip;q=0.8', 'gz-page', 'gzip'],
    ['/index.html', '*', 'br-page', 'br'],
    ['/index.html', 'gzip;q=0, *', 'br-page', 'br'],
    ['/index.html', '', '<!doctype html>page', undefined],
    ['/index.html', 'identity', '<!doctype html>page', undefined],
    ['/ringfall.0123456789.wasm', 'br, gzip', 'gz-wasm', 'gzip'],  // no .br beside it
    ['/icon.png', 'br, gzip', 'png', undefined],
  ]) {
    const headers = accept ? { 'Accept-Encoding': accept } : {};
    const answer = await raw(`GET ${file} HTTP/1.1`, headers);
    const what = `${file} with Accept-Encoding "${accept}"`;
    assert.strictEqual(answer.status, 200, what);
    assert.strictEqual(answer.body, body, what);
    assert.strictEqual(answer.headers['content-encoding'], coding, what);
    assert.strictEqual(answer.headers.vary, 'Accept-Encoding', what);
    assert.strictEqual(Number(answer.headers['content-length']), body.length, what);
  }
});

test('hashed names are kept for a year, the rest revalidated by their ETag', async () => {
  const wasm = await raw('GET /ringfall.0123456789.wasm HTTP/1.1');
  assert.strictEqual(wasm.headers['content-type'], 'application/wasm');
  assert.strictEqual(wasm.headers['cache-control'], 'public, max-age=31536000, immutable');
  const page = await raw('GET / HTTP/1.1', { 'Accept-Encoding': 'br' });
  assert.strictEqual(page.headers['cache-control'], 'no-cache');
  const again = await raw('GET / HTTP/1.1', { 'Accept-Encoding': 'br', 'If-None-Match': page.headers.etag });
  assert.strictEqual(again.status, 304);
  assert.strictEqual(again.body, '');
  // The gzip copy is another representation with an ETag of its own.
  const gz = await raw('GET / HTTP/1.1', { 'Accept-Encoding': 'gzip', 'If-None-Match': page.headers.etag });
  assert.strictEqual(gz.status, 200);
  assert.strictEqual(gz.body, 'gz-page');
  const head = await raw('HEAD / HTTP/1.1', { 'Accept-Encoding': 'br' });
  assert.strictEqual(head.status, 200);
  assert.strictEqual(head.body, '');
});
