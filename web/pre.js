// Runs before the program. Under node (the headless game: node ringfall.js --headless ...)
// the wasm is read from the program's folder, and the working folder is mounted at its own
// path, so that --trace, --script and --data-dir paths relative to it reach the real files.
if (typeof process == 'object' && process.versions && process.versions.node) {
  Module['wasmBinary'] = require('fs').readFileSync(require('path').join(__dirname, 'ringfall.wasm'));
  Module['preRun'] = (Module['preRun'] || []).concat([function () {
    // The file system's node backend wants the glue's own handle on node's fs, which the glue
    // opens only when it reads a file itself.
    requireNodeFS();
    var cwd = process.cwd();
    FS.mkdirTree(cwd);
    FS.mount(NODEFS, { root: cwd }, cwd);
    FS.chdir(cwd);
  }]);
}
