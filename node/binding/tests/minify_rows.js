'use strict';
// The row runner of the minifier's option tables: each row is minified with
// only its options on, printed exactly, and run in Node.js (sloppy and
// strict) beside its input.
const assert = require('node:assert/strict');
const path = require('node:path');
const vm = require('node:vm');

const quarn = require(path.resolve(process.env.QUARN_ADDON || 'build/release/quarn.node'));

const only = (o) => JSON.stringify({ compress: { defaults: false, ...o }, mangle: false });
const min = (o, code) => quarn.minifySync(only(o), 'a.js', code).code;

function show(v) {
  if (typeof v === 'number') return Object.is(v, -0) ? '-0' : String(v);
  if (typeof v === 'string') return JSON.stringify(v);
  if (Array.isArray(v)) return `[${v.map(show).join(',')}]`;
  return `${typeof v}:${String(v)}`;
}
function run(code) {
  const lines = [];
  const context = vm.createContext({ log: (...a) => lines.push(a.map(show).join(' ')) });
  try {
    vm.runInContext(code, context, { timeout: 5000 });
  } catch (e) {
    lines.push(`threw ${e && e.constructor && e.constructor.name}`);
  }
  return lines;
}

// Each row: [options, input, expected output or null]; `calls` (printed as
// it is written) follows both. Each runs with and without "use strict".
function check(rows, calls = '') {
  for (const [o, body, expected] of rows) {
    const input = body + calls;
    const out = min(o, input);
    const label = `${JSON.stringify(o)} ${input}`;
    if (expected !== null) assert.equal(out, expected + calls, label);
    for (const prefix of ['', '"use strict";'])
      assert.deepEqual(run(prefix + out), run(prefix + input), `${label}\n=> ${out}\n${prefix}`);
  }
}

module.exports = { quarn, min, run, check };
