// Programs compiled for es5 (by `jsc.target` and by `env.targets` "ie 11")
// must parse as ES5 and log what they log natively: features whose lowering
// is composed from several members of the chain, where one member's output
// is another's input.
import assert from 'node:assert/strict';
import test from 'node:test';
import vm from 'node:vm';
import { compiler, require } from '../../../quarn_ecma_transforms_testing/node/run.mjs';

const acorn = require('acorn');

const configs = {
  'jsc.target es5': { jsc: { target: 'es5' } },
  'env ie 11': { env: { targets: 'ie 11' } },
};

function compile(config, src) {
  const c = compiler({ ...config, isModule: false });
  try {
    return c.transformSync('p.js', src).code;
  } finally {
    c.release();
  }
}

// A fresh context run until its microtasks settle; `log` lines and a thrown
// or unhandled error make the result.
async function run(code) {
  const lines = [];
  const show = (v) => (typeof v === 'object' && v !== null ? JSON.stringify(v) : String(v));
  const ctx = vm.createContext({ log: (...a) => lines.push(a.map(show).join(' ')), Promise });
  try {
    vm.runInContext(code, ctx, { timeout: 5000 });
  } catch (e) {
    lines.push(`threw ${e && e.constructor ? e.constructor.name : typeof e}`);
  }
  await new Promise((r) => setTimeout(r, 20));
  return lines.join('\n');
}

export const programs = {
  'async and generator functions with pattern and default parameters': `
    async function f([a, b = 2], { c } = { c: 3 }) { return a + b + c; }
    const g = async ({ id }, ...rest) => id + rest.length;
    function* gen([x, y] = [1, 2], { z }) { yield x; yield y + z; }
    async function* ag([p], q = p + 1) { yield p; yield q; }
    const o = { async m([x]) { return x * 2; }, *n({ k }) { yield k; } };
    class C { async m({ v } = { v: 7 }) { return v; } static *s([w]) { yield w; } }
    f([1]).then((v) => log('f', v));
    g({ id: 5 }, 1, 2).then((v) => log('g', v));
    log('gen', [...gen(undefined, { z: 10 })]);
    (async () => { const it = ag([4]); log('ag', (await it.next()).value, (await it.next()).value); })();
    o.m([21]).then((v) => log('m', v)); log('n', o.n({ k: 'k' }).next().value);
    new C().m().then((v) => log('C.m', v)); log('C.s', C.s([8]).next().value);
    try { gen(undefined, null); log('no throw'); } catch (e) { log('at call', e.constructor.name); }
    f(null).catch((e) => log('rejected', e.constructor.name));`,
  'optional chains: members, calls, receivers, delete, short-circuit': `
    const o = { a: { b: { c: 1 } }, f() { return this === o; }, n: null, arr: [10] };
    let calls = 0; const get = () => (calls++, o);
    log(o?.a.b.c, o.n?.x, o.n?.x.y.z, o.missing?.(), o.f?.(), get()?.a?.b?.c, calls);
    log(o.arr?.[0], o?.['a']?.b, (o.n?.b), typeof o.n?.b);
    const k = { m() { return this.v; }, v: 3 }; log(k.m?.(), k?.m(), k?.["m"]?.());
    const d = { p: 1 }; log(delete d?.p, 'p' in d, delete o.n?.p);
    let u; log(u?.a.b, u?.[calls++], calls);
    const arrow = (x) => x?.a?.b; log(arrow(o), arrow(null));
    function def(p = o.n?.q ?? 'dflt') { return p; } log(def());
    class B { m() { return 'B'; } } class D extends B { m() { return super.m?.() + '!'; } }
    log(new D().m());
    switch (o?.a.b.c) { case 1: log('case', o.a?.b.c); }`,
  'string escapes newer than ES5 in literals and keys': `
    var s = '\\u{61}\\u{1F600}\u2029'; var o = { 'def\\u{61}ult': 1, get 'g\\u{65}t'() { return 2; } };
    log(s.length, s.charCodeAt(0), o.default, o.get);`,
  'deep patterns': `
    var x = [[[[[[1, { a: { b: { c: [2] } } }]]]]]];
    var [[[[[[one, { a: { b: { c: [two] } } }]]]]]] = x; log(one, two);`,
  'class expression name in its extends clause': `
    var f; var cls = class C extends (f = () => C, Object) {}; log(f() === cls);`,
};

test('es5 outputs parse as ES5 and log what the input logs natively', async () => {
  for (const [name, src] of Object.entries(programs)) {
    const native = await run(src);
    assert.doesNotMatch(native, /^threw/m, `${name} natively: ${native}`);
    for (const [label, config] of Object.entries(configs)) {
      const out = compile(config, src);
      assert.doesNotThrow(() => acorn.parse(out, { ecmaVersion: 5 }), `${name} (${label}) is not ES5:\n${out}`);
      assert.equal(await run(out), native, `${name} (${label})\n--- output ---\n${out}`);
    }
  }
});

