// Remote settings in the page: fetched with the browser's fetch from the page's own site,
// kept for the next visit (the data folder's cache lives in localStorage), and a bad answer
// (an error status, an oversized or broken body) changes nothing and stops nothing.
'use strict';
const test = require('node:test');
const assert = require('node:assert');
const { start, record, kPhone } = require('./harness.js');

const good = JSON.stringify({ inapp_rate_level_android: 3, url_instargam: 'https://example.org/ringfall' });
let env;
test.before(async () => {
  env = await start({
    '/settings.json': { body: good },
    '/broken.json': { body: '{"inapp_rate_level_android": 3' },
    '/failing.json': { status: 500, body: '{}' },
    '/huge.json': { body: JSON.stringify({ pad: 'x'.repeat(70 * 1024) }) },
  });
});
test.after(async () => { if (env) await env.stop(); });

const cached = (page) => page.evaluate(() => {
  const files = JSON.parse(localStorage.getItem('ringfall.files') || '{}');
  return files['remote_settings.json'] || null;
});

test('a good answer is taken and kept for the next visit', async () => {
  const context = await env.browser.newContext(kPhone);
  const page = await context.newPage();
  const log = record(page);
  await page.goto(`${env.url}?seed=1&remote=/settings.json`);
  await page.waitForFunction(() => {
    const files = JSON.parse(localStorage.getItem('ringfall.files') || '{}');
    return /inapp_rate_level_android/.test(files['remote_settings.json'] || '');
  }, null, { timeout: 30000 });
  assert.match(await cached(page), /https:\/\/example\.org\/ringfall/);
  assert.deepStrictEqual(log.errors, []);
  await context.close();
});

for (const path of ['/broken.json', '/failing.json', '/huge.json', '/missing.json']) {
  test(`an answer from ${path} leaves the defaults and the game plays on`, async () => {
    const context = await env.browser.newContext(kPhone);
    const page = await context.newPage();
    const log = record(page);
    await page.goto(`${env.url}?seed=1&remote=${path}`);
    await page.waitForFunction(() => window.rfFirstFrameAt !== undefined, null, { timeout: 30000 });
    const t = await page.evaluate(() => Module._rf_game_time());
    await page.waitForFunction((t0) => Module._rf_game_time() > t0 + 2, t, { timeout: 30000 });
    assert.strictEqual(await cached(page), null);
    // The browser reports a failed load of the missing file or the error status itself.
    assert.deepStrictEqual(log.errors.filter((l) => !/Failed to load resource/.test(l)), []);
    await context.close();
  });
}
