// The licences screen on a phone (360 x 720 CSS pixels at device scale 3, touch): the settings
// panel opens it over the start menu, its text comes from the packed content (a missing file
// is logged as an error), NEXT turns the page, CLOSE goes back to the menu. A screenshot of its
// first page goes to build/web-test/screenshots/licences.png.
'use strict';
const test = require('node:test');
const assert = require('node:assert');
const { execFileSync } = require('child_process');
const fs = require('fs');
const path = require('path');
const { root, start, record, kPhone, menuShows } = require('./harness.js');

const shots = path.join(root, 'build', 'web-test', 'screenshots');
let env;
test.before(async () => {
  fs.mkdirSync(shots, { recursive: true });
  env = await start();
});
test.after(async () => { if (env) await env.stop(); });

// Where the controls sit on this phone, CSS pixels: the layout's 1080 x 1920 reference at a
// third of its size, bottom-anchored controls from the screen's bottom edge.
const kSettings = { x: 105, y: 663 };
const kLicencesRow = { x: 180, y: 555 };
const kNext = { x: 280, y: 557 };
const kClose = { x: 180, y: 673 };
// The card's text, inside its white card (which spans y 70 to 590).
const kBody = { x: 20, y: 125, w: 310, h: 390 };

// The share of pixels above a brightness (0 to 100 %) in a region of a CSS-scale screenshot.
function shareAbove(png, percent, { x, y, w, h }) {
  const out = execFileSync('convert', ['png:-', '-crop', `${w}x${h}+${x}+${y}`, '+repage', '-colorspace', 'Gray',
    '-threshold', `${percent}%`, '-format', '%[fx:mean]', 'info:'], { input: png });
  return Number(out.toString());
}
// The white card, and the text's ink on it (the text is a dark grey, anti-aliased).
const light = (png) => shareAbove(png, 90, kBody);
const ink = (png) => 1 - shareAbove(png, 60, kBody);

test('the settings panel opens the licences, NEXT turns the page and CLOSE returns to the menu', async () => {
  const context = await env.browser.newContext(kPhone);
  const page = await context.newPage();
  const log = record(page);
  await page.goto(`${env.url}?seed=3`);
  await page.waitForFunction(() => window.rfFirstFrameAt !== undefined, null, { timeout: 30000 });
  const settle = () => page.waitForTimeout(400);

  await page.touchscreen.tap(kSettings.x, kSettings.y);
  await settle();
  await page.touchscreen.tap(kLicencesRow.x, kLicencesRow.y);
  await settle();
  const first = await page.screenshot({ scale: 'css' });
  await page.screenshot({ path: path.join(shots, 'licences.png') });
  assert.ok(light(first) > 0.6, 'a white card covers the screen');
  const firstInk = ink(first);
  assert.ok(firstInk > 0.02 && firstInk < 0.4, `lines of text on the card (ink ${firstInk})`);

  await page.touchscreen.tap(kNext.x, kNext.y);
  await settle();
  const second = await page.screenshot({ scale: 'css' });
  assert.ok(light(second) > 0.6, 'still on the card');
  assert.notStrictEqual(ink(second), firstInk, 'another page of text');

  await page.touchscreen.tap(kClose.x, kClose.y);
  await settle();
  assert.ok(await menuShows(page), 'back on the start menu');
  assert.deepStrictEqual(log.errors, [], 'the licences were read from the content');
  await context.close();
});
