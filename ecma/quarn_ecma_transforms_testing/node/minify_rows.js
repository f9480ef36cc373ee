'use strict';
// Table rows of minifier rewrites: each input minified with only the row's
// compress options on, its print compared exactly, and both programs run in
// Node.js, sloppy and strict, comparing what they log and whether they throw.
const assert = require('node:assert/strict');
const path = require('node:path');
const vm = require('node:vm');

const quarn = require(path.resolve(process.env.QUARN_ADDON || 'build/release/quarn.node'));

const minifyOnly = (options, code) =>
  quarn.minifySync(JSON.stringify({ compress: { defaults: false, ...options }, mangle: false }),
    'a.js', code).code;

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

// Each row: [options, input, expected print or null]; `calls` follows both
// input and print as it is written.
function checkRows(rows, calls = '') {
  for (const [options, body, expected] of rows) {
    const input = body + calls;
    const out = minifyOnly(options, input);
    const label = `${JSON.stringify(options)} ${input}`;
    if (expected !== null) assert.equal(out, expected + calls, label);
    for (const prefix of ['', '"use strict";'])
      assert.deepEqual(run(prefix + out), run(prefix + input), `${label}\n=> ${out}\n${prefix}`);
  }
}

module.exports = { quarn, minifyOnly, run, checkRows };
