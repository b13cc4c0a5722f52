// Shared runs in Debian's chromium: the page's bot wins level 1, the share control copies a
// link whose fragment carries the run's replay; a visitor with progress of their own opens it,
// watches the run play to its end as a spectator (badge, the program's check that it played as
// recorded), is offered its level, plays it, and keeps their own saved progress throughout.
// A link that cannot be played says so in one line and the game starts without it.
'use strict';
const test = require('node:test');
const assert = require('node:assert');
const fs = require('fs');
const path = require('path');
const { root, start, record, kPhone } = require('./harness.js');

const shots = path.join(root, 'build', 'web-test', 'screenshots');
let env;
let link = '';  // the shared link of the first test, for the damaged ones
test.before(async () => {
  fs.mkdirSync(shots, { recursive: true });
  env = await start();
});
test.after(async () => { if (env) await env.stop(); });

const stored = (page) => page.evaluate(() => {
  const all = {};
  for (let i = 0; i < localStorage.length; i++) all[localStorage.key(i)] = localStorage.getItem(localStorage.key(i));
  return all;
});

// A visitor who has played before: level 7, a best score of 42.
async function visitor() {
  const context = await env.browser.newContext(kPhone);
  await context.addInitScript(() => {
    if (localStorage.getItem('ringfall.prefs') !== null) return;
    localStorage.setItem('ringfall.prefs', JSON.stringify({ curr_level: 7, best_scores: 42 }));
  });
  return context;
}

test('a won level shared as a link plays to its end for a visitor, whose progress stays theirs', async () => {
  const sharer = await env.browser.newContext(kPhone);
  await sharer.grantPermissions(['clipboard-read', 'clipboard-write'], { origin: env.url.replace(/\/$/, '') });
  const page = await sharer.newPage();
  const log = record(page);
  // A first launch is not recorded (its frame-rate test needs the real frame times): the
  // sharer has been here before.
  await page.goto(env.url);
  await page.waitForFunction(() => /quality_test/.test(localStorage.getItem('ringfall.prefs') || ''), null, { timeout: 60000 });
  await page.goto(`${env.url}?autoplay=1&seed=3`);
  await page.locator('#share').waitFor({ state: 'visible', timeout: 120000 });
  await page.screenshot({ path: path.join(shots, 'share.png') });
  await page.locator('#share').click();
  await page.locator('#note').waitFor({ state: 'visible' });
  assert.match(await page.locator('#note').textContent(), /Link copied/);
  link = await page.evaluate(() => navigator.clipboard.readText());
  assert.strictEqual(link, await page.evaluate(() => window.rfSharedLink));
  assert.match(link, new RegExp(`^${env.url}#replay=[A-Za-z0-9_-]+$`));
  assert.ok(link.length < 2000, `a level's replay in a short link (${link.length} characters)`);
  await sharer.close();

  const context = await visitor();
  const seen = await context.newPage();
  const seenLog = record(seen);
  await seen.goto(env.url);
  await seen.waitForFunction(() => window.rfFirstFrameAt !== undefined, null, { timeout: 30000 });
  await seen.waitForTimeout(3000);  // past the first saves of the data folder's files
  const before = await stored(seen);
  assert.match(before['ringfall.prefs'], /"curr_level":7/);
  await seen.close();

  const watch = await context.newPage();
  const watchLog = record(watch);
  await watch.goto(link);
  await watch.locator('#badge').waitFor({ state: 'visible', timeout: 30000 }).catch((e) => {
    throw new Error(`no replay badge (${e.message.split('\n')[0]}); the page said:\n${watchLog.lines.join('\n')}`);
  });
  assert.strictEqual(await watch.evaluate(() => location.hash), '', 'the address keeps no replay');
  await watch.waitForTimeout(3000);
  await watch.screenshot({ path: path.join(shots, 'replay.png') });
  await watch.waitForFunction(() => window.rfReplayOver !== undefined, null, { timeout: 120000 });
  assert.strictEqual(await watch.evaluate(() => window.rfReplayOver), '1 0', 'level 1, played as recorded');
  await watchLog.waitFor(/frames played as recorded/);
  assert.strictEqual(await watch.locator('#badge').isVisible(), false);
  assert.match(await watch.locator('#offer-play').textContent(), /PLAY LEVEL 1/);
  await watch.screenshot({ path: path.join(shots, 'replay-over.png') });
  assert.deepStrictEqual(await stored(watch), before, 'watching changed nothing stored');

  await watch.locator('#offer-play').click();
  await watch.waitForURL(/\?try=1$/);
  await watch.waitForFunction(() => window.rfFirstFrameAt !== undefined, null, { timeout: 30000 });
  await watchLog.waitFor(/--start-level|level 1|rendering quality/);
  await watch.touchscreen.tap(180, 560);
  await watch.waitForTimeout(2000);
  assert.deepStrictEqual(await stored(watch), before, 'trying the level changed nothing stored');
  assert.deepStrictEqual([...log.errors, ...seenLog.errors, ...watchLog.errors], []);
  await context.close();
});

test('a link that cannot be played says why in one line and the game starts without it', async () => {
  assert.ok(link, 'the first test made a link');
  const text = link.slice(link.indexOf('#replay=') + 8);
  // One letter in the middle changed: the bytes no longer match their checksum.
  const mid = Math.floor(text.length / 2);
  const damaged = text.slice(0, mid) + (text[mid] === 'A' ? 'B' : 'A') + text.slice(mid + 1);
  for (const [fragment, why] of [
    ['@@@', /not base64url/],
    ['QUJDRA', /not a replay file/],
    [damaged, /damaged|checksum/],
    [text.slice(0, 40), /damaged|short|checksum/],
  ]) {
    const context = await visitor();
    const page = await context.newPage();
    const log = record(page);
    await page.goto(`${env.url}#replay=${fragment}`);
    await page.waitForFunction(() => window.rfFirstFrameAt !== undefined, null, { timeout: 30000 });
    await page.locator('#note').waitFor({ state: 'visible' });
    const line = await page.locator('#note').textContent();
    assert.match(line, /^This replay link cannot be played: /, fragment.slice(0, 20));
    assert.match(line, why, line);
    assert.ok(!line.includes('\n'));
    assert.strictEqual(await page.locator('#badge').isVisible(), false);
    // The visitor's own game: level 7 on the level bar's left badge is not checked here; the
    // stored level is.
    assert.strictEqual(JSON.parse(await page.evaluate(() => localStorage.getItem('ringfall.prefs'))).curr_level, 7);
    assert.deepStrictEqual(log.errors, []);
    await context.close();
  }
});
