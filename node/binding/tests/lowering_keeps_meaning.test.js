'use strict';
// Lowerings that once changed what a program does: a parenthesised optional
// member called or used as a tag, `arguments` read by a top-level arrow,
// `__proto__` in an object literal whose neighbours need a rewrite, and a
// `var` in nested catch bodies named like an outer clause's parameter. Each output parses at its
// target's edition and runs as the input runs natively.
const test = require('node:test');
const assert = require('node:assert/strict');
const vm = require('node:vm');
const acorn = require('acorn');
const { Compiler } = require('./load.js');

const editions = {
  esnext: 'latest', es5: 5, es2015: 2015, es2016: 2016, es2017: 2017, es2019: 2019, es2021: 2021,
  'ie 11': 5, 'chrome 49': 2015, 'firefox 52': 2017,
};

// A target with a space is a browser query.
function compile(src, target) {
  const options = target.includes(' ') ? { env: { targets: target } } : { jsc: { target } };
  const c = new Compiler({ quarn: JSON.stringify({ ...options, isModule: false }), extensions: {} });
  const code = c.transformSync('p.js', src).code;
  acorn.parse(code, { ecmaVersion: editions[target], sourceType: 'script' });
  return code;
}

// As a script (no `arguments` bound at its top), or as the body of a
// function called with two arguments (a CommonJS-like wrapper).
async function run(code, wrapped = false) {
  const lines = [];
  const log = (...a) => lines.push(a.map((v) => (typeof v === 'object' ? JSON.stringify(v) : String(v))).join(' '));
  try {
    if (wrapped) vm.runInNewContext(`(function () {\n${code}\n})("first", "second")`, { log }, { timeout: 5000 });
    else vm.runInNewContext(code, { log }, { timeout: 5000 });
  } catch (e) {
    lines.push(`throws ${e.constructor.name}`);
  }
  await new Promise((r) => setImmediate(r));
  return lines.join('\n');
}

