// The browser build in Debian's chromium with a phone's viewport: the page loads the game,
// progress survives a reload, a browser that refuses storage costs nothing but a log line, and
// the WebGL context and the 3D part's resolution suit the screen's density.
'use strict';
const test = require('node:test');
const assert = require('node:assert');
const { start, record, kPhone } = require('./harness.js');

let env;
test.before(async () => { env = await start(); });
test.after(async () => { if (env) await env.stop(); });

async function storedPrefs(page) {
  const text = await page.evaluate(() => localStorage.getItem('ringfall.prefs'));
  assert.ok(text, 'nothing stored under ringfall.prefs');
  return JSON.parse(text);
}

test('the bot plays a level in the page and its progress survives a reload', async () => {
  const context = await env.browser.newContext(kPhone);
  const page = await context.newPage();
  const log = record(page);
  await page.goto(`${env.url}?headless&autoplay=1&seed=1`);
  await log.waitFor(/autoplay: played 1 level/);
  const first = await storedPrefs(page);
  assert.strictEqual(typeof first.first_start_day, 'string');
  assert.ok(Number.isInteger(first.scores) && first.scores > 0, JSON.stringify(first));

  const before = log.lines.length;
  await page.goto(`${env.url}?headless&autoplay=1&seed=2`);
  await log.waitFor(/autoplay: played 1 level/, { from: before });
  const second = await storedPrefs(page);
  assert.strictEqual(second.first_start_day, first.first_start_day, 'the first launch was read back');
  assert.ok((second.best_scores || 0) >= (first.best_scores || 0), 'the best score is never lowered');
  assert.deepStrictEqual(log.errors, []);
  await context.close();
});

// Private modes and full quotas throw from setItem; some browsers throw on any access.
for (const [what, script] of [
  ['a full quota', () => {
    Storage.prototype.setItem = function () {
      throw new DOMException('The quota has been exceeded.', 'QuotaExceededError');
    };
  }],
  ['storage switched off', () => {
    Object.defineProperty(window, 'localStorage', {
      get() { throw new DOMException('Access is denied for this document.', 'SecurityError'); },
    });
  }],
]) {
  test(`with ${what} the game logs it once and plays on`, async () => {
    const context = await env.browser.newContext(kPhone);
    await context.addInitScript(script);
    const page = await context.newPage();
    const log = record(page);
    await page.goto(`${env.url}?headless&autoplay=1&seed=1`);
    await log.waitFor(/autoplay: played 1 level/);
    const refusals = log.errors.filter((l) => /preferences: could not/.test(l));
    assert.strictEqual(refusals.length, 1, log.errors.join('\n'));
    assert.deepStrictEqual(log.errors.filter((l) => !/preferences: could not/.test(l)), []);
    await context.close();
  });
}

test('the loading indicator goes at the first frame and the game clock stops while the tab is hidden', async () => {
  const context = await env.browser.newContext(kPhone);
  const page = await context.newPage();
  const log = record(page);
  await page.goto(`${env.url}?seed=1`);
  await page.waitForFunction(() => window.rfFirstFrameAt !== undefined);
  assert.strictEqual(await page.locator('#loading').isVisible(), false);
  const gameTime = () => page.evaluate(() => Module._rf_game_time());
  await page.waitForFunction(() => Module._rf_game_time() > 0.5);

  const setHidden = (hidden) => page.evaluate((h) => {
    Object.defineProperty(document, 'hidden', { value: h, configurable: true });
    Object.defineProperty(document, 'visibilityState', { value: h ? 'hidden' : 'visible', configurable: true });
    document.dispatchEvent(new Event('visibilitychange'));
  }, hidden);
  await setHidden(true);
  const hiddenAt = await gameTime();
  await page.waitForTimeout(1000);
  assert.strictEqual(await gameTime(), hiddenAt, 'the game clock ran while the tab was hidden');
  await setHidden(false);
  await page.waitForFunction((t) => Module._rf_game_time() > t, hiddenAt);
  const shownAt = await gameTime();
  assert.ok(shownAt - hiddenAt < 0.2, `the time away was played: ${hiddenAt} -> ${shownAt}`);
  assert.deepStrictEqual(log.errors, []);
  await context.close();
});

// The canvas's WebGL context leaves multisampling and the depth buffer to the renderer, which
// draws the 3D part into its own target: on a dense phone screen at two pixels per CSS pixel
// and without multisampling, at device scale 2 and below at every pixel with 4x.
for (const [scale, quality] of [
  [3, '3D at 67 % resolution, no multisampling'],
  [2, '3D at 100 % resolution, 4x multisampling'],
  [1, '3D at 100 % resolution, 4x multisampling'],
]) {
  test(`at device scale ${scale}: ${quality}`, async () => {
    const context = await env.browser.newContext({ ...kPhone, deviceScaleFactor: scale });
    const page = await context.newPage();
    const log = record(page);
    await page.goto(`${env.url}?quality=2&seed=1`);
    await page.waitForFunction(() => window.rfFirstFrameAt !== undefined, null, { timeout: 30000 });
    const line = await log.waitFor(/rendering quality/);
    assert.match(line, new RegExp(`level 2 \\(${quality},`));
    const attributes = await page.evaluate(() => {
      const a = document.getElementById('canvas').getContext('webgl2').getContextAttributes();
      return { antialias: a.antialias, depth: a.depth, alpha: a.alpha };
    });
    assert.deepStrictEqual(attributes, { antialias: false, depth: false, alpha: false });
    await page.waitForTimeout(500);  // a few frames drawn through the renderer's own target
    assert.deepStrictEqual(log.errors, []);
    await context.close();
  });
}
