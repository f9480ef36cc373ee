'use strict';
// The quarn add-on, built by `scripts/build release` into build/release/quarn.node.
const path = require('node:path');

const file = path.join(__dirname, 'build', 'release', 'quarn.node');
let addon;
try {
  addon = require(file);
} catch (e) {
  if (e && e.code === 'MODULE_NOT_FOUND') {
    e.message = `the quarn add-on is not built: run scripts/setup && scripts/build release (${file})`;
  }
  throw e;
}
module.exports = addon;
