// Exponentiation, async functions, async iteration, object rest and object
// spread compiled through the add-on for es2015 must behave as the input does
// natively: each program logs what both runs must agree on, the await
// programs the order in which their microtasks ran. Then real code: the
// async sources of rxjs against rxjs's own build.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import test from 'node:test';
import vm from 'node:vm';
import { skipWithoutInput } from '../../../../tools/missing_input.mjs';
import { compiler, require, root } from '../../../quarn_ecma_transforms_testing/node/run.mjs';


function compile(src, jsc = {}) {
  const c = compiler({ jsc: { target: 'es2015', ...jsc }, isModule: false });
  try {
    return c.transformSync('p.js', src).code;
  } finally {
    c.release();
  }
}

// Runs a script in a fresh context until its microtasks and timers settle;
// its `log` calls and an error thrown or left unhandled make the result.
async function run(code) {
  const lines = [];
  const log = (...a) => lines.push(a.map((v) => (typeof v === 'object' && v !== null ? JSON.stringify(v) : String(v))).join(' '));
  const ctx = vm.createContext({ log, setTimeout });
  try {
    vm.runInContext(code, ctx, { timeout: 5000 });
  } catch (e) {
    lines.push(`threw ${e && e.constructor ? e.constructor.name : typeof e}`);
  }
  await new Promise((r) => setTimeout(r, 30));
  return lines.join('\n');
}

