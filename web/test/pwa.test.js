// The page as an app a phone keeps: the manifest and its icons, play without a network after
// one visit (the service worker's cache), and a new build that takes over at the next start,
// whole, while a half-deployed one never does.
'use strict';
const test = require('node:test');
const assert = require('node:assert');
const fs = require('fs');
const os = require('os');
const path = require('path');
const { site, program, start, record, kPhone, menuShows } = require('./harness.js');
const { buildSite } = require('../site.js');

// A page-side wait that gives up after 20 s with the text 'timed out', so a worker that never
// settles fails the test instead of hanging it.
const kGiveUp = 'new Promise((r) => setTimeout(() => r("timed out"), 20000))';
const firstFrame = (page) => page.waitForFunction(() => window.rfFirstFrameAt !== undefined, null, { timeout: 30000 });
// The worker is installed and active: the next start is served from its cache.
const workerActive = (page) => page.evaluate(async (giveUp) => Promise.race([eval(giveUp), (async () => {
  const registration = await navigator.serviceWorker.ready;
  const worker = registration.active;
  if (worker.state !== 'activated') await new Promise((r) => worker.addEventListener('statechange', () => worker.state === 'activated' && r()));
  return (await caches.keys()).join(' ');
})()]), kGiveUp);
// The build's files the page fetched: their names, as the address has them.
const fetchedFiles = (page) => page.evaluate(() => performance.getEntriesByType('resource')
  .map((e) => new URL(e.name).pathname.slice(1)).filter((n) => /^ringfall\./.test(n)).sort());
const prefs = (page) => page.evaluate(() => JSON.parse(localStorage.getItem('ringfall.prefs') || '{}'));
const settingsKept = (page) => page.evaluate(() => JSON.parse(localStorage.getItem('ringfall.files') || '{}')['remote_settings.json'] || '');

