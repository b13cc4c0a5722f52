#!/usr/bin/env node
// The browser game's start with a large stored set of preferences: the page in chromium (the
// browser tests' harness, web/test/harness.js) with localStorage holding N extra members
// beside the saved level, and the time from navigation to the first frame on the screen.
//
//   NODE_PATH=build/web-test/node_modules node scripts/stored-set-start.js [N=100000] [RUNS=3]
//
// Prints the first-frame time of each run with the large set and with an empty one, and
// checks that the saved level came through.
'use strict';
const path = require('path');
const { start, record, kPhone } = require(path.join(__dirname, '..', 'web', 'test', 'harness.js'));

async function firstFrame(env, members) {
  const context = await env.browser.newContext(kPhone);
  await context.addInitScript((n) => {
    if (sessionStorage.getItem('seeded')) return;
    sessionStorage.setItem('seeded', '1');
    const set = { curr_level: 7 };
    for (let i = 0; i < n; i++) set['setting' + String(i).padStart(6, '0')] = i;
    localStorage.setItem('ringfall.prefs', JSON.stringify(set));
  }, members);
  const page = await context.newPage();
  const log = record(page);
  await page.goto(`${env.url}?seed=1`);
  await page.waitForFunction(() => window.rfFirstFrameAt !== undefined, null, { timeout: 300000 });
  const ms = await page.evaluate(() => window.rfFirstFrameAt);
  const level = await page.evaluate(() => JSON.parse(localStorage.getItem('ringfall.prefs')).curr_level);
  const bytes = await page.evaluate(() => (localStorage.getItem('ringfall.prefs') || '').length);
  await context.close();
  if (level !== 7) throw new Error(`the saved level did not come through: ${level}; ${log.errors.join('\n')}`);
  return { ms, bytes };
}

(async () => {
  const n = Number(process.argv[2] || 100000);
  const runs = Number(process.argv[3] || 3);
  const env = await start();
  try {
    for (const members of [0, n]) {
      const times = [];
      let bytes = 0;
      for (let r = 0; r < runs; r++) {
        const got = await firstFrame(env, members);
        times.push(got.ms.toFixed(0));
        bytes = got.bytes;
      }
      console.log(`${members} extra members (${(bytes / 1e6).toFixed(2)} MB stored): first frame at ${times.join(', ')} ms`);
    }
  } finally {
    await env.stop();
  }
})().catch((e) => { console.error(e.message); process.exit(1); });
