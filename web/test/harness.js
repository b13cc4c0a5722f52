// What the browser tests and the benchmark share: the page served from the built site on a
// free loopback port, and Debian's chromium (found on PATH) driven by playwright-core, with a
// phone's viewport and touch. WebGL2 runs on SwiftShader, so no GPU or display is needed.
'use strict';
const { execFileSync } = require('child_process');
const fs = require('fs');
const path = require('path');
const { chromium } = require('playwright-core');
const { serve } = require('../serve.js');

const root = path.resolve(__dirname, '..', '..');
const site = process.env.RINGFALL_WEB_SITE || path.join(root, 'build', 'web');
// The emscripten build tree: the program node runs (ringfall.js, .wasm, .data) and the icons
// the site is made of (web/site.js).
const program = process.env.RINGFALL_WEB_BUILD || path.join(root, 'build', 'web-build');

function findChromium() {
  for (const dir of (process.env.PATH || '').split(path.delimiter)) {
    for (const name of ['chromium', 'chromium-browser']) {
      const p = path.join(dir, name);
      try {
        fs.accessSync(p, fs.constants.X_OK);
        return p;
      } catch (e) { /* not here */ }
    }
  }
  throw new Error('no chromium on PATH (Debian package chromium)');
}

async function launch() {
  const args = ['--use-angle=swiftshader', '--enable-unsafe-swiftshader', '--ignore-gpu-blocklist',
    // As on a phone: sound may start only after a tap.
    '--autoplay-policy=user-gesture-required'];
  // Chromium's sandbox refuses to start as root; anyone else keeps it.
  if (process.getuid && process.getuid() === 0) args.push('--no-sandbox');
  return chromium.launch({ executablePath: findChromium(), args, headless: true });
}

// A phone held upright: 360 x 720 CSS pixels at device scale 3 (1080 x 2160 pixels).
const kPhone = { viewport: { width: 360, height: 720 }, deviceScaleFactor: 3, hasTouch: true, isMobile: true };

// Serves the site, or the folder `from` (and the test's own routes, see serve.js), and opens a
// browser; stop() closes both. cut() takes the server off the network, as a lost connection
// would (the port then refuses), and resume() puts it back on the same port, the same origin.
async function start(routes = {}, from = site) {
  if (!fs.existsSync(path.join(from, 'index.html'))) throw new Error(`no built page in ${from}: run ./ringfall.sh web`);
  const env = { server: await serve(from, 0, routes), browser: await launch() };
  const port = env.server.address().port;
  const close = (server) => new Promise((resolve) => {
    server.close(resolve);
    server.closeAllConnections();
  });
  env.url = `http://127.0.0.1:${port}/`;
  env.cut = () => close(env.server);
  env.resume = async () => { env.server = await serve(from, port, routes); };
  env.stop = async () => {
    await env.browser.close();
    if (env.server.listening) await close(env.server);
  };
  return env;
}

// Keeps what the page says: console lines, and as errors the console's errors, uncaught page
// errors and the browser's WebGL complaints (warnings that name a wrong GL call).
function record(page) {
  const log = { lines: [], errors: [] };
  page.on('console', (m) => {
    log.lines.push(m.text());
    if (m.type() === 'error' || /GL_INVALID|WebGL: /.test(m.text())) log.errors.push(m.text());
  });
  page.on('pageerror', (e) => log.errors.push(`page error: ${e.message}`));
  // The first line matching pattern from line number `from` on.
  log.waitFor = async (pattern, { from = 0, timeoutMs = 30000 } = {}) => {
    const until = Date.now() + timeoutMs;
    for (;;) {
      const hit = log.lines.slice(from).find((l) => pattern.test(l));
      if (hit) return hit;
      if (Date.now() > until) throw new Error(`no console line matching ${pattern}; got:\n${log.lines.join('\n')}`);
      await new Promise((r) => setTimeout(r, 50));
    }
  };
  return log;
}

// The share of dark pixels (below a quarter of full brightness) in a region of a PNG (CSS
// pixels of a page.screenshot({ scale: 'css' })), measured by ImageMagick: the game's text
// and deadly segments are dark, its sky and rings are not, the page around the canvas is black.
function darkShare(png, { x, y, w, h }) {
  const out = execFileSync('convert', ['png:-', '-crop', `${w}x${h}+${x}+${y}`, '+repage', '-colorspace', 'Gray',
    '-threshold', '25%', '-format', '%[fx:1-mean]', 'info:'], { input: png });
  return Number(out.toString());
}

// The start menu's title, RINGFALL, in dark letters across the upper middle of the portrait
// screen (360 x 720): on while the menu shows, gone once a tap has started the level.
const kTitleBand = { x: 20, y: 105, w: 320, h: 40 };
const menuShows = async (page) => darkShare(await page.screenshot({ scale: 'css' }), kTitleBand) > 0.1;

module.exports = { root, site, program, start, record, kPhone, darkShare, menuShows };
