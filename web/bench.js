#!/usr/bin/env node
// The browser build's size and speed in headless chromium (a benchmark, not a test):
//   node web/bench.js [--seconds S] [--settle S] [--runs N] [--headless] [--quality Q]
// (--headless: the game without drawing, to tell the game's own time from the renderer's)
// - the site: each file of build/web as it is and as its .br and .gz, and the sums;
// - transfer: what a first visit costs on the wire, counted by the server: the page's own
//   downloads up to the first frame, then what the service worker fetches for its cache (by
//   then mostly revalidations of files the browser has), in the coding the browser took;
// - first frame: milliseconds from navigation to the game's first frame on screen (median of
//   N fresh loads);
// - frame times during play: the page's animation-frame intervals while the bot plays, after
//   --settle seconds of play (the 3D part's resolution finds its level), on two phones held
//   upright at device scale 3: 360 x 720 (a 1080 x 2160 canvas) and 412 x 915 (1236 x 2745);
//   beside each, the same measurement of a page that only fills its canvas once a frame (one
//   full-screen pass of a small shader, WebGL2 alone), which shows what the machine's load
//   leaves of 60 fps.
// Needs the built site (./ringfall.sh web builds it) and playwright-core (web/test/package.json;
// run with NODE_PATH pointing at its node_modules, as ./ringfall.sh web-bench does).
'use strict';
const fs = require('fs');
const path = require('path');
const { start, kPhone, site } = require('./test/harness.js');

// The phones the frame times are measured on.
const kPhones = [kPhone, { ...kPhone, viewport: { width: 412, height: 915 } }];

// The page that only fills its canvas: one triangle over it, a gradient, every frame.
const kFillPage = `<!doctype html><meta name="viewport" content="width=device-width">
<style>html,body{margin:0;height:100%;overflow:hidden}canvas{width:100vw;height:100vh;display:block}</style>
<canvas id="canvas"></canvas><script>
const c = document.getElementById('canvas');
c.width = Math.round(innerWidth * devicePixelRatio);
c.height = Math.round(innerHeight * devicePixelRatio);
const gl = c.getContext('webgl2', { antialias: false, depth: false });
const sh = (type, src) => { const s = gl.createShader(type); gl.shaderSource(s, src); gl.compileShader(s); return s; };
const p = gl.createProgram();
gl.attachShader(p, sh(gl.VERTEX_SHADER, \`#version 300 es
out vec2 uv;
void main() { vec2 q = vec2(float((gl_VertexID << 1) & 2), float(gl_VertexID & 2)); uv = q; gl_Position = vec4(q * 2.0 - 1.0, 0.0, 1.0); }\`));
gl.attachShader(p, sh(gl.FRAGMENT_SHADER, \`#version 300 es
precision highp float; in vec2 uv; out vec4 o;
void main() { float t = smoothstep(0.0, 1.0, uv.y); o = vec4(mix(vec3(0.9, 0.5, 0.4), vec3(0.3, 0.6, 0.9), t), 1.0); }\`));
gl.linkProgram(p);
gl.useProgram(p);
gl.viewport(0, 0, c.width, c.height);
const frame = () => { gl.drawArrays(gl.TRIANGLES, 0, 3); requestAnimationFrame(frame); };
window.rfFirstFrameAt = performance.now();
requestAnimationFrame(frame);
</script>`;

const args = process.argv.slice(2);
const opt = (name, def) => {
  const i = args.indexOf(name);
  return i >= 0 ? Number(args[i + 1]) : def;
};
const seconds = opt('--seconds', 20);
const settle = opt('--settle', 3);
const runs = opt('--runs', 5);
const headless = (args.includes('--headless') ? 'headless&seconds=3600&' : '') +
  (args.includes('--quality') ? `quality=${opt('--quality', 2)}&` : '');

const pct = (sorted, p) => sorted[Math.min(sorted.length - 1, Math.floor(p / 100 * sorted.length))];

const kb = (bytes) => (bytes / 1024).toFixed(1).padStart(8);

function siteSizes() {
  const rows = [];
  for (const name of fs.readdirSync(site).filter((n) => !/\.(br|gz)$/.test(n))) {
    const size = (ext) => {
      const f = path.join(site, name + ext);
      return fs.existsSync(f) ? fs.statSync(f).size : fs.statSync(path.join(site, name)).size;
    };
    rows.push({ name, bytes: size(''), br: size('.br'), gz: size('.gz') });
  }
  rows.sort((a, b) => b.br - a.br);
  console.log(`the site (${site}): file, as it is, as Brotli, as gzip (a file that does not compress is sent as it is)`);
  const total = { name: 'total', bytes: 0, br: 0, gz: 0 };
  for (const r of rows) {
    for (const k of ['bytes', 'br', 'gz']) total[k] += r[k];
    console.log(`  ${r.name.padEnd(28)} ${kb(r.bytes)} KB ${kb(r.br)} KB ${kb(r.gz)} KB`);
  }
  console.log(`  ${'total'.padEnd(28)} ${kb(total.bytes)} KB ${kb(total.br)} KB ${kb(total.gz)} KB`);
}

