// Runs before the rest of ringfall.js, the packed content's loader included (--extern-pre-js).
// Under node (the headless game: node ringfall.js --headless ...) the wasm and the packed
// content are read from the program's folder, and the working folder and /tmp are mounted at
// their own paths, so that --trace, --script and --data-dir paths relative to the working
// folder, or in /tmp, reach the real files.
if (typeof process == 'object' && process.versions && process.versions.node) {
  var Module = typeof Module != 'undefined' ? Module : {};
  Module['locateFile'] = function (name) { return require('path').join(__dirname, name); };
  Module['wasmBinary'] = require('fs').readFileSync(Module['locateFile']('ringfall.wasm'));
  Module['preRun'] = (Module['preRun'] || []).concat([function () {
    // The file system's node backend wants the glue's own handle on node's fs, which the glue
    // opens only when it reads a file itself.
    requireNodeFS();
    FS.mount(NODEFS, { root: '/tmp' }, '/tmp');
    var cwd = process.cwd();
    if (cwd !== '/tmp' && cwd.indexOf('/tmp/') !== 0) {
      FS.mkdirTree(cwd);
      FS.mount(NODEFS, { root: cwd }, cwd);
    }
    FS.chdir(cwd);
  }]);
}
