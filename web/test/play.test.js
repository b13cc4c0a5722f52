// A player's session on a phone in Debian's chromium (360 x 720 CSS pixels at device scale 3,
// touch): the page loads, a tap starts, holding smashes rings, holding on into a dark segment
// crashes, progress survives a reload, and the console stays free of errors. Screenshots of
// play and of the crash go to build/web-test/screenshots/.
'use strict';
const test = require('node:test');
const assert = require('node:assert');
const fs = require('fs');
const path = require('path');
const { root, start, record, kPhone } = require('./harness.js');

const shots = path.join(root, 'build', 'web-test', 'screenshots');
let env;
test.before(async () => {
  fs.mkdirSync(shots, { recursive: true });
  env = await start();
});
test.after(async () => { if (env) await env.stop(); });

const prefs = (page) => page.evaluate(() => JSON.parse(localStorage.getItem('ringfall.prefs') || '{}'));
const gameTime = (page) => page.evaluate(() => Module._rf_game_time());

// A finger held down at (x, y) CSS pixels, through the browser's own touch input.
async function touch(cdp, type, x, y) {
  await cdp.send('Input.dispatchTouchEvent', {
    type, touchPoints: type === 'touchEnd' ? [] : [{ x, y, id: 1, radiusX: 4, radiusY: 4, force: 1 }],
  });
}

// Where the win screen's NEXT LEVEL button sits on this phone, in CSS pixels.
const kNext = { x: 180, y: 470 };

// Holds the finger down at (180, 560) until the ball dies and the run's score is folded into
// the best. Held from the wrong moment the ball may burn through to the finish instead (fire
// mode smashes dark segments too): so when no crash has come for a while, the finger is lifted
// and taps where the win screen's NEXT LEVEL button is (if a level was won, the next one
// starts; if not, the tap is one short drive), then goes down again.
async function holdUntilCrash(page, cdp, onHeld = async () => {}) {
  const crashed = () => page.evaluate(() => (JSON.parse(localStorage.getItem('ringfall.prefs') || '{}').best_scores || 0) > 0);
  const deadline = Date.now() + 150000;
  await touch(cdp, 'touchStart', 180, 560);
  await onHeld();
  while (!(await crashed())) {
    assert.ok(Date.now() < deadline, 'the held finger never crashed the ball');
    try {
      await page.waitForFunction(() => (JSON.parse(localStorage.getItem('ringfall.prefs') || '{}').best_scores || 0) > 0,
        null, { timeout: 15000 });
    } catch (e) {
      await touch(cdp, 'touchEnd', 180, 560);
      await page.touchscreen.tap(kNext.x, kNext.y);
      await page.waitForTimeout(1000);
      await touch(cdp, 'touchStart', 180, 560);
    }
  }
  await touch(cdp, 'touchEnd', 180, 560);
}

test('tap to start, hold to smash, crash, and the progress is still there after a reload', async () => {
  const context = await env.browser.newContext(kPhone);
  const page = await context.newPage();
  const log = record(page);
  const vibrations = [];
  await page.exposeFunction('rfVibrated', (p) => vibrations.push(p));
  await context.addInitScript(() => {
    Object.defineProperty(navigator, 'vibrate', { value: (p) => { window.rfVibrated(p); return true; } });
  });
  await page.goto(`${env.url}?seed=3`);
  await page.waitForFunction(() => window.rfFirstFrameAt !== undefined, null, { timeout: 30000 });
  assert.strictEqual(await page.locator('#loading').isVisible(), false);

  // The drawing buffer is the canvas's CSS size times the device pixel ratio.
  const canvas = await page.evaluate(() => {
    const c = document.getElementById('canvas');
    const r = c.getBoundingClientRect();
    return { w: c.width, h: c.height, cssW: r.width, cssH: r.height, dpr: devicePixelRatio };
  });
  assert.deepStrictEqual([canvas.w, canvas.h], [Math.round(canvas.cssW * 3), Math.round(canvas.cssH * 3)]);
  assert.deepStrictEqual([canvas.cssW, canvas.cssH], [360, 720], 'the canvas fills the portrait screen');
  const scrollable = await page.evaluate(() => document.scrollingElement.scrollHeight > innerHeight);
  assert.strictEqual(scrollable, false);

  await page.touchscreen.tap(180, 560);
  // Sound: a context suspended (as a phone does before the first tap, or on a call) runs
  // again at the next tap.
  const audioState = () => page.evaluate(() => window.rfAudioContexts.map((c) => c.state));
  await page.evaluate(() => Promise.all(window.rfAudioContexts.map((c) => c.suspend())));
  assert.deepStrictEqual(await audioState(), ['suspended']);
  await page.touchscreen.tap(180, 560);
  await page.waitForFunction(() => window.rfAudioContexts.every((c) => c.state === 'running'), null, { timeout: 5000 });
  const cdp = await context.newCDPSession(page);
  // Held, the ball smashes rings (the run's score is stored as it goes); held on, it reaches a
  // dark segment and dies: the score is folded into the best.
  await holdUntilCrash(page, cdp, async () => {
    await page.waitForFunction(() => {
      const p = JSON.parse(localStorage.getItem('ringfall.prefs') || '{}');
      return (p.scores || 0) >= 3 || (p.best_scores || 0) > 0;
    }, null, { timeout: 60000 });
    await page.screenshot({ path: path.join(shots, 'play.png') });
  });
  await page.waitForTimeout(1500);
  await page.screenshot({ path: path.join(shots, 'crash.png') });
  const after = await prefs(page);
  assert.strictEqual(after.scores, 0, 'a crash clears the run score');
  assert.ok(after.best_scores > 0);

  // Vibration is on by default: the crash was felt.
  assert.ok(vibrations.length > 0, 'no vibration');
  assert.deepStrictEqual(vibrations[vibrations.length - 1], [120, 60, 180]);

  await page.reload();
  await page.waitForFunction(() => window.rfFirstFrameAt !== undefined, null, { timeout: 30000 });
  const t0 = await gameTime(page);
  await page.waitForFunction((t) => Module._rf_game_time() > t + 0.5, t0);
  const reloaded = await prefs(page);
  assert.strictEqual(reloaded.best_scores, after.best_scores, 'the best score survives the reload');
  assert.strictEqual(reloaded.first_start_day, after.first_start_day);
  assert.deepStrictEqual(log.errors, []);
  await context.close();
});

test('with vibration switched off nothing vibrates', async () => {
  const context = await env.browser.newContext(kPhone);
  await context.addInitScript(() => {
    window.rfVibrations = [];
    Object.defineProperty(navigator, 'vibrate', { value: (p) => { window.rfVibrations.push(p); return true; } });
    if (!localStorage.getItem('ringfall.prefs')) localStorage.setItem('ringfall.prefs', JSON.stringify({ vibro_mute: 1 }));
  });
  const page = await context.newPage();
  const log = record(page);
  await page.goto(`${env.url}?seed=3`);
  await page.waitForFunction(() => window.rfFirstFrameAt !== undefined, null, { timeout: 30000 });
  const cdp = await context.newCDPSession(page);
  await holdUntilCrash(page, cdp);
  assert.deepStrictEqual(await page.evaluate(() => window.rfVibrations), []);
  assert.deepStrictEqual(log.errors, []);
  await context.close();
});
