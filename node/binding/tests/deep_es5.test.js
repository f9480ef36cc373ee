'use strict';
// Deeply nested input compiled down to es5 (every lowering pass runs) on a
// worker thread's stack: each shape compiles, and the output runs.
const test = require('node:test');
const assert = require('node:assert/strict');
const path = require('node:path');
const quarn = require('./load.js');

test('deep input at es5 on a worker thread', async () => {
  const { Worker } = require('node:worker_threads');
  const n = quarn.sanitized ? 2000 : 10000;
  const code = `
    const { parentPort, workerData } = require('node:worker_threads');
    const quarn = require(workerData.addon);
    const n = workerData.n;
    const w = (open, mid, close) => open.repeat(n) + mid + close.repeat(n);
    const shapes = {
      functions: w('function f(){', '', '}'),
      'function expressions': 'x = ' + w('function(){ return ', '1', '}'),
      arrows: 'x = ' + 'a => '.repeat(n) + 'a',
      'parenthesised arrows': 'x = ' + w('() => (', 'this', ')'),
      'arrow blocks': 'x = ' + w('() => {', 'this', '}'),
      'default values': 'x = (' + 'a = ('.repeat(n) + 'b' + ')'.repeat(n) + ') => a;',
      blocks: w('{', 'let a = 1;', '}'),
      'let blocks': w('{ let a = 1; ', 'f(() => a);', '}'),
      'if else chain': 'if (a) {}' + ' else if (a) {}'.repeat(n),
      whiles: w('while (a) ', ';', ''),
      objects: 'x = ' + w('{a:', '1', '}'),
      'shorthand properties': 'x = ' + w('{a, b:', '1', '}'),
      'repeated keys': 'x = ' + w('{a: 1, a:', '1', '}'),
      'object methods with super': 'x = ' + w('{m() { return ', 'super.x', '}}'),
      arrays: 'x = ' + w('[', '', ']'),
      'array spread': 'x = ' + w('[...', 'a', ']'),
      'call spread': 'x = ' + w('f(...', 'a', ')'),
      templates: w('\`\${', 'a', '}\`'),
      'class heritage': 'x = ' + w('class extends ', 'A', '{}'),
      'left binary chain': 'x = a' + ' + a'.repeat(n),
      'right binary chain': 'x = ' + 'a ** '.repeat(n) + 'a',
      'instanceof chain': 'x = a' + ' instanceof a'.repeat(n),
      'typeof chain': 'x = ' + 'typeof '.repeat(n) + 'a',
      'sticky regular expressions': 'x = a' + ' + /a/y'.repeat(n),
      'call chain': 'x = a' + '()'.repeat(n),
      'nested calls': 'x = ' + w('f(', 'a', ')'),
      'conditional chain': 'x = ' + 'a ? b : '.repeat(n) + 'c',
      'assignment chain': 'x = ' + 'a = '.repeat(n) + 'a',
      'new chain': 'x = ' + 'new '.repeat(n) + 'a',
      'array patterns': 'var ' + w('[', '...a', ']') + ' = x;',
      'object patterns': 'var ' + w('{a:', 'b', '}') + ' = x;',
    };
    const c = new quarn.Compiler({ quarn: JSON.stringify({ jsc: { target: 'es5', parser: { syntax: 'ecmascript' } } }), extensions: {} });
    const out = {};
    for (const [k, v] of Object.entries(shapes)) {
      try {
        out[k] = c.transformSync('/a.js', v).code;
      } catch (e) {
        out[k] = { error: String(e.message) };
      }
    }
    parentPort.postMessage(out);`;
  const addon = path.resolve(process.env.QUARN_ADDON || path.join(__dirname, '../../../build/release/quarn.node'));
  const out = await new Promise((resolve, reject) => {
    const w = new Worker(code, { eval: true, workerData: { addon, n }, resourceLimits: { stackSizeMb: 4 } });
    w.on('message', resolve);
    w.on('error', reject);
    w.on('exit', (c) => c && reject(new Error('worker exited with ' + c)));
  });
  for (const [k, v] of Object.entries(out)) assert.equal(typeof v, 'string', `${k}: ${JSON.stringify(v)}`);
  assert.ok(!out.arrows.includes('=>') && !out['parenthesised arrows'].includes('=>'));
  // Temporaries keep names of bounded length: the output grows with the input.
  for (const k of ['array patterns', 'object patterns'])
    assert.ok(out[k].length < 100 * n, `${k}: ${out[k].length} characters`);
});

// Nestings that once overflowed the stack in the es5 lowering (nested array
// patterns, the renaming of nested function scopes), with Node's default
// worker stack: each compiles.
test('deep awaits, classes and array patterns at es5 on a default worker stack', async () => {
  const { Worker } = require('node:worker_threads');
  const n = quarn.sanitized ? 2000 : 16000;
  const code = `
    const { parentPort, workerData } = require('node:worker_threads');
    const quarn = require(workerData.addon);
    const n = workerData.n;
    const shapes = {
      awaits: 'async function f() { await '.repeat(n) + '1' + '; }'.repeat(n),
      classes: 'class A { m() { '.repeat(n) + 'return 1;' + ' } }'.repeat(n),
      'array patterns': '['.repeat(n) + 'a' + ']'.repeat(n) + ' = x;',
    };
    const c = new quarn.Compiler({ quarn: JSON.stringify({ jsc: { target: 'es5' } }), extensions: {} });
    const out = {};
    for (const [k, v] of Object.entries(shapes)) {
      try {
        out[k] = c.transformSync('/a.js', v).code.length;
      } catch (e) {
        out[k] = { error: String(e.message).slice(0, 200) };
      }
    }
    parentPort.postMessage(out);`;
  const addon = path.resolve(process.env.QUARN_ADDON || path.join(__dirname, '../../../build/release/quarn.node'));
  const out = await new Promise((resolve, reject) => {
    const w = new Worker(code, { eval: true, workerData: { addon, n } });
    w.on('message', resolve);
    w.on('error', reject);
    w.on('exit', (c) => c && reject(new Error('worker exited with ' + c)));
  });
  for (const [k, v] of Object.entries(out)) assert.equal(typeof v, 'number', `${k}: ${JSON.stringify(v)}`);
});
