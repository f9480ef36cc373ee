'use strict';
// transform on the host's worker threads: many calls at once, each with its
// own compilation state, give what transformSync gives; memory stays flat
// over many calls.
const test = require('node:test');
const assert = require('node:assert/strict');
const fs = require('node:fs');
const path = require('node:path');
const v8 = require('node:v8');
const vm = require('node:vm');
const addon = require('./load.js');
const { Compiler } = addon;

const repo = path.join(__dirname, '..', '..', '..');
const rxjs = path.join(repo, 'node_modules', 'rxjs', 'src');

function tsFiles(dir, out = []) {
  for (const entry of fs.readdirSync(dir, { withFileTypes: true })) {
    const p = path.join(dir, entry.name);
    if (entry.isDirectory()) tsFiles(p, out);
    else if (entry.name.endsWith('.ts') && !entry.name.endsWith('.d.ts')) out.push(p);
  }
  return out;
}

const inputs = () => {
  assert.ok(fs.existsSync(rxjs), 'node_modules/rxjs is missing: run scripts/setup');
  return tsFiles(rxjs).sort().slice(0, 200).map((p) => ({ path: p, code: fs.readFileSync(p, 'utf8') }));
};

test('200 concurrent transform calls equal transformSync byte for byte', async () => {
  const files = inputs();
  assert.equal(files.length, 200);
  const compiler = new Compiler({
    quarn: JSON.stringify({ sourceMaps: true, jsc: { parser: { syntax: 'typescript' }, target: 'es2020' } }),
    extensions: {},
  });
  const results = await Promise.all(files.map((f) => compiler.transform(f.path, f.code)));
  for (const [i, f] of files.entries()) {
    const expected = compiler.transformSync(f.path, f.code);
    assert.equal(results[i].code, expected.code, f.path);
    assert.equal(results[i].map, expected.map, f.path);
    assert.ok(results[i].map.length > 0);
  }
  compiler.release();
});

test('compilers made and released while transforms of others run', async () => {
  const files = inputs().slice(0, 40);
  const quarn = JSON.stringify({ jsc: { parser: { syntax: 'typescript' } } });
  const keep = new Compiler({ quarn, extensions: {} });
  const pending = files.map((f) => keep.transform(f.path, f.code));
  const doomed = [];
  for (let i = 0; i < 40; i++) {
    const c = new Compiler({ quarn, extensions: {} });
    doomed.push(c.transform(files[i].path, files[i].code).then(() => 'resolved', (e) => e.message));
    c.release();
  }
  const done = await Promise.all(pending);
  for (const [i, f] of files.entries()) assert.equal(done[i].code, keep.transformSync(f.path, f.code).code);
  for (const outcome of await Promise.all(doomed)) {
    assert.equal(outcome, 'Compiler is released, maybe you are using compiler after call release()');
  }
  keep.release();
});

test('failures on workers reject each promise with its own diagnostics', async () => {
  const compiler = new Compiler({ quarn: '{}', extensions: {} });
  const calls = [];
  for (let i = 0; i < 50; i++) calls.push(compiler.transform(`bad${i}.js`, `let x${i} = ;`));
  const outcomes = await Promise.allSettled(calls);
  for (const [i, o] of outcomes.entries()) {
    assert.equal(o.status, 'rejected');
    assert.equal(o.reason.code, 'GenericFailure');
    assert.match(o.reason.message, new RegExp(`bad${i}\\.js`));
  }
  compiler.release();
});

test('10,000 sequential calls keep memory flat', async (t) => {
  v8.setFlagsFromString('--expose-gc');
  const gc = vm.runInNewContext('gc');
  const compiler = new Compiler({
    quarn: JSON.stringify({ sourceMaps: true, jsc: { parser: { syntax: 'typescript' } } }),
    extensions: {},
  });
  const code = Array.from({ length: 20 }, (_, i) =>
    `export function add${i}(a: number, b: number): number { return a + b; }\n`).join('');
  const call = async (i) => {
    const name = `/src/file${i}.ts`;
    const out = i % 2 ? compiler.transformSync(name, code) : await compiler.transform(name, code);
    assert.ok(out.code.length > 0);
  };
  for (let i = 0; i < 1000; i++) await call(i);
  gc();
  const before = process.memoryUsage().rss;
  for (let i = 1000; i < 10000; i++) await call(i);
  gc();
  const grown = (process.memoryUsage().rss - before) / 1048576;
  t.diagnostic(`rss grew by ${grown.toFixed(1)} MiB over 9,000 calls`);
  if (!addon.sanitized) assert.ok(grown < 24, `rss grew by ${grown.toFixed(1)} MiB`);
  compiler.release();
});
