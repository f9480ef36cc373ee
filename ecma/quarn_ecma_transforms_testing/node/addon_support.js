'use strict';
// What the add-on's Node.js tests of modules and paths share: peers from the
// checkout's node_modules, a compile through a fresh Compiler, and a scratch
// folder that is removed at exit.
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');

const root = path.join(__dirname, '..', '..', '..');

// The folder of a peer package in the checkout's node_modules; null when it is
// not installed, an error under CI (where every peer must be).
function peer(name) {
  const dir = path.join(root, 'node_modules', name);
  if (!fs.existsSync(dir)) {
    if (process.env.CI) throw new Error(`${name} is not installed`);
    return null;
  }
  return dir;
}

// compile(options, file, code): the code a fresh Compiler of the add-on gives
// with these quarn options and no .quarnrc read.
function compileWith(Compiler) {
  return (options, file, code) => {
    const c = new Compiler({ quarn: JSON.stringify({ quarnrc: false, ...options }), extensions: {} });
    try {
      return c.transformSync(file, code).code;
    } finally {
      c.release();
    }
  };
}

// A scratch folder (its real path) removed at exit, and writeDir(name, files,
// type), which writes the files into a folder of that name under it, with a
// package.json of that module type when one is given.
function scratch(prefix) {
  const tmp = fs.realpathSync(fs.mkdtempSync(path.join(os.tmpdir(), prefix)));
  process.on('exit', () => fs.rmSync(tmp, { recursive: true, force: true }));
  const writeDir = (name, files, type) => {
    const dir = path.join(tmp, name);
    fs.mkdirSync(dir, { recursive: true });
    if (type) fs.writeFileSync(path.join(dir, 'package.json'), JSON.stringify({ type }));
    for (const [file, code] of Object.entries(files)) fs.writeFileSync(path.join(dir, file), code);
    return dir;
  };
  return { tmp, writeDir };
}

module.exports = { root, peer, compileWith, scratch };