async function agree(name, src, jsc) {
  const out = compile(src, jsc);
  assert.doesNotMatch(out, /\basync\s+(function|\(|\w+\s*=>|\*)|\bawait\b|\*\*|\.\.\.\w+\s*\}|\{\s*\.\.\./, `${name}: not lowered\n${out}`);
  const native = await run(src);
  const lowered = await run(out);
  assert.equal(lowered, native, `${name}\n--- output ---\n${out}`);
  assert.notEqual(native, '', `${name}: logs nothing`);
}

const programs = {
  'exponent: operators, members evaluated once, in loops and arrows': `
    let calls = 0; const o = { p: 2, get q() { calls++; return 3; }, set q(v) { log('set', v); } };
    const k = () => (calls++, 'p');
    o[k()] **= 3; o.q **= 2; let x = 2; x **= 1 + 1; log(o.p, x, calls, 2 ** 3 ** 2, (-2) ** 3);
    const arr = [1, 2, 3]; for (let i = 0; i < 3; i++) arr[i] **= 2; log(arr);
    const sq = (t) => t.v **= 2; const t = { v: 3 }; sq(t); sq(t); log(t.v);
    class B { get y() { return 5; } set y(v) { log('super set', v); } }
    class C extends B { m() { super.y **= 2; } } new C().m();`,
  'object rest: declarations, nested, computed keys, parameters, loops, catch': `
    const sym = Symbol('s');
    const src = { a: 1, b: 2, c: { d: 3, e: 4 }, [sym]: 5, 1: 'one' };
    const { a, c: { d, ...ce }, 1: one, ...rest } = src;
    log(a, d, ce, one, Object.keys(rest), rest[sym]);
    const { 1e21: big, 0x10: hex, ...others } = { 1e21: 1, 16: 2, x: 3 }; log(big, hex, others);
    let n = 0; const key = () => (n++, 'b');
    const { [key()]: bb, ...r2 } = src; log(bb, Object.keys(r2), n);
    function f({ a, ...others }, [x, { ...y }] = [0, { z: 1 }]) { return [a, others, x, y]; }
    log(f({ a: 1, q: 2 }), f({ a: 2 }, [9, { w: 8 }]));
    const g = ({ a, ...z }) => z; log(g({ a: 1, b: 2 }));
    for (const { a, ...more } of [{ a: 1, m: 2 }, { a: 3, m: 4 }]) log(a, more);
    let p, q; ({ a: p, ...q } = { a: 5, s: 6 }); log(p, q);
    try { throw { code: 1, info: 2 }; } catch ({ code, ...info }) { log(code, info); }
    try { const { ...nothing } = null; } catch (e) { log(e.constructor.name); }
    const fns = []; for (const { a, ...o } of [{ a: 1, v: 1 }, { a: 2, v: 2 }]) fns.push(() => o.v); log(fns.map((h) => h()));`,
  'object spread: order, getters, symbols, nesting': `
    const s = Symbol('k');
    const base = { a: 1, get g() { log('get g'); return 2; }, [s]: 3 };
    const o = { x: 0, ...base, a: 9, ...null, ...undefined, ...'hi', y: { ...{ z: 1 } } };
    log(Object.keys(o), o.a, o.g, o[s], o.y);
    const proto = { inherited: 1 }; const child = Object.create(proto); child.own = 2;
    log({ ...child });
    let setterCalled = false; const t = { ...{ set v(x) { setterCalled = true; } } }; log(setterCalled, 'v' in t);`,
  'async functions: values, errors, this, arguments, names and lengths': `
    async function add(a, b) { return (await a) + (await b); }
    const obj = { v: 4, async m(x) { return this.v + x + arguments.length; } };
    class K { constructor() { this.k = 1; } async m(d = this.k) { return d + (await Promise.resolve(2)); }
              static async s() { return this.name; } }
    class L extends K { async m() { return 10 + (await super.m()); } }
    const arrow = async (x) => x * 2;
    const named = async function nm(a, b, c = 1) {};
    log(add.name, add.length, arrow.name, named.name, named.length, obj.m.length);
    (async () => {
      log(await add(1, Promise.resolve(2)), await obj.m(1), await new K().m(), await K.s(), await new L().m(), await arrow(4));
      try { await (async () => { throw new TypeError('x'); })(); } catch (e) { log('caught', e.constructor.name); }
      const p = (async function () { return this; }).call('t'); log(typeof (await p));
      async function dflt(x = missing) {} const r = dflt(); log(r instanceof Promise);
      r.catch((e) => log('rejected', e.constructor.name));
    })();`,
  'async generators and for-await: values, return, early exit, errors': `
    async function* gen(n) { try { for (let i = 0; i < n; i++) yield await Promise.resolve(i); } finally { log('cleanup', n); } }
    async function* deleg() { yield 'a'; yield* gen(2); yield* ['s1', 's2']; return 'r'; }
    (async () => {
      const seen = [];
      for await (const v of gen(3)) seen.push(v);
      for await (const v of deleg()) seen.push(v);
      outer: for await (const v of gen(5)) { if (v === 1) break outer; seen.push('x' + v); }
      for await (const v of [Promise.resolve('p1'), 'p2']) seen.push(v);
      let w; for await (w of gen(1)) seen.push('w' + w);
      try { for await (const v of gen(4)) { if (v === 2) throw new Error('boom'); } } catch (e) { seen.push(e.message); }
      const it = deleg(); seen.push(JSON.stringify(await it.next()), JSON.stringify(await it.return('early')));
      const closures = []; for await (const v of gen(2)) closures.push(() => v);
      seen.push(closures.map((c) => c()).join(','));
      log(seen);
    })();`,
};

test('programs behave as natively when compiled for es2015', async () => {
  for (const [name, src] of Object.entries(programs)) await agree(name, src);
});

test('loose settings still behave as natively on plain data', async () => {
  const src = programs['object rest: declarations, nested, computed keys, parameters, loops, catch']
    .replace(/rest\[sym\]|\[sym\]: 5, /g, (m) => (m.startsWith('rest') ? "'no symbols'" : ''));
  await agree('rest and spread, loose', src, { loose: true });
  await agree('async, loose', programs['async functions: values, errors, this, arguments, names and lengths']
    .replace(/log\(add\.name[^;]*;/, ''), { loose: true });
});

// Targets with async functions but not async generators: the generators and
// for-await loops are lowered to what es2017 parses, the async functions
// stay, and the programs behave as natively.
test('async generators lowered for es2017 and chrome 60 keep async functions', async () => {
  const acorn = require('acorn');
  const names = ['async generators and for-await: values, return, early exit, errors',
                 'async functions: values, errors, this, arguments, names and lengths'];
  const more = `
    class B { async *items() { yield this.k; } get k() { return 'bk'; } }
    class D extends B { async *items() { yield* super.items(); yield arguments.length; } }
    const o = { async *m(a, { b } = { b: 2 }) { yield a + b; }, async run() {
      const seen = []; for await (const v of new D().items(1, 2)) seen.push(v);
      const nested = async () => { for await (const v of o.m(1)) seen.push(v); }; await nested();
      log(seen, o.m.length); } };
    o.run();`;
  for (const [label, opts] of [['es2017', { jsc: { target: 'es2017' } }],
                               ['chrome 60', { env: { targets: 'chrome 60' } }]]) {
    const c = compiler({ ...opts, isModule: false });
    try {
      for (const [name, src] of [...names.map((n) => [n, programs[n]]), ['methods and super', more]]) {
        const out = c.transformSync('p.js', src).code;
        const where = `${label}, ${name}\n--- output ---\n${out}`;
        assert.doesNotThrow(() => acorn.parse(out, { ecmaVersion: 2017 }), where);
        assert.match(out, /\basync\s+(function|\(|\w+\s*\(|\(\)\s*=>)/, where);
        assert.doesNotMatch(out, /\basync\s*(function\s*)?\*|for\s+await/, where);
        const native = await run(src);
        assert.notEqual(native, '', `${name}: logs nothing`);
        assert.equal(await run(out), native, where);
      }
    } finally {
      c.release();
    }
  }
});

// Programs of awaits, thens, async returns and iteration that interleave:
// the log is the order in which the microtasks ran.
const orders = {
  'await of values, promises and thenables against then chains': `
    const p = Promise.resolve();
    (async () => { log('a1'); await 1; log('a2'); await p; log('a3'); await { then(r) { r(); } }; log('a4'); })();
    p.then(() => log('t1')).then(() => log('t2')).then(() => log('t3')).then(() => log('t4')).then(() => log('t5'));
    log('sync');`,
  'two async functions racing': `
    async function a() { log('a0'); await null; log('a1'); await null; log('a2'); }
    async function b() { log('b0'); await null; log('b1'); await null; log('b2'); }
    a(); b(); log('sync');`,
  'nested async calls and awaited results': `
    async function inner() { log('i0'); await null; log('i1'); return 'v'; }
    async function outer() { log('o0'); const v = await inner(); log('o1', v); }
    outer(); Promise.resolve().then(() => log('t1')).then(() => log('t2')).then(() => log('t3'));`,
  'rejections and finally': `
    async function f() { try { await Promise.reject(new Error('e')); } catch (e) { log('caught'); } finally { log('fin'); } }
    f().then(() => log('done'));
    Promise.resolve().then(() => log('t1')).then(() => log('t2')).then(() => log('t3'));`,
  'returned promises and awaited new promises': `
    async function r() { return Promise.resolve('x'); } r().then((v) => log(v));
    async function w() { const v = await new Promise((res) => res('y')); log(v); } w();
    Promise.resolve().then(() => log('t1')).then(() => log('t2')).then(() => log('t3')).then(() => log('t4'));`,
  'await in loops and arrows': `
    (async () => { for (let i = 0; i < 3; i++) { await null; log('loop', i); } })();
    (async () => { const xs = [1, 2]; for (const x of xs) { await x; log('of', x); } })();
    Promise.resolve().then(() => log('t1')).then(() => log('t2')).then(() => log('t3'));`,
};

test('microtasks run in the native order after lowering', async () => {
  for (const [name, src] of Object.entries(orders)) await agree(name, src);
});

const stripComments = (code) => code.replace(/\/\*[\s\S]*?\*\//g, '').replace(/^\s*\/\/.*$/gm, '');

// rxjs's TypeScript sources with their async functions and for-await loops
// (from(asyncIterable), firstValueFrom, lastValueFrom, forEach) compiled for
// es2015, against rxjs's own CommonJS build.
test('rxjs async sources compiled for es2015 behave as its own build', async () => {
  const src = path.join(root, 'node_modules', 'rxjs', 'src');
  const skip = skipWithoutInput(!fs.existsSync(src) && 'node_modules/rxjs');
  if (skip) return;
  const c = compiler({ jsc: { target: 'es2015', parser: { syntax: 'typescript' } }, isModule: true });
  const ctx = vm.createContext({ console, setTimeout, clearTimeout, setInterval, clearInterval });
  const modules = new Map();
  let asyncModules = 0;
  const load = (file) => {
    let m = modules.get(file);
    if (m) return m;
    const text = fs.readFileSync(file, 'utf8');
    const code = c.transformSync(file, text).code;
    if (/\basync\s+function|for\s+await/.test(stripComments(text))) {
      assert.doesNotMatch(stripComments(code), /\basync\s+function|\bawait\b/, file);
      asyncModules++;
    }
    m = new vm.SourceTextModule(code, { context: ctx, identifier: file });
    modules.set(file, m);
    return m;
  };
  const resolve = (spec, from) => {
    const base = path.resolve(path.dirname(from), spec);
    for (const f of [`${base}.ts`, path.join(base, 'index.ts')]) if (fs.existsSync(f)) return f;
    throw new Error(`cannot resolve ${spec} from ${from}`);
  };
  const probe = `
    import { of } from './internal/observable/of';
    import { from } from './internal/observable/from';
    import { interval } from './internal/observable/interval';
    import { firstValueFrom } from './internal/firstValueFrom';
    import { lastValueFrom } from './internal/lastValueFrom';
    import { throwError } from './internal/observable/throwError';
    import { map } from './internal/operators/map';
    import { take } from './internal/operators/take';
    import { mergeMap } from './internal/operators/mergeMap';
    import { concatMap } from './internal/operators/concatMap';
    import { toArray } from './internal/operators/toArray';
    const log = [];
    async function* numbers(n) { for (let i = 0; i < n; i++) { await null; yield i; } }
    async function run() {
      log.push(await firstValueFrom(of(1, 2, 3)));
      log.push(await lastValueFrom(from(numbers(4)).pipe(map((x) => x * x))));
      log.push((await lastValueFrom(from(numbers(3)).pipe(toArray()))).join(','));
      log.push((await lastValueFrom(of(1, 2).pipe(concatMap((x) => from(numbers(x))), toArray()))).join(','));
      log.push((await lastValueFrom(from(Promise.resolve(7)).pipe(mergeMap((x) => of(x, x + 1)), toArray()))).join(','));
      try { await firstValueFrom(throwError(() => new Error('bad'))); } catch (e) { log.push('err ' + e.message); }
      try { await firstValueFrom(from([])); } catch (e) { log.push(e.name); }
      log.push(await lastValueFrom(interval(1).pipe(take(3))));
      const seen = []; await of('a', 'b').forEach((v) => seen.push(v)); log.push(seen.join(''));
      const early = numbers(10); const sub = from(early).pipe(take(2), toArray()); log.push((await lastValueFrom(sub)).join(','));
    }
    globalThis.done = run().then(() => JSON.stringify(log));`;
  const probeFile = path.join(src, '__probe__.ts');
  const probeCode = c.transformSync(probeFile, probe).code;
  assert.doesNotMatch(probeCode, /\basync\s+function|\bawait\b/);
  const top = new vm.SourceTextModule(probeCode, { context: ctx, identifier: probeFile });
  await top.link((spec, ref) => load(resolve(spec, ref.identifier)));
  await top.evaluate();
  const lowered = await vm.runInContext('done', ctx);
  c.release();
  // innerFrom (for-await over async iterables) and isReadableStreamLike (an
  // async generator).
  assert.ok(asyncModules >= 2, `only ${asyncModules} modules with async code`);

  const rx = require('rxjs');
  const native = vm.createContext({ rx, setTimeout });
  const cjsProbe = probe.replace(/import \{([^}]*)\} from '[^']*';/g, 'const {$1} = rx;');
  vm.runInContext(cjsProbe, native);
  const expected = await vm.runInContext("done", native);
  assert.equal(lowered, expected);
  assert.equal(JSON.parse(expected).length, 10);
});
