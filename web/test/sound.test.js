// The game's sound in Debian's chromium on a phone: the smashes are placed left and right
// (each voice has a WebAudio panner, moved off the middle where a ring breaks off it) and
// everything plays through the room (a convolver after the master gain). The page records
// the nodes as the game makes them.
'use strict';
const test = require('node:test');
const assert = require('node:assert');
const { start, record, kPhone } = require('./harness.js');

let env;
test.before(async () => { env = await start(); });
test.after(async () => { if (env) await env.stop(); });

test('smashes are heard left and right of the middle, in a room', async () => {
  const context = await env.browser.newContext(kPhone);
  await context.addInitScript(() => {
    // Every panner's side-to-side place as the game last set it, and the convolvers made.
    window.rfPanners = [];
    window.rfConvolvers = 0;
    const proto = (window.AudioContext || window.webkitAudioContext).prototype;
    const createPanner = proto.createPanner;
    proto.createPanner = function () {
      const p = createPanner.call(this);
      const seen = { min: 0, max: 0 };
      window.rfPanners.push(seen);
      const x = p.positionX;
      const value = Object.getOwnPropertyDescriptor(AudioParam.prototype, 'value');
      Object.defineProperty(x, 'value', {
        get() { return value.get.call(x); },
        set(v) {
          seen.min = Math.min(seen.min, v);
          seen.max = Math.max(seen.max, v);
          value.set.call(x, v);
        },
      });
      return p;
    };
    const createConvolver = proto.createConvolver;
    proto.createConvolver = function () {
      window.rfConvolvers += 1;
      return createConvolver.call(this);
    };
  });
  const page = await context.newPage();
  const log = record(page);
  await page.goto(`${env.url}?seed=3`);
  await page.waitForFunction(() => window.rfFirstFrameAt !== undefined, null, { timeout: 30000 });
  await page.touchscreen.tap(180, 560);  // the gesture that lets sound start
  await page.waitForFunction(() => window.rfAudioContexts.every((c) => c.state === 'running'), null, { timeout: 5000 });
  const cdp = await context.newCDPSession(page);
  await cdp.send('Input.dispatchTouchEvent', { type: 'touchStart', touchPoints: [{ x: 180, y: 560, id: 1 }] });
  // Held until some rings are smashed, each smash placed by where its ring broke.
  await page.waitForFunction(() => {
    const p = JSON.parse(localStorage.getItem('ringfall.prefs') || '{}');
    return (p.scores || 0) >= 8 || (p.best_scores || 0) > 0;
  }, null, { timeout: 60000 });
  await cdp.send('Input.dispatchTouchEvent', { type: 'touchEnd', touchPoints: [] });

  const { panners, convolvers } = await page.evaluate(() => ({ panners: window.rfPanners, convolvers: window.rfConvolvers }));
  assert.ok(panners.length > 0, 'the voices have panners');
  assert.ok(panners.some((p) => p.min < -0.1), 'something was placed to the left');
  assert.ok(panners.some((p) => p.max > 0.1), 'something was placed to the right');
  assert.strictEqual(convolvers, 1, 'one room for the whole mix');
  assert.deepStrictEqual(log.errors, []);
  await context.close();
});
