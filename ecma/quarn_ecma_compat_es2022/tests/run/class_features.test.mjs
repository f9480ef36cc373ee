// Class fields, private members, static blocks and brand checks compiled for
// es2021 (this lowering alone) and es5 (with the class lowering), run in a
// fresh context and compared with the same program run natively.

import assert from 'node:assert/strict';
import { createRequire } from 'node:module';
import path from 'node:path';
import test from 'node:test';
import vm from 'node:vm';

const root = process.env.QUARN_ROOT;
const require = createRequire(path.join(root, 'package.json'));
const addon = require(process.env.QUARN_ADDON || path.join(root, 'build', 'release', 'quarn.node'));

function compile(src, target, { isModule = false, assumptions = {} } = {}) {
  const c = new addon.Compiler({
    quarn: JSON.stringify({ jsc: { target, assumptions }, isModule }),
    extensions: {},
  });
  return c.transformSync('p.js', src).code;
}

function run(code, isModule = false) {
  const lines = [];
  const ctx = vm.createContext({ log: (...a) => lines.push(a.map(String).join(' ')) });
  try {
    if (isModule) {
      // The module's exports are read back through a global.
      vm.runInContext(code.replace(/export\s*\{\s*(\w+) as default\s*\};?/, 'globalThis.D = $1;'), ctx);
    } else {
      vm.runInContext(code, ctx, { timeout: 5000 });
    }
  } catch (e) {
    lines.push(`threw ${e && e.constructor ? e.constructor.name : typeof e}`);
  }
  return lines.join('\n');
}

const programs = {
  'public fields: define semantics, order, computed keys': `
    let i = 0; const k = () => 'k' + i++;
    class B { set x(v) { log('setter', v); } }
    class A extends B { x = 1; [k()] = i; y = this.x + 1; static s = this.name; static [k()] = 2; }
    const a = new A(); log(JSON.stringify(a), A.s, A.k1, Object.getOwnPropertyDescriptor(a, 'x').enumerable);`,
  'private fields: reads, writes, updates, calls, destructuring': `
    class C { #v = 1; #f = () => this.#v; static #s = 5;
      go(o) { this.#v++; this.#v += 10; [this.#v] = [this.#v * 2]; ({ a: this.#v } = { a: this.#v + 1 });
              for (this.#v of [7]); return [this.#v, this.#f(), C.#s++, C.#s]; }
      static peek(o) { try { return o.#v; } catch (e) { return e.constructor.name; } } }
    log(new C().go(), C.peek({}), C.peek(new C()));`,
  'logical assignment to private members short-circuits': `
    class L { #v = 0; #m() {} get #g() { return 1; } static #s = null; o = { k: 1 };
      run() { this.#v ||= 5; this.#v &&= this.#v + 1; this.#m ||= 1; this.#g ||= 2; L.#s ??= 'set';
              let t = 0; const self = () => (t++, this); self().#v ??= 9;
              return [this.#v, L.#s, t]; } }
    log(new L().run());`,
  'private methods and accessors': `
    class M { #n = 2; #double() { return this.#n * 2; } get #g() { return this.#n; } set #g(v) { this.#n = v; }
      static #sm() { return 'static'; } static get #sg() { return 'sg'; }
      run() { this.#g = 4; const f = this.#double; return [this.#double(), f.call(this), this.#g, M.#sm(), M.#sg]; }
      static bad(o) { try { return o.#double(); } catch (e) { return e.constructor.name; } } }
    log(new M().run(), M.bad({}));`,
  'static blocks, this and new.target in initialisers': `
    class S { static a = 1; static { this.b = this.a + 1; var local = 3; S.c = local; } static d = this.b + 1;
      nt = new.target; f = () => this; }
    const s = new S(); log(S.a, S.b, S.c, S.d, s.nt, s.f() === s, typeof local);`,
  'private-in brand checks': `
    class P { #x; #m() {} static #s; static is(o) { return [#x in o, #m in o, #s in o]; } }
    log(P.is(new P()), P.is({}), P.is(P));`,
  'class expressions make fresh storage on every evaluation': `
    const make = () => class { #v = 1; static has(o) { return #v in o; } get() { return this.#v; } };
    const A = make(), B = make();
    log(A.has(new A()), A.has(new B()), new A().get());`,
  'super in static initialisers and private methods': `
    class B { static who() { return 'B'; } m() { return 'm'; } }
    class D extends B { static w = super.who(); #p() { return super.m(); } run() { return this.#p(); } }
    log(D.w, new D().run());`,
  'class name read in a computed key is in its dead zone': `
    try { class A { [A.name] = 1; } } catch (e) { log('caught'); }`,
};

for (const target of ['es2021', 'es5']) {
  for (const [name, src] of Object.entries(programs)) {
    test(`${target}: ${name}`, () => {
      const expected = run(src);
      const out = compile(src, target);
      if (target === 'es2021') assert.doesNotMatch(out, /\.#\w|#\w+ in |static\s*\{/);
      assert.equal(run(out), expected);
    });
  }
  test(`${target}: setPublicClassFields assigns`, () => {
    const src = `class B { set x(v) { log('setter', v); } } class A extends B { x = 1; } new A();`;
    const out = compile(src, target, { assumptions: { setPublicClassFields: true } });
    assert.equal(run(out), 'setter 1');
  });
  // TypeScript's choice between defining and assigning fields reaches this
  // lowering: a base-class setter runs only when fields are assigned.
  test(`${target}: useDefineForClassFields`, () => {
    const src = `class B { set x(v: number) { log('setter', v); } }
      class A extends B { x: number = 1; constructor(public y: number) { super(); } }
      const a = new A(2); log(Object.keys(a).join());`;
    const ts = (define) =>
      new addon.Compiler({
        quarn: JSON.stringify({
          jsc: { target, parser: { syntax: 'typescript' }, transform: { useDefineForClassFields: define } },
          isModule: false,
        }),
        extensions: {},
      }).transformSync('a.ts', src).code;
    // TypeScript itself, run natively, is the oracle of define semantics.
    const typescript = require('typescript');
    const native = typescript.transpileModule(src, {
      compilerOptions: { target: typescript.ScriptTarget.ES2022, useDefineForClassFields: true },
    }).outputText;
    assert.equal(run(ts(true)), run(native));
    // Assigned, the initialiser goes through the base-class setter.
    assert.match(run(ts(false)), /^setter 1$/m);
    assert.notEqual(run(ts(true)), run(ts(false)));
  });
  // An anonymous default-exported class gets its brand storage like a named one.
  test(`${target}: brand check of a default-exported class`, () => {
    const src = `export default class { #x; #m() {} static has(o) { return [#x in o, #m in o]; } }`;
    const out = compile(src, target, { isModule: true });
    const lines = [];
    const ctx = vm.createContext({ log: (...a) => lines.push(a.join(' ')) });
    vm.runInContext(out.replace(/export\s*\{\s*(\w+) as default\s*\};?/, 'globalThis.D = $1;'), ctx);
    vm.runInContext('log(D.has(new D()), D.has({}))', ctx);
    assert.equal(lines.join('\n'), 'true,true false,false');
  });
}