test('the manifest parses and names the game, and every icon loads at its size', async () => {
  const env = await start();
  try {
    const page = await (await env.browser.newContext(kPhone)).newPage();
    const log = record(page);
    await page.goto(env.url);
    await firstFrame(page);
    const { manifestUrl, theme, links } = await page.evaluate(() => ({
      manifestUrl: document.querySelector('link[rel=manifest]').href,
      theme: document.querySelector('meta[name=theme-color]').content,
      links: ['icon', 'apple-touch-icon'].map((rel) => document.querySelector(`link[rel=${rel}]`).href),
    }));
    const response = await page.request.get(manifestUrl);
    assert.strictEqual(response.headers()['content-type'], 'application/manifest+json');
    const manifest = JSON.parse(await response.text());
    assert.strictEqual(manifest.name, 'Ringfall');
    assert.strictEqual(manifest.short_name, 'Ringfall');
    assert.strictEqual(new URL(manifest.start_url, manifestUrl).href, env.url);
    assert.ok(['standalone', 'fullscreen'].includes(manifest.display), manifest.display);
    assert.strictEqual(manifest.orientation, 'portrait');
    assert.match(manifest.theme_color, /^#[0-9a-f]{6}$/);
    assert.match(manifest.background_color, /^#[0-9a-f]{6}$/);
    assert.strictEqual(theme, manifest.theme_color, "the page's theme colour is not the manifest's");

    const sizeOf = (src) => page.evaluate(async (url) => {
      const img = new Image();
      img.src = url;
      await img.decode();
      return `${img.naturalWidth}x${img.naturalHeight}`;
    }, new URL(src, manifestUrl).href);
    for (const icon of manifest.icons) {
      assert.strictEqual(icon.type, 'image/png');
      assert.strictEqual(await sizeOf(icon.src), icon.sizes, `${icon.src} is not ${icon.sizes}`);
    }
    const sizes = (purpose) => manifest.icons.filter((i) => i.purpose.split(' ').includes(purpose)).map((i) => i.sizes).sort();
    assert.deepStrictEqual(sizes('any'), ['192x192', '512x512']);
    assert.ok(sizes('maskable').length > 0, 'no maskable icon');
    assert.deepStrictEqual([await sizeOf(links[0]), await sizeOf(links[1])], ['32x32', '192x192'], 'favicon, apple-touch-icon');
    assert.deepStrictEqual(log.errors, []);
  } finally {
    await env.stop();
  }
});

test('after one visit the page starts and plays with the network gone; the settings stay network-first', async () => {
  const settings = { '/settings.json': { body: JSON.stringify({ url_instargam: 'https://example.org/first' }) } };
  const env = await start(settings);
  try {
    const context = await env.browser.newContext(kPhone);
    const page = await context.newPage();
    const log = record(page);
    await page.goto(`${env.url}?seed=3&remote=/settings.json`);
    await firstFrame(page);
    assert.match(await workerActive(page), /^ringfall-[0-9a-f]{10}$/);
    // The worker keeps the icons the page names and leaves the 512-pixel one, which only an
    // install fetches, to the network.
    const kept = await page.evaluate(async () => {
      const cache = await caches.open((await caches.keys())[0]);
      return (await cache.keys()).map((r) => new URL(r.url).pathname.slice(1)).sort();
    });
    assert.ok(kept.some((n) => /^icon-192\./.test(n)) && kept.some((n) => /^favicon-32\./.test(n)), kept.join(' '));
    assert.ok(!kept.some((n) => /^icon-512\./.test(n)), `the worker keeps the 512-pixel icon: ${kept.join(' ')}`);
    await page.waitForFunction(() => /first/.test(localStorage.getItem('ringfall.files') || ''), null, { timeout: 30000 });

    // A new answer is taken at the next start: the worker keeps no copy of its own.
    settings['/settings.json'].body = JSON.stringify({ url_instargam: 'https://example.org/second' });
    await page.reload();
    await firstFrame(page);
    await page.waitForFunction(() => /second/.test(localStorage.getItem('ringfall.files') || ''), null, { timeout: 30000 });

    assert.deepStrictEqual(log.errors, []);
    await env.cut();
    await context.setOffline(true);
    await page.reload();
    await firstFrame(page);
    assert.ok(await page.evaluate(() => navigator.serviceWorker.controller !== null));
    await page.waitForTimeout(500);
    assert.ok(await menuShows(page), 'the start menu is not drawn');
    await page.touchscreen.tap(180, 560);
    await page.waitForTimeout(500);
    assert.strictEqual(await menuShows(page), false, 'the tap did not start the level');
    const cdp = await context.newCDPSession(page);
    await cdp.send('Input.dispatchTouchEvent', { type: 'touchStart', touchPoints: [{ x: 180, y: 560, id: 1 }] });
    await page.waitForFunction(() => (JSON.parse(localStorage.getItem('ringfall.prefs') || '{}').scores || 0) > 0, null, { timeout: 30000 });
    await cdp.send('Input.dispatchTouchEvent', { type: 'touchEnd', touchPoints: [] });
    assert.ok((await prefs(page)).scores > 0);
    // The settings request failed, and the last good answer is still there for the game.
    assert.match(await settingsKept(page), /second/);
    assert.deepStrictEqual(log.errors.filter((l) => !/Failed to load resource|remote settings/.test(l)), []);
    await context.close();
  } finally {
    await env.stop();
  }
});

// Waits for pageFunction through the page's own reloads (their navigations end evaluations).
async function until(page, pageFunction) {
  const deadline = Date.now() + 30000;
  for (;;) {
    try {
      return await page.waitForFunction(pageFunction, null, { timeout: Math.max(1, deadline - Date.now()) });
    } catch (e) {
      if (!/context was destroyed|navigation/i.test(e.message) || Date.now() > deadline) throw e;
    }
  }
}

test('a new build takes over at the next start, whole, and a half-deployed one never does', async (t) => {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'ringfall-update-'));
  t.after(() => fs.rmSync(dir, { recursive: true, force: true }));
  const live = path.join(dir, 'live');
  const deploy = (from) => {
    fs.rmSync(live, { recursive: true, force: true });
    fs.cpSync(from, live, { recursive: true });
  };
  deploy(site);
  // The next build: the same program with one line more, so its script has another name and
  // the rest keep theirs.
  const input = path.join(dir, 'program');
  fs.mkdirSync(input);
  for (const f of ['ringfall.wasm', 'ringfall.data']) fs.copyFileSync(path.join(program, f), path.join(input, f));
  fs.writeFileSync(path.join(input, 'ringfall.js'), fs.readFileSync(path.join(program, 'ringfall.js'), 'utf8') + "\nglobalThis.rfBuild = 'next';\n");
  const next = buildSite({ program: input, icons: path.join(program, 'icons'), out: path.join(dir, 'next'), compressFiles: false });
  const nextFiles = Object.keys(next.files).filter((n) => /^ringfall\./.test(n)).sort();

  const env = await start({}, live);
  try {
    const page = await (await env.browser.newContext(kPhone)).newPage();
    const log = record(page);
    await page.goto(env.url);
    await firstFrame(page);
    const firstCache = await workerActive(page);
    const firstFiles = await fetchedFiles(page);
    assert.notDeepStrictEqual(firstFiles, nextFiles);
    await page.evaluate(() => { window.rfSamePage = true; });
    const update = () => page.evaluate(async (giveUp) => Promise.race([eval(giveUp), (async () => {
      const registration = await navigator.serviceWorker.getRegistration();
      await registration.update();
      const worker = registration.installing || registration.waiting;
      if (!worker) return 'no new worker';
      if (worker.state === 'installed' || worker.state === 'redundant') return worker.state;
      return new Promise((resolve) => worker.addEventListener('statechange', () => {
        if (worker.state === 'installed' || worker.state === 'redundant') resolve(worker.state);
      }));
    })()]), kGiveUp);

    // Half deployed: the new worker and page, but the script is still being written.
    deploy(path.join(dir, 'next'));
    const script = nextFiles.find((n) => n.endsWith('.js'));
    fs.writeFileSync(path.join(live, script), 'var Module');
    assert.strictEqual(await update(), 'redundant', 'a worker installed a build with a wrong file');

    // Deployed in full: installed, and waiting while the old build's page runs on.
    deploy(path.join(dir, 'next'));
    assert.strictEqual(await update(), 'installed');
    assert.strictEqual(await page.evaluate(() => window.rfSamePage && window.rfBuild), undefined);
    assert.deepStrictEqual(await page.evaluate(async () => (await caches.keys()).sort()), [firstCache, `ringfall-${next.version}`].sort());

    // The next start: the new build from the first file to the last. The old build's page
    // reloads itself as soon as the new worker takes over, maybe before its own load event:
    // wait for the navigation to begin, then for the new build's first frame.
    await page.reload({ waitUntil: 'commit' });
    await until(page, () => window.rfBuild === 'next' && window.rfFirstFrameAt !== undefined);
    assert.deepStrictEqual(await fetchedFiles(page), nextFiles);
    assert.deepStrictEqual(await page.evaluate(() => caches.keys()), [`ringfall-${next.version}`], 'the old build was kept');
    await page.waitForTimeout(500);
    assert.ok(await menuShows(page));
    assert.deepStrictEqual(log.errors, []);
  } finally {
    await env.stop();
  }
});
