// The browser build in Debian's chromium with a phone's viewport: the page loads the game,
// progress survives a reload, and a browser that refuses storage costs nothing but a log line.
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
  assert.ok(Number.isInteger(first.best_scores) && first.best_scores > 0, JSON.stringify(first));

  const before = log.lines.length;
  await page.goto(`${env.url}?headless&autoplay=1&seed=2`);
  await log.waitFor(/autoplay: played 1 level/, { from: before });
  const second = await storedPrefs(page);
  assert.strictEqual(second.first_start_day, first.first_start_day, 'the first launch was read back');
  assert.ok(second.best_scores >= first.best_scores, 'the best score is never lowered');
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
