#!/usr/bin/env node
// Writes the characters the game can draw, for cutting its fonts down to them (pyftsubset
// --text-file): printable ASCII (numbers, console lines), every character of every string
// in the content's JSON files and every character of its text files (the licences).
//   node web/glyphs.js CONTENT_DIR OUT_FILE
'use strict';
const fs = require('fs');
const path = require('path');

const [contentDir, outFile] = process.argv.slice(2);
if (!contentDir || !outFile) {
  console.error('usage: glyphs.js CONTENT_DIR OUT_FILE');
  process.exit(2);
}
const chars = new Set();
for (let c = 0x20; c < 0x7f; ++c) chars.add(String.fromCharCode(c));
function collect(value) {
  if (typeof value === 'string') for (const ch of value) chars.add(ch);
  else if (Array.isArray(value)) value.forEach(collect);
  else if (value && typeof value === 'object') Object.entries(value).forEach(([k, v]) => { collect(k); collect(v); });
}
function walk(dir) {
  for (const entry of fs.readdirSync(dir, { withFileTypes: true })) {
    const p = path.join(dir, entry.name);
    if (entry.isDirectory()) walk(p);
    else if (entry.name.endsWith('.txt')) {
      for (const ch of fs.readFileSync(p, 'utf8')) chars.add(ch);
    } else if (entry.name.endsWith('.json')) {
      try {
        collect(JSON.parse(fs.readFileSync(p, 'utf8')));
      } catch (e) {
        console.error(`glyphs.js: ${p}: ${e.message}`);
        process.exit(1);
      }
    }
  }
}
walk(contentDir);
const text = [...chars].filter((c) => c >= ' ').sort().join('');
fs.writeFileSync(outFile, text);
