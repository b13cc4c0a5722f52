// Two tabs of the game share one stored set (localStorage): only one owns it. The second tab
// says "Ringfall is open in another tab" and starts the game only when the player takes it
// over; the first tab then stops saving and says so. With the Web Locks API and, where a
// browser has none, over a BroadcastChannel. And a stored set with one value the JSON reader
// cannot take (1e400) keeps everything else.
'use strict';
const test = require('node:test');
const assert = require('node:assert');
const { start, record, kPhone } = require('./harness.js');

let env;
test.before(async () => { env = await start(); });
test.after(async () => { if (env) await env.stop(); });

const started = (page) => page.evaluate(() => window.rfFirstFrameAt !== undefined);
const notice = (page) => page.evaluate(() => {
  const n = document.getElementById('other-tab');
  return n && n.style.display !== 'none' ? n.innerText : '';
});
const stored = (page) => page.evaluate(() => localStorage.getItem('ringfall.prefs'));

for (const [how, script] of [
  ['the Web Locks API', null],
  ['a BroadcastChannel (no Web Locks)', () => { Object.defineProperty(Navigator.prototype, 'locks', { get: () => undefined }); }],
]) {
  test(`with ${how} one tab owns the store, another takes it over and the first stops saving`, async () => {
    const context = await env.browser.newContext(kPhone);
    if (script) await context.addInitScript(script);
    const first = await context.newPage();
    const firstLog = record(first);
    // The first tab's player smashes rings, and so writes the store, as long as it runs.
    await first.goto(`${env.url}?autoplay=20&seed=1`);
    await first.waitForFunction(() => window.rfFirstFrameAt !== undefined, null, { timeout: 30000 });
    assert.strictEqual(await notice(first), '');

    const second = await context.newPage();
    const secondLog = record(second);
    await second.goto(`${env.url}?seed=2`);
    await second.waitForFunction(() => document.getElementById('other-tab'), null, { timeout: 30000 });
    assert.match(await notice(second), /Ringfall is open in another tab/);
    await second.waitForTimeout(1000);
    assert.strictEqual(await started(second), false, 'the second tab waits for the store');

    await second.click('#other-tab button');
    await second.waitForFunction(() => window.rfFirstFrameAt !== undefined, null, { timeout: 30000 });
    assert.strictEqual(await notice(second), '');
    await first.waitForFunction(() => window.Module.rfStoreLost === true, null, { timeout: 10000 });
    assert.match(await notice(first), /Ringfall is open in another tab[\s\S]*no longer saves/);
    await firstLog.waitFor(/Ringfall was opened in another tab, which keeps the progress now/);

    // Even running on (a key that ends its pause), the first tab writes nothing more.
    await second.waitForTimeout(500);
    const before = await stored(second);
    await first.evaluate(() => { window.Module.rfPaused = false; });
    await firstLog.waitFor(/could not write the stored set \(NotOwnerError: Ringfall is open in another tab/);
    await first.waitForTimeout(1000);
    assert.strictEqual(await stored(second), before);
    assert.strictEqual(firstLog.errors.filter((l) => /NotOwnerError/.test(l)).length, 1, firstLog.errors.join('\n'));
    assert.deepStrictEqual(secondLog.errors, []);
    await context.close();
  });
}

test('a stored set with one value beyond a number keeps the others and says so once', async () => {
  const context = await env.browser.newContext(kPhone);
  await context.addInitScript(() => {
    if (!sessionStorage.getItem('seeded')) {
      sessionStorage.setItem('seeded', '1');
      localStorage.setItem('ringfall.prefs', '{"curr_level":7,"best_scores":191,"x":1e400}');
    }
  });
  const page = await context.newPage();
  const log = record(page);
  await page.goto(`${env.url}?headless&seconds=1&seed=1`);
  await log.waitFor(/dropped 1 stored value\(s\).*"x": malformed JSON: number overflow/);
  await page.waitForFunction(() => /"curr_level":7/.test(localStorage.getItem('ringfall.prefs') || ''), null, { timeout: 30000 });
  const prefs = JSON.parse(await stored(page));
  assert.strictEqual(prefs.curr_level, 7);
  assert.strictEqual(prefs.best_scores, 191);
  assert.strictEqual(prefs.x, undefined);
  assert.strictEqual(await page.evaluate(() => localStorage.getItem('ringfall.prefs.corrupt')), null);
  await context.close();
});
