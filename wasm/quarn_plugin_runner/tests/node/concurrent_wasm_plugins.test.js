'use strict';
// Plugins on the host's worker threads: each thread has its own engine
// isolate and every call its own instance, so 200 calls at once give what
// transformSync gives.
const test = require('node:test');
const assert = require('node:assert/strict');
const fs = require('node:fs');
const path = require('node:path');

const { Compiler } = require(path.resolve(process.env.QUARN_ADDON));
const repo = process.env.QUARN_SOURCE_DIR || path.join(__dirname, '..', '..', '..', '..');
const rxjs = path.join(repo, 'node_modules', 'rxjs', 'src');

function tsFiles(dir, out = []) {
  for (const entry of fs.readdirSync(dir, { withFileTypes: true })) {
    const p = path.join(dir, entry.name);
    if (entry.isDirectory()) tsFiles(p, out);
    else if (entry.name.endsWith('.ts') && !entry.name.endsWith('.d.ts')) out.push(p);
  }
  return out;
}

test('200 concurrent transform calls through two plugins equal transformSync', async () => {
  const files = tsFiles(rxjs).sort().slice(0, 200).map((p) => ({ path: p, code: fs.readFileSync(p, 'utf8') }));
  assert.equal(files.length, 200);
  const plugins = [[path.join(process.env.QUARN_TEST_PLUGINS, 'echo.wasm'), {}],
    [path.join(process.env.QUARN_TEST_PLUGINS, 'rename.wasm'), { from: 'source', to: 'origin' }]];
  const compiler = new Compiler({
    quarn: JSON.stringify({ jsc: { parser: { syntax: 'typescript' }, target: 'es2020', experimental: { plugins } } }),
    extensions: {},
  });
  const results = await Promise.all(files.map((f) => compiler.transform(f.path, f.code)));
  let renamed = 0;
  for (const [i, f] of files.entries()) {
    const expected = compiler.transformSync(f.path, f.code);
    assert.equal(results[i].code, expected.code, f.path);
    if (/\borigin\b/.test(expected.code) && /\bsource\b/.test(f.code)) renamed++;
  }
  assert.ok(renamed > 0, 'the second plugin ran');
});
