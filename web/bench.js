#!/usr/bin/env node
// The browser build's size and speed in headless chromium (a benchmark, not a test):
//   node web/bench.js [--seconds S] [--runs N] [--headless] [--quality Q]
// (--headless: the game without drawing, to tell the game's own time from the renderer's)
// - transfer: what the page downloads, as the server sends it (gzip), file by file and in all;
// - first frame: milliseconds from navigation to the game's first frame on screen (median of
//   N fresh loads);
// - frame times during play: the page's animation-frame intervals while the bot plays, on a
//   phone viewport of 360 x 720 at device scale 3 (a 1080 x 2160 canvas).
// Needs the built site (./ringfall.sh web builds it) and playwright-core (web/test/package.json;
// run with NODE_PATH pointing at its node_modules, as ./ringfall.sh web-bench does).
'use strict';
const { start, kPhone } = require('./test/harness.js');

const args = process.argv.slice(2);
const opt = (name, def) => {
  const i = args.indexOf(name);
  return i >= 0 ? Number(args[i + 1]) : def;
};
const seconds = opt('--seconds', 20);
const runs = opt('--runs', 5);
const headless = (args.includes('--headless') ? 'headless&seconds=3600&' : '') +
  (args.includes('--quality') ? `quality=${opt('--quality', 2)}&` : '');

const pct = (sorted, p) => sorted[Math.min(sorted.length - 1, Math.floor(p / 100 * sorted.length))];

async function load(env, query) {
  const context = await env.browser.newContext(kPhone);
  const page = await context.newPage();
  const files = [];
  page.on('requestfinished', async (req) => {
    const sizes = await req.sizes();
    files.push({ url: new URL(req.url()).pathname, bytes: sizes.responseBodySize });
  });
  const errors = [];
  page.on('console', (m) => { if (m.type() === 'error') errors.push(m.text()); });
  await page.goto(env.url + query);
  await page.waitForFunction(() => window.rfFirstFrameAt !== undefined, null, { timeout: 60000 });
  const firstFrame = await page.evaluate(() => window.rfFirstFrameAt);
  return { context, page, files, firstFrame, errors };
}

(async () => {
  const env = await start();
  try {
    const firsts = [];
    let files = [];
    for (let i = 0; i < runs; ++i) {
      const r = await load(env, `?${headless}seed=1`);
      firsts.push(r.firstFrame);
      await r.page.waitForTimeout(300);
      files = r.files;
      await r.context.close();
    }
    firsts.sort((a, b) => a - b);
    console.log('transfer (gzip, as served):');
    let total = 0;
    for (const f of files.sort((a, b) => b.bytes - a.bytes)) {
      total += f.bytes;
      console.log(`  ${f.url.padEnd(20)} ${(f.bytes / 1024).toFixed(1).padStart(8)} KB`);
    }
    console.log(`  ${'total'.padEnd(20)} ${(total / 1024).toFixed(1).padStart(8)} KB (${(total / 1048576).toFixed(3)} MB)`);
    console.log(`first frame after navigation: median ${pct(firsts, 50).toFixed(0)} ms, ` +
      `best ${firsts[0].toFixed(0)} ms, worst ${firsts[firsts.length - 1].toFixed(0)} ms (${runs} loads)`);

    const r = await load(env, `?${headless}seed=1&autoplay=1000`);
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
    console.log(`frame times during play (${info}, ${seconds} s, ${gaps.length} frames): ` +
      `${fps.toFixed(1)} fps, median ${pct(gaps, 50).toFixed(2)} ms, p95 ${pct(gaps, 95).toFixed(2)} ms, ` +
      `p99 ${pct(gaps, 99).toFixed(2)} ms, max ${gaps[gaps.length - 1].toFixed(2)} ms, ` +
      `${slow} over 20 ms`);
    if (r.errors.length) console.log(`console errors: ${r.errors.join(' | ')}`);
    await r.context.close();
  } finally {
    await env.stop();
  }
})().catch((e) => {
  console.error(e);
  process.exit(1);
});
