// The browser build's program under node plays the same game as the desktop program: the
// bot's run with one seed gives a byte-identical trace (physics, random draws, scores).
'use strict';
const test = require('node:test');
const assert = require('node:assert');
const { execFileSync } = require('child_process');
const fs = require('fs');
const os = require('os');
const path = require('path');
const { root, program } = require('./harness.js');

const native = process.env.RINGFALL_NATIVE || path.join(root, 'build', 'release', 'ringfall');

test('node and the desktop program write the same trace for the bot on three levels', (t) => {
  assert.ok(fs.existsSync(native), `no desktop program at ${native}`);
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'ringfall-web-'));
  t.after(() => fs.rmSync(dir, { recursive: true, force: true }));
  const flags = ['--headless', '--autoplay', '--levels', '3', '--seed', '5'];
  // The program under node sees the working folder only: the trace goes there by a relative path.
  execFileSync(process.execPath, [path.join(program, 'ringfall.js'), ...flags, '--trace', 'web.jsonl'],
    { cwd: dir, stdio: ['ignore', 'ignore', 'pipe'] });
  execFileSync(native, [...flags, '--trace', 'native.jsonl', '--data-dir', path.join(dir, 'data')],
    { cwd: dir, stdio: ['ignore', 'ignore', 'pipe'] });
  const web = fs.readFileSync(path.join(dir, 'web.jsonl'), 'utf8');
  const desktop = fs.readFileSync(path.join(dir, 'native.jsonl'), 'utf8');
  assert.ok(desktop.split('\n').length > 100, 'the desktop run traced almost nothing');
  if (web !== desktop) {
    const a = web.split('\n');
    const b = desktop.split('\n');
    const i = a.findIndex((line, k) => line !== b[k]);
    assert.fail(`traces differ from line ${i + 1}:\n  node:    ${a[i]}\n  desktop: ${b[i]}`);
  }
});
