'use strict';
// pluginImport name functions called from worker threads: answered on the
// JavaScript thread while each worker waits, also while that thread is busy
// in transformSync of another compiler; failures reject with their text; a
// released compiler lets the process exit.
const test = require('node:test');
const assert = require('node:assert/strict');
const path = require('node:path');
const { spawnSync } = require('node:child_process');
const addon = require('./load.js');
const { Compiler } = addon;

const quarn = JSON.stringify({ minify: true });
const calls = { name: 0, style: 0 };
const extensions = () => ({
  pluginImport: [{
    libraryName: 'ui',
    customNameFn: (name) => { calls.name++; return name.startsWith('Skip') ? false : `ui/parts/${name.toLowerCase()}`; },
    customStyleNameFn: (name) => { calls.style++; return name.endsWith('0') ? null : `ui/styles/${name}.css`; },
  }, {
    libraryName: 'icons',
    customNameTpl: 'icons/{{kebabCase member}}',
    style: { customFn: (p) => `${p}/style` },
  }],
});

// 200 files, each importing members of its own.
const files = Array.from({ length: 200 }, (_, i) => {
  const members = [`A${i}`, `B${i % 7}`, `Skip${i}`].join(', ');
  return `import { ${members} } from 'ui'; import { Icon${i}, Arrow } from 'icons'; use(A${i}, B${i % 7}, Skip${i}, Icon${i}, Arrow);`;
});

test('200 concurrent transform calls with name functions equal transformSync', async () => {
  const compiler = new Compiler({ quarn, extensions: extensions() });
  const results = await Promise.all(files.map((code, i) => compiler.transform(`f${i}.js`, code)));
  for (const [i, code] of files.entries()) {
    const expected = compiler.transformSync(`f${i}.js`, code).code;
    assert.equal(results[i].code, expected, `f${i}.js`);
    assert.ok(expected.includes(`ui/parts/a${i}`) && expected.includes(`icons/icon${i}/style`), expected);
  }
  compiler.release();
});

test('workers wait while the JavaScript thread is in transformSync of another compiler', async () => {
  const a = new Compiler({ quarn, extensions: extensions() });
  const b = new Compiler({ quarn, extensions: extensions() });
  const before = calls.name;
  const pending = files.slice(0, 40).map((code, i) => a.transform(`w${i}.js`, code));
  // The JavaScript thread is held here; the workers' calls queue up meanwhile.
  const sync = files.slice(40, 120).map((code, i) => b.transformSync(`s${i}.js`, code).code);
  const done = await Promise.all(pending);
  for (const [i, r] of done.entries()) assert.equal(r.code, b.transformSync(`w${i}.js`, files[i]).code);
  assert.equal(sync.length, 80);
  assert.ok(calls.name - before >= 3 * 120);
  a.release();
  b.release();
});

test('a released compiler: pending calls settle, later calls reject', async () => {
  const c = new Compiler({ quarn, extensions: extensions() });
  const pending = files.slice(0, 50).map((code, i) => c.transform(`r${i}.js`, code).then((r) => r.code, (e) => e.message));
  c.release();
  const settled = await Promise.all(pending);
  for (const s of settled)
    assert.ok(s.includes('ui/parts/') || s === 'Compiler is released, maybe you are using compiler after call release()', s);
  await assert.rejects(c.transform('x.js', files[0]), { message: 'Compiler is released, maybe you are using compiler after call release()' });
});

test('throwing functions and wrong answers reject with Errors, concurrently', async () => {
  const only = 'functions of pluginImport replaceExpr can only strictly return false or string';
  const rows = [
    [() => { throw new Error('thrown in a name function'); }, 'thrown in a name function'],
    [() => 7, `${only}. Received: Number`],
    [() => true, only],
    [() => ({ path: 'x' }), `${only}. Received: Object`],
  ];
  for (const [fn, text] of rows) {
    const c = new Compiler({ quarn, extensions: { pluginImport: [{ libraryName: 'ui', customNameFn: fn }] } });
    const all = await Promise.allSettled(files.slice(0, 20).map((code, i) => c.transform(`e${i}.js`, code)));
    for (const r of all) {
      assert.equal(r.status, 'rejected');
      assert.ok(r.reason instanceof Error);
      assert.ok(r.reason.message.includes('Error occur while calling pluginImport replace_css.replace_expr() function'), r.reason.message);
      assert.ok(r.reason.message.includes(text), r.reason.message);
    }
    c.release();
  }
});

test('after release the thread-safe functions do not keep the process alive', () => {
  const script = `
    const { Compiler } = require(${JSON.stringify(path.join(__dirname, 'load.js'))});
    const c = new Compiler({ quarn: '{}', extensions: { pluginImport: [{ libraryName: 'ui', customNameFn: (n) => 'x/' + n }] } });
    c.transform('a.js', "import { A } from 'ui'; use(A);").then((r) => { console.log(r.code.includes('x/A')); c.release(); });
  `;
  const r = spawnSync(process.execPath, ['-e', script], { env: process.env, timeout: 60000, encoding: 'utf8' });
  assert.equal(r.status, 0, r.stderr);
  assert.equal(r.stdout.trim(), 'true');
  // Not even released: the functions are unreferenced from the start.
  const unreleased = script.replace('c.release();', '');
  const u = spawnSync(process.execPath, ['-e', unreleased], { env: process.env, timeout: 60000, encoding: 'utf8' });
  assert.equal(u.status, 0, u.stderr);
});