const groups = {
  'a parenthesised optional member call keeps this': {
    targets: ['es2019', 'es2017', 'es5'],
    programs: [
      'var o = { f() { return this; }, g: { f() { return this; } } }; log((o?.f)() === o, (o?.["f"])() === o, (o?.g.f)() === o.g, ((o?.f))() === o);',
      'var o = { f(a, b) { return [this === o, a, b]; } }; log((o?.f)(1, 2), (o?.f)?.(3)[0]);',
      'var n = 0; var o = { f() { return this; } }; var get = () => (n++, o); log((get()?.f)() === o, n);',
      'var u = null; try { (u?.f)(); } catch (e) { log(e.constructor.name); }',
      'class A { #m() { return this; } t(o) { return (o?.#m)() === o; } } log(new A().t(new A()));',
    ],
  },
  'a tagged template on a parenthesised optional chain keeps this': {
    targets: ['es2021', 'es2019', 'es2017', 'es5'],
    programs: [
      'var o = { f() { return this; }, g: { f() { return this; } } }; log((o?.f)`` === o, (o?.["f"])`` === o, (o?.g.f)`` === o.g, ((o?.f))`` === o);',
      'var o = { f(s, a) { return [this === o, s.raw[0], a]; } }; var t = () => (o?.f)`x${1}`; log(t(), (o?.f)`y`[1]);',
      'var o = { f(s) { return s; } }; var t = () => (o?.f)`a`; log(t() === t(), Object.isFrozen(t()));',
      'var n = []; var o = { f() { n.push("call"); return this; } }; var get = () => (n.push("get"), o); log((get()?.f)`${n.push("sub")}` === o, n);',
      'var u = null; try { (u?.f)``; } catch (e) { log(e.constructor.name); }',
      'class C { #m() { return this; } p = this; t(o) { return [(o?.#m)`` === o, (o?.p.#m)`` === o.p, ((o?.#m))`` === o]; } } log(new C().t(new C()));',
    ],
  },
  'arguments read by a top-level arrow is not read where none is bound': {
    targets: ['es2016', 'es5'],
    programs: [
      'var f = () => arguments; log(1, typeof f);',
      'var f = (a = 1) => arguments; log(2, typeof f);',
      'var f = async () => arguments; log(3, typeof f);',
      '{ let f = async () => arguments; log(4, typeof f); } if (1) { let h = async () => typeof arguments; h().then(log); }',
    ],
    wrapped: [
      'var f = () => arguments[1]; log(f("own"));',
      'var f = (a = 1) => arguments[0]; log(f());',
      'var f = async () => arguments[1]; f().then((v) => log(v));',
      'function g() { return () => arguments[0]; } log(g("inner")());',
      '{ let f = async () => arguments[1]; f().then((v) => log(v)); }',
      'function g() { { let f = async () => arguments[0]; return f(); } } g("block").then((v) => log(v));',
    ],
  },
  'a __proto__ entry sets the prototype whatever its neighbours need': {
    targets: ['es2017', 'es5'],
    prelude: 'var p = { x: "px" }; var a = [p]; var k = "kk"; var s = { sx: 1 };',
    after: 'log(Object.getPrototypeOf(o) === p, Object.getOwnPropertyNames(o), typeof o.__proto__, o.x);',
    programs: [
      'var o = { __proto__: a[0], g: 1 };',
      'var o = { __proto__: a[0], [k]: 1 };',
      'var o = { [k]: 1, __proto__: p };',
      'var o = { [k]: 1, get z() { return 3; }, __proto__: p };',
      'var o = { "__proto__": p, [k]: 1 };',
      'var o = { ...s, __proto__: p, b: 1 };',
      'var o = { a: 1, ...s, __proto__: p };',
      'var o = { __proto__() { return 1; }, __proto__: p };',
      'var __proto__ = 5; var o = { __proto__, __proto__: p };',
      'var o = { __proto__: p, ["__proto__"]: 2, [k]: 1 };',
      'var o = { __proto__: p, a: 1, a: 2, [k]: 3 };',
    ],
  },
  'a var named like an outer catch parameter writes that parameter': {
    targets: ['esnext', 'es5'],
    programs: [
      'function f() { try { throw 0 } catch (e) { try { throw 1 } catch (x) { { var e = 1; } } return e; } } log(f());',
      'function f() { try { throw 0 } catch (e) { try { throw 1 } catch (x) { { var e = 1; } } } return e; } log(f());',
      'function f() { try { throw 0 } catch (e) { try { throw 1 } catch (x) { try { throw 2 } catch (y) { { { var e = 1; } } } } return e; } } log(f());',
      'function f() { try { throw 0 } catch (e) { try { throw 1 } catch (x) { try { throw 2 } catch (y) { { { var e = 1; } } } } } return e; } log(f());',
      'function f() { try { throw 0 } catch (e) { try { throw 1 } catch (x) { try { throw 2 } catch (y) { { var x = 2, e = 1; } } log(e, x); } } return [e, x]; } log(f());',
      'function f() { try { throw 0 } catch (e) { try { throw 1 } catch (x) { switch (1) { case 1: var e = 1; } } return e; } } log(f());',
      'function f() { var r = []; for (let k of [0, 1]) { try { throw k } catch (e) { try { throw 1 } catch (x) { var e = e + 10; } r.push(() => e); } } return [e, r.map((g) => g())]; } log(f());',
      'try { throw 0 } catch (e) { try { throw 1 } catch (x) { { var e = 1; } } log(e); } log(e);',
    ],
  },
  'class code is strict wherever its parts land': {
    targets: ['es2021', 'es2015', 'es5'],
    programs: [
      'try { class B { static { (1).x = 2; } } log("no error"); } catch (e) { log(e.constructor.name); }',
      'try { class B { static x = (() => { (1).x = 2; })(); } log("no error"); } catch (e) { log(e.constructor.name); }',
      'try { class B { static { undeclaredName = 1; } } } catch (e) { log(e.constructor.name); } log(typeof undeclaredName);',
      'class B { static f = function () { return this; }; static #m() { return this; } static g = B.#m.call(undefined); } log(typeof B.f(), typeof B.g);',
    ],
  },
  'super in an object method nested in a class member is the object\'s': {
    targets: ['es2021', 'es2015', 'es5'],
    prelude: 'var p = { m() { return "p"; } }; class Base { m() { return "B"; } }',
    programs: [
      'class A { static { log({ __proto__: p, m() { return super.m() + "b"; } }.m()); } }',
      'class A { static f = { __proto__: p, m() { return super.m() + "f"; } }.m(); } log(A.f);',
      'class A extends Base { static s() { return { __proto__: p, m() { return super.m() + "s"; } }.m(); } get g() { return [super.m(), { __proto__: p, get v() { return super.m() + "g"; } }.v]; } } log(A.s(), new A().g);',
    ],
  },
  'a failed super assignment throws only in strict code': {
    targets: ['es5', 'ie 11'],
    prelude: 'var p = Object.freeze({});',
    programs: [
      'var o = Object.freeze({ __proto__: p, m() { super["y"] = 9; super.z += 1; return "kept"; } }); log(o.m(), o.y);',
      'function f() { "use strict"; return { __proto__: p, m() { try { super.y = 9; return "no"; } catch (e) { return "threw"; } } }; } log(Object.freeze(f()).m());',
      'var o = { __proto__: p, m() { "use strict"; try { super.y = 9; return "no"; } catch (e) { return "threw"; } } }; log(Object.freeze(o).m());',
      'class K { static k() { return Object.freeze({ __proto__: p, set s(v) { try { super.y = v; log("no"); } catch (e) { log("threw"); } } }); } } K.k().s = 1;',
    ],
  },
  'a tagged template with an escape that has no cooked value': {
    targets: ['es2017', 'es2015', 'es5'],
    programs: [
      'function t(s, ...v) { return [s[0], s.raw[0], s[1], s.raw[1], v]; } log(t`\\unicode`, t`a${1}\\xg`, t === t && `\\u0041${2}`);',
    ],
  },
  'static code of a class expression keeps its names': {
    targets: ['es2015', 'es5'],
    programs: [
      'var W = class Named { static self = Named; static { log(typeof Named); } }; log(W.self === W);',
      'let P = class Q { static r = typeof Q; static #m() { return Q; } static t = Q.#m() === Q; }; log(P.r, P.t);',
      'var D = class { static n = this.name; }; var o = { K: class { static x = 1; } }; var E; E = class { static y = 2; }; log(D.n, D.name, o.K.name, E.name);',
      'var C = class { [(class { static x = 1; }).x] = 0; }; log(new C()[1]);',
    ],
  },
  'reading a private accessor with only a setter throws': {
    targets: ['es2021', 'es2015', 'es5'],
    programs: [
      'class A { set #x(v) { log("set", v); } m() { return this.#x; } w() { this.#x = 1; [this.#x] = [2]; } static { try { new A().m(); } catch (e) { log(e.constructor.name); } new A().w(); } }',
      'class A { get #x() { return 1; } m() { class B { set #x(v) {} r(o) { return o.#x; } } try { new B().r(new B()); log("read"); } catch (e) { log(e.constructor.name); } } } new A().m();',
    ],
  },
  'values of destructuring and typeof': {
    targets: ['es5', 'ie 11'],
    programs: [
      'var v, b; log(([v = 1, , ...b] = "xyz"), v, b);',
      'var x, y; var r = ([x, y] = new Set([1, 2])); log(r instanceof Set, x, y);',
      'log(typeof Object(Symbol("a")), typeof Symbol("a"), typeof Symbol, [Symbol()].map((s) => typeof s));',
    ],
  },
  'a generator method reads super where generators are lowered and classes kept': {
    targets: ['firefox 52', 'chrome 49', 'es5'],
    prelude: 'class P { m() { return 1; } } var base = { m() { return 2; } };',
    programs: [
      'class C extends P { *g() { yield super.m(); yield (super.x = 5); yield this.x; } } log([...new C().g()]);',
      'var o = { __proto__: base, *h() { yield super.m(); } }; log([...o.h()]);',
    ],
  },
  'temporaries of defaults and patterns stay where their function can see them': {
    targets: ['es2019', 'es5'],
    prelude: 'var k = "a", a = { o: null, f() { return 3; } }, c, d;',
    programs: [
      'async function h(x = { [k]: 0, r: 0 }, y = { [k]: typeof this, n: arguments.length }) { return [x, y]; } h(undefined, undefined).then((v) => log(v));',
      'function* g(y = { [k]: 1, r: 0 }) { yield y; } log([...g()]);',
      'function* g() { ({ p: c = yield a.o?.() } = 0); [d = yield a.f?.()] = []; } var it = g(); it.next(); it.next(7); it.next(8); log(c, d);',
      'async function f() { ({ p: c = await a.o?.() } = 0); return c; } f().then((v) => log(v));',
    ],
  },
  'one property for keys that name it alike': {
    targets: ['es5'],
    programs: [
      '"use strict"; log([{ 0: 1, 0: 2 }, { 1: 1, "1": 2 }, { 1: 1, 1.0: 2 }, { 0x10: 1, 16: 2 }]);',
      'log([{ a: 1, get a() { return 3; } }, { get 1() { return 4; }, 1: 5 }, { 1: 6, get 1() { return 7; } }]);',
      'class C { m() { return { 2: 1, 2.0: 3, 2e0: 4 }; } } log(new C().m());',
    ],
  },
  'nested async arrows read the this and arguments around them': {
    targets: ['es2016', 'es5'],
    programs: [
      'function o() { const f = async () => { const g = async () => { const h = async (x = this.v) => [x, this.v, arguments[0]]; return h(); }; return g(); }; return f(); } o.call({ v: 1 }, 2).then((v) => log(v));',
      'class B { m() { return "b"; } } class C extends B { m() { const f = async () => { const g = async () => super.m() + this.k; return g(); }; return f(); } } var c = new C(); c.k = 1; c.m().then((v) => log(v));',
    ],
  },
  'a rest parameter with a pattern': {
    targets: ['es2015', 'es5'],
    programs: [
      'function f(...[a, b]) { return a + b; } var g = (...{ length }) => length; log(f(1, 2), g(1, 2, 3), f.length, g.length);',
      'function h(x, ...[y = 5, ...z]) { return [x, y, z]; } function* k(...[p, q]) { yield p + q; } log(h(1), h(1, 2, 3), [...k(2, 3)]);',
      'var m = { n(...[u]) { return [u, arguments.length]; } }; log(m.n(4, 5));',
    ],
  },
  // A script's global bindings are properties of the global object.
  'sloppy block functions and a script\'s globals keep their names': {
    targets: ['es5', 'es2015', 'ie 11'],
    programs: [
      '{ function h() { } } log(typeof globalThis.h, typeof h);',
      'for (let i = 0; i < 1; i++) { f(() => i); { function b() {} } } function f() {} log(typeof b);',
      '"use strict"; { function f() { return 1; } } function f() { return 2; } log(globalThis.f(), f());',
      'eval(); { function c() {} for (let c in { a: 1 }) log(c); }',
      'function g() { { function k() { return 1; } } return k(); } log(g(), typeof globalThis.k);',
      'function g() { let k = 2; { function k() { return 1; } } return k; } log(g());',
      'switch (1) { case 0: { function h(a) {} } default: function h(n) {} } log(typeof h);',
      'try { throw 0; } catch ({}) { function g(x) { return g(); } function g() { return 2; } log(g()); } log(typeof g);',
      '"use strict"; switch (1) { case 1: log(f()); break; default: function f() { return 3; } } log(typeof f);',
    ],
  },
  'a for-in or for-of head keeps its kind beside an object rest in the body': {
    targets: ['es2015', 'es5'],
    programs: [
      'for (var y of [1, 2]) { var { ...i } = {}; } log(y);',
      'for (var y in { a: 1 }) { var { ...i } = { a: 1 }, z = i; } log(y, z);',
      'for (var { a, ...r } of [{ a: 1, b: 2 }]) {} log(a, r); for (const { ...q } of [{ c: 3 }]) log(q);',
    ],
  },
};

