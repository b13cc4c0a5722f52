#!/usr/bin/env node
// Puts the browser build's site together as a folder any static host can serve
// (web/Site.cmake runs it):
//   node web/site.js --program DIR --icons DIR --out DIR [--no-compress] [--budget-kb N]
// - the program's files (DIR/ringfall.js, .wasm, .data) and the icons (web/icons.sh) are
//   copied under names that hold a hash of their content (ringfall.0123456789.wasm), so a
//   host may let browsers keep them for a year and a new build never meets an old file under
//   the same name;
// - index.html, manifest.webmanifest and sw.js are made from the templates in web/ with those
//   names, the colours and, in sw.js, the build: every file with its SHA-256 and a version
//   that changes with any of them;
// - next to every file that compresses, FILE.br and FILE.gz, by Debian's brotli and gzip at
//   their best (a PNG is compressed already and gets none).
// What was in the folder before is removed. Prints one line: the files and their sizes, and what
// a first visit transfers as Brotli; with --budget-kb N it fails when that is over N KB.
'use strict';
const crypto = require('crypto');
const fs = require('fs');
const path = require('path');
const { execFileSync } = require('child_process');

const webDir = __dirname;
const sha256 = (buf) => crypto.createHash('sha256').update(buf).digest('hex');

// The name with a content hash: ringfall.wasm -> ringfall.0123456789.wasm.
function hashedName(name, body) {
  const ext = path.extname(name);
  return `${name.slice(0, -ext.length)}.${sha256(body).slice(0, 10)}${ext}`;
}

// Fills {{name}} in a template from values; a name without a value is an error, so a
// template and this script cannot drift apart silently.
function fill(template, values, label) {
  return template.replace(/\{\{([\w.-]+)\}\}/g, (m, key) => {
    if (!(key in values)) throw new Error(`${label}: no value for {{${key}}}`);
    return values[key];
  });
}

// Comments and indentation out of the page's inline style and script and the worker (a line-based
// cut: their own code keeps to // and /* */ comments on lines of their own).
function trimComments(html) {
  return html.replace(/^\s*\/\*[\s\S]*?\*\/\s*$\n?/gm, '').replace(/^\s*\/\/.*$\n?/gm, '').replace(/^[ \t]+/gm, '');
}

function compress(file) {
  const size = fs.statSync(file).size;
  const out = {};
  for (const [ext, cmd, args] of [['.br', 'brotli', ['-q', '11', '-c']], ['.gz', 'gzip', ['-9', '-n', '-c']]]) {
    const body = execFileSync(cmd, [...args, file], { maxBuffer: 64 << 20 });
    if (body.length < size) {
      fs.writeFileSync(file + ext, body);
      out[ext] = body.length;
    }
  }
  return out;
}

// Builds the site into out; returns {files: {name: {bytes, br, gz}}, version}.
function buildSite({ program, icons, out, compressFiles = true }) {
  const colours = JSON.parse(fs.readFileSync(path.join(icons, 'colours.json'), 'utf8'));
  fs.rmSync(out, { recursive: true, force: true });
  fs.mkdirSync(out, { recursive: true });
  const written = {};  // name in the site -> content
  const names = {};    // name in the templates -> name in the site
  const put = (name, body) => {
    fs.writeFileSync(path.join(out, name), body);
    written[name] = body;
  };
  for (const [dir, files] of [[program, ['ringfall.js', 'ringfall.wasm', 'ringfall.data']],
    [icons, ['icon-512.png', 'icon-192.png', 'favicon-32.png']]]) {
    for (const name of files) {
      const body = fs.readFileSync(path.join(dir, name));
      names[name] = hashedName(name, body);
      put(names[name], body);
    }
  }
  const values = { ...names, 'theme-colour': colours.theme, 'background-colour': colours.background };
  const template = (name) => fs.readFileSync(path.join(webDir, name), 'utf8');
  put('manifest.webmanifest', fill(template('manifest.webmanifest'), values, 'manifest.webmanifest'));
  put('index.html', trimComments(fill(template('index.html'), values, 'index.html')));
  JSON.parse(written['manifest.webmanifest']);

  // The worker's build: every file it keeps, with its hash; the version hashes them all. The
  // 512-pixel icon is left to the network: only an install fetches it (the launch screen, the
  // app's listing), so a first visit does not pay for it; the manifest names it, so a new icon
  // still makes a new build.
  const files = {};
  for (const name of Object.keys(written).sort()) {
    if (name !== names['icon-512.png']) files[name] = sha256(written[name]);
  }
  const version = sha256(JSON.stringify(files)).slice(0, 10);
  put('sw.js', trimComments(fill(template('sw.js'), { build: JSON.stringify({ version, files }) }, 'sw.js')));

  const report = {};
  for (const name of Object.keys(written)) {
    report[name] = { bytes: written[name].length, firstVisit: name === 'sw.js' || name in files,
      ...(compressFiles ? compress(path.join(out, name)) : {}) };
  }
  return { files: report, version };
}

// What a first visit transfers as Brotli, in bytes: the page and what it loads, then what the
// worker fetches for its cache (a file that does not compress goes as it is).
function firstVisitBrotli(files) {
  return Object.values(files).filter((f) => f.firstVisit).reduce((s, f) => s + (f['.br'] || f.bytes), 0);
}

module.exports = { buildSite, firstVisitBrotli };

if (require.main === module) {
  const args = process.argv.slice(2);
  const opt = (name) => {
    const i = args.indexOf(name);
    if (i < 0 || i + 1 >= args.length) {
      console.error(`site.js: ${name} DIR is needed`);
      process.exit(2);
    }
    return args[i + 1];
  };
  try {
    const { files, version } = buildSite({ program: opt('--program'), icons: opt('--icons'), out: opt('--out'),
      compressFiles: !args.includes('--no-compress') });
    const sum = (key) => Object.values(files).reduce((s, f) => s + (f[key] || f.bytes), 0);
    const first = firstVisitBrotli(files);
    console.log(`site.js: build ${version}, ${Object.keys(files).length} files, ${(sum('bytes') / 1024).toFixed(1)} KB, ` +
      `${(sum('.br') / 1024).toFixed(1)} KB as Brotli, ${(sum('.gz') / 1024).toFixed(1)} KB as gzip; ` +
      `a first visit transfers ${(first / 1024).toFixed(1)} KB as Brotli`);
    if (args.includes('--budget-kb')) {
      const budget = Number(opt('--budget-kb'));
      if (!(budget > 0)) throw new Error('--budget-kb wants a number of KB');
      if (first > budget * 1024) {
        throw new Error(`a first visit transfers ${(first / 1024).toFixed(1)} KB as Brotli, over the budget of ${budget} KB ` +
          '(docs/web.md, "Size", says where the size goes)');
      }
    }
  } catch (e) {
    console.error(`site.js: ${e.message}`);
    process.exit(1);
  }
}