test('object-literal super in TypeScript input is lowered at es5', async () => {
  const src = `const p = { m(): number { return 1; } };
    const o = { __proto__: p, m(): number { return super.m() + 1; } };
    log(o.m());`;
  const c = compiler({ jsc: { target: 'es5', parser: { syntax: 'typescript' } }, isModule: false });
  let out;
  try {
    out = c.transformSync('p.ts', src).code;
  } finally {
    c.release();
  }
  assert.doesNotThrow(() => acorn.parse(out, { ecmaVersion: 5 }), `not ES5:\n${out}`);
  assert.equal(await run(out), '2', out);
});

// Node types of an output (parsed at the latest edition).
function nodeTypes(code) {
  const found = new Set();
  const stack = [acorn.parse(code, { ecmaVersion: 'latest', sourceType: 'script' })];
  while (stack.length) {
    const n = stack.pop();
    if (!n || typeof n !== 'object') continue;
    if (Array.isArray(n)) stack.push(...n);
    else {
      if (typeof n.type === 'string') {
        found.add(n.type);
        if (n.type === 'BinaryExpression' && n.left.type === 'PrivateIdentifier') found.add('#x in');
        if (n.type === 'MethodDefinition' && n.key.type === 'PrivateIdentifier') found.add('private method');
      }
      for (const k of Object.keys(n)) if (typeof n[k] === 'object') stack.push(n[k]);
    }
  }
  return found;
}

test('browser targets: what a target lacks is lowered, what it has is kept', async () => {
  const rows = [
    // Static blocks alone (chrome 84-93 have fields and private methods).
    { env: { targets: 'chrome 90' }, absent: ['StaticBlock'], present: ['PropertyDefinition'],
      src: 'class A { static x = 1; static #_ = 0; static { this.y = this.x + 1; } static { var z = 2; A.w = z + A.#_; } } log(A.y, A.w);' },
    // chrome 80 lacks private methods too, which this program has none of.
    { env: { targets: 'chrome 80' }, absent: ['StaticBlock'], present: ['PropertyDefinition'],
      src: 'class A { x = 1; static { this.y = 2; } } log(new A().x, A.y);' },
    { env: { targets: 'chrome 88' }, absent: ['#x in'],
      src: 'class A { #x = 1; static has(o) { return #x in o; } } log(A.has(new A()), A.has({}));' },
    // Private methods and accessors (chrome 84).
    { env: { targets: 'chrome 78' }, absent: ['private method'],
      src: 'class A { #m() { return 1; } get #g() { return 2; } run() { return this.#m() + this.#g; } } log(new A().run());' },
    // Nothing to lower: loose keeps fields as fields.
    { env: { targets: 'chrome 100', loose: true }, present: ['PropertyDefinition', 'StaticBlock'],
      src: 'class A { x = 1; static { A.s = 2; } } log(new A().x, A.s, Object.keys(new A()));' },
  ];
  for (const row of rows) {
    const out = compile({ env: row.env }, row.src);
    const types = nodeTypes(out);
    for (const t of row.absent || []) assert.ok(!types.has(t), `${JSON.stringify(row.env)} keeps ${t}:\n${out}`);
    for (const t of row.present || []) assert.ok(types.has(t), `${JSON.stringify(row.env)} lowers ${t}:\n${out}`);
    assert.equal(await run(out), await run(row.src), `${JSON.stringify(row.env)}\n${out}`);
  }
});

test('assumptions: an explicit record holds against loose; iterableIsArray reaches for-of', async () => {
  const tpl = 'const b = { valueOf() { return 1; }, toString() { return "s"; } }; log(`a${b}`);';
  const out = compile({ jsc: { target: 'es5', loose: true, assumptions: {} } }, tpl);
  assert.equal(await run(out), await run(tpl), out);
  const loop = 'const seen = []; for (const x of [1, 2]) seen.push(x); log(seen);';
  for (const config of [{ jsc: { target: 'es5', assumptions: { iterableIsArray: true } } },
                        { env: { targets: 'ie 11', loose: true } }]) {
    const lowered = compile(config, loop);
    assert.doesNotMatch(lowered, /Symbol\.iterator|_create_for_of_iterator_helper/, lowered);
    assert.equal(await run(lowered), await run(loop), lowered);
  }
});

test('temporaries of long chains and deep patterns keep short names', () => {
  const n = 2000;
  const shapes = {
    'optional chain': 'x = a' + '?.b'.repeat(n) + ';',
    'array pattern': 'var ' + '['.repeat(n) + 'a' + ']'.repeat(n) + ' = x;',
  };
  for (const [name, src] of Object.entries(shapes)) {
    const out = compile(configs['jsc.target es5'], src);
    assert.ok(out.length < 250 * n, `${name}: ${out.length} characters`);
  }
});

test('CommonJS output declares its interop helpers ahead of the requires', () => {
  const c = compiler({ jsc: { target: 'es5' }, module: { type: 'commonjs' } });
  try {
    const out = c.transformSync('m.js', 'import a from "a"; import * as b from "b"; export * from "c"; log(a, b);').code;
    for (const helper of ['_interop_require_default', '_interop_require_wildcard', '_export_star'])
      assert.ok(out.indexOf(`function ${helper}(`) >= 0 && out.indexOf(`function ${helper}(`) < out.indexOf('require("a")'),
                `${helper}:\n${out}`);
    assert.doesNotThrow(() => acorn.parse(out, { ecmaVersion: 5 }), out);
  } finally {
    c.release();
  }
});