// Such a `var` under a destructured parameter is an early error, which the
// compiler reports as engines do.
test('a var named like an outer destructured catch parameter stays an error', () => {
  const programs = [
    'try { throw {} } catch ({ e }) { try { throw 1 } catch (x) { { var e = 1; } } }',
    'try { throw [] } catch ([e]) { try { throw 1 } catch (x) { try { throw 2 } catch (y) { var e = 1; } } }',
  ];
  for (const src of programs) {
    assert.throws(() => new vm.Script(src), SyntaxError, src);
    const c = new Compiler({ quarn: JSON.stringify({ jsc: { target: 'esnext' } }), extensions: {} });
    assert.throws(() => c.transformSync('p.js', src), /the name `e` is defined multiple times/, src);
  }
});

for (const [name, g] of Object.entries(groups)) {
  test(name, async () => {
    const rows = [...g.programs.map((p) => [p, false]), ...(g.wrapped || []).map((p) => [p, true])];
    for (const [program, wrapped] of rows) {
      const src = (g.prelude || '') + program + (g.after || '');
      const native = await run(src, wrapped);
      assert.doesNotMatch(native, /throws/, src);
      for (const target of g.targets) {
        const code = compile(src, target);
        assert.equal(await run(code, wrapped), native, `${target}: ${src}\n${code}`);
      }
    }
  });
}