// A first visit, counted at the server: up to the first frame, then until the service worker
// has filled its cache.
async function firstVisit(env) {
  const sent = [];
  const onSent = (s) => sent.push(s);
  env.server.on('sent', onSent);
  const r = await load(env, '?seed=1');
  const atFirstFrame = sent.length;
  await r.page.evaluate(async () => {
    const worker = (await navigator.serviceWorker.ready).active;
    if (worker.state !== 'activated') await new Promise((ok) => worker.addEventListener('statechange', () => worker.state === 'activated' && ok()));
  });
  env.server.off('sent', onSent);
  await r.context.close();
  const sum = (list) => list.reduce((n, s) => n + s.bytes, 0);
  console.log('transfer of a first visit, as the server sent it:');
  for (const s of sent.slice(0, atFirstFrame)) {
    console.log(`  ${s.path.padEnd(34)} ${kb(s.bytes)} KB ${s.status} ${s.encoding || 'identity'}`);
  }
  console.log(`  ${'up to the first frame'.padEnd(34)} ${kb(sum(sent.slice(0, atFirstFrame)))} KB`);
  for (const s of sent.slice(atFirstFrame)) {
    console.log(`  ${s.path.padEnd(34)} ${kb(s.bytes)} KB ${s.status} ${s.encoding || 'identity'}`);
  }
  console.log(`  ${'in all, the worker\'s cache filled'.padEnd(34)} ${kb(sum(sent))} KB`);
}

// The page's animation-frame intervals for `seconds`, summed up in a line.
async function frameTimes(r, what) {
  const info = await r.page.evaluate(() => {
    const c = document.getElementById('canvas');
    return `${c.width} x ${c.height} canvas, device pixel ratio ${devicePixelRatio}`;
  });
  const stamps = await r.page.evaluate((ms) => new Promise((resolve) => {
    const out = [];
    const end = performance.now() + ms;
    const step = (t) => {
      out.push(t);
      if (t < end) requestAnimationFrame(step);
      else resolve(out);
    };
    requestAnimationFrame(step);
  }), seconds * 1000);
  const gaps = [];
  for (let i = 1; i < stamps.length; ++i) gaps.push(stamps[i] - stamps[i - 1]);
  gaps.sort((a, b) => a - b);
  const fps = (stamps.length - 1) / ((stamps[stamps.length - 1] - stamps[0]) / 1000);
  const slow = gaps.filter((g) => g > 20).length;
  console.log(`${what} (${info}, ${seconds} s, ${gaps.length} frames): ` +
    `${fps.toFixed(1)} fps, median ${pct(gaps, 50).toFixed(2)} ms, p95 ${pct(gaps, 95).toFixed(2)} ms, ` +
    `p99 ${pct(gaps, 99).toFixed(2)} ms, max ${gaps[gaps.length - 1].toFixed(2)} ms, ` +
    `${slow} over 20 ms`);
}

async function load(env, query, phone = kPhone) {
  const context = await env.browser.newContext(phone);
  const page = await context.newPage();
  const errors = [];
  const scales = [];
  page.on('console', (m) => {
    if (m.type() === 'error') errors.push(m.text());
    const s = /renders at (\d+) %/.exec(m.text());
    if (s) scales.push(Number(s[1]));
  });
  await page.goto(env.url + query);
  await page.waitForFunction(() => window.rfFirstFrameAt !== undefined, null, { timeout: 60000 });
  const firstFrame = await page.evaluate(() => window.rfFirstFrameAt);
  return { context, page, firstFrame, errors, scales };
}

(async () => {
  const env = await start({ '/fill.html': { type: 'text/html', body: kFillPage } });
  try {
    siteSizes();
    await firstVisit(env);
    const firsts = [];
    for (let i = 0; i < runs; ++i) {
      const r = await load(env, `?${headless}seed=1`);
      firsts.push(r.firstFrame);
      await r.page.waitForTimeout(300);
      await r.context.close();
    }
    firsts.sort((a, b) => a - b);
    console.log(`first frame after navigation: median ${pct(firsts, 50).toFixed(0)} ms, ` +
      `best ${firsts[0].toFixed(0)} ms, worst ${firsts[firsts.length - 1].toFixed(0)} ms (${runs} loads)`);

    for (const phone of kPhones) {
      for (const fill of [false, true]) {
        const r = await load(env, fill ? 'fill.html' : `?${headless}seed=1&autoplay=1000`, phone);
        await r.page.waitForTimeout(settle * 1000);
        await frameTimes(r, fill ? 'a page that only fills its canvas' : 'frame times during play');
        if (!fill) {
          console.log(`  the 3D part's lowest resolution in the run: ${r.scales.length ? Math.min(...r.scales) : 100} % of the quality level's`);
        }
        if (r.errors.length) console.log(`console errors: ${r.errors.join(' | ')}`);
        await r.context.close();
      }
    }
  } finally {
    await env.stop();
  }
})().catch((e) => {
  console.error(e);
  process.exit(1);
});
