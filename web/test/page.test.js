// The browser build in Debian's chromium with a phone's viewport: the page loads the game,
// progress survives a reload, a browser that refuses storage costs nothing but a log line, the
// WebGL context and the 3D part's resolution suit the screen's density, a pause screen waits
// after the tab was hidden, and a phone turned on its side keeps a portrait column.
'use strict';
const test = require('node:test');
const assert = require('node:assert');
const fs = require('fs');
const path = require('path');
const { root, start, record, kPhone, darkShare, menuShows } = require('./harness.js');

const shots = path.join(root, 'build', 'web-test', 'screenshots');
let env;
test.before(async () => {
  fs.mkdirSync(shots, { recursive: true });
  env = await start();
});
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

// Hidden, then shown again, as when the player switches apps (faked: headless chromium never
// hides a page of its own accord).
const setHidden = (page, hidden) => page.evaluate((h) => {
  Object.defineProperty(document, 'hidden', { value: h, configurable: true });
  Object.defineProperty(document, 'visibilityState', { value: h ? 'hidden' : 'visible', configurable: true });
  document.dispatchEvent(new Event('visibilitychange'));
}, hidden);

// Each way to go on from the pause screen, at the spot where on the start menu it would start
// the level; the same input a second time is the game's and starts it.
for (const [how, goOn] of [
  ['a tap', (page) => page.touchscreen.tap(180, 560)],
  ['a click', (page) => page.mouse.click(180, 560)],
  ['the space bar', (page) => page.keyboard.press('Space')],
]) {
  test(`back from a hidden tab the game waits on a pause screen with its clock stopped, and ${how} goes on without reaching the game`, async () => {
    const context = await env.browser.newContext(kPhone);
    const page = await context.newPage();
    const log = record(page);
    await page.goto(`${env.url}?seed=1`);
    await page.waitForFunction(() => window.rfFirstFrameAt !== undefined);
    assert.strictEqual(await page.locator('#loading').isVisible(), false, 'the loading indicator stayed');
    const gameTime = () => page.evaluate(() => Module._rf_game_time());
    await page.waitForFunction(() => Module._rf_game_time() > 0.5);
    assert.strictEqual(await page.locator('#pause').isVisible(), false);
    assert.ok(await menuShows(page));

    await setHidden(page, true);
    const hiddenAt = await gameTime();
    await page.waitForTimeout(1000);
    assert.strictEqual(await gameTime(), hiddenAt, 'the game clock ran while the tab was hidden');
    await setHidden(page, false);
    assert.ok(await page.locator('#pause').isVisible(), 'no pause screen after the tab came back');
    assert.match(await page.locator('#pause').innerText(), /TAP TO CONTINUE/);
    await page.waitForTimeout(1000);
    assert.strictEqual(await gameTime(), hiddenAt, 'the game went on behind the pause screen');

    await goOn(page);
    await page.waitForFunction((t) => Module._rf_game_time() > t, hiddenAt);
    assert.ok(await gameTime() - hiddenAt < 0.2, 'the time away was played');
    assert.strictEqual(await page.locator('#pause').isVisible(), false);
    await page.waitForTimeout(500);
    assert.ok(await menuShows(page), `${how} on the pause screen reached the game and started the level`);
    await goOn(page);
    await page.waitForTimeout(500);
    assert.strictEqual(await menuShows(page), false, `${how} on the start menu did not start the level`);
    assert.deepStrictEqual(log.errors, []);
    await context.close();
  });
}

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

// A phone turned on its side (720 x 360): the game keeps the largest portrait column that fits,
// centred, the bars black with a hint to turn the phone in one of them; turned back, the whole
// screen again, in the same page.
test('turned on its side the phone shows a centred portrait column and a hint, turned back the whole screen, without a reload', async () => {
  const context = await env.browser.newContext(kPhone);
  const page = await context.newPage();
  const log = record(page);
  await page.goto(`${env.url}?seed=1`);
  await page.waitForFunction(() => window.rfFirstFrameAt !== undefined);
  await page.evaluate(() => { window.rfSamePage = true; });
  const layout = () => page.evaluate(() => {
    const c = document.getElementById('canvas').getBoundingClientRect();
    const turn = document.getElementById('turn');
    const hint = turn.getBoundingClientRect();
    return {
      column: [c.left, c.top, c.width, c.height], buffer: [document.getElementById('canvas').width, document.getElementById('canvas').height],
      hint: getComputedStyle(turn).display !== 'none' ? { text: turn.innerText, right: hint.right, top: hint.top, bottom: hint.bottom } : null,
    };
  });

  await page.setViewportSize({ width: 720, height: 360 });
  await page.waitForFunction(() => document.getElementById('canvas').width === 608);
  const side = await layout();
  assert.deepStrictEqual(side.column, [258.75, 0, 202.5, 360], 'not the largest 9:16 column, centred');
  assert.deepStrictEqual(side.buffer, [608, 1080]);
  assert.ok(side.hint, 'no hint to turn the phone');
  assert.match(side.hint.text, /TURN YOUR PHONE/);
  assert.ok(side.hint.right <= side.column[0] && side.hint.top >= 0 && side.hint.bottom <= 360, `the hint covers the game: ${JSON.stringify(side)}`);
  const frames = await page.evaluate(() => Module._rf_frame_count());
  await page.waitForFunction((n) => Module._rf_frame_count() > n + 10, frames);
  const shot = await page.screenshot({ scale: 'css', path: path.join(shots, 'landscape.png') });
  assert.strictEqual(darkShare(shot, { x: 470, y: 0, w: 250, h: 360 }), 1, 'the right-hand bar is not black');
  assert.ok(darkShare(shot, { x: 265, y: 0, w: 190, h: 360 }) < 0.5, 'the column shows no game');

  await page.setViewportSize({ width: 360, height: 720 });
  await page.waitForFunction(() => document.getElementById('canvas').width === 1080);
  const upright = await layout();
  assert.deepStrictEqual(upright.column, [0, 0, 360, 720]);
  assert.deepStrictEqual(upright.buffer, [1080, 2160]);
  assert.strictEqual(upright.hint, null, 'the hint stayed');
  assert.strictEqual(await page.evaluate(() => window.rfSamePage), true, 'the page was loaded again');
  await page.waitForTimeout(300);
  assert.ok(await menuShows(page), 'the start menu is not drawn over the whole screen');
  assert.deepStrictEqual(log.errors, []);
  await context.close();
});
