// Lowered programs that must behave as natively at every target below the
// forms they use: temporaries of one call that a re-entrant or recursive call
// must not share, the order in which properties are read and copied, how
// often a key is converted, `arguments` of functions with non-simple
// parameter lists, home objects of object-literal methods, and names that
// code outside the lowering's view (the global object, eval, with) reads.
import assert from 'node:assert/strict';
import test from 'node:test';

import { compiler, runLogged as run } from '../../../quarn_ecma_transforms_testing/node/run.mjs';

const targets = ['es5', 'es2015', 'es2017', 'es2020'];

function compile(code, target) {
  return compiler({ jsc: { target }, isModule: false }).transformSync('p.js', code).code;
}

const programs = {
  // Each lowering's temporary holds the object of one call: a call made
  // while the outer one runs (from a getter) must not overwrite it, and no
  // temporary outside the function keeps the last object alive.
  'temporaries of expression-bodied arrows are per call': `
    function cell(init, inner) {
      return { get v() { if (inner) { const f = inner; inner = null; f(); } return this.val === undefined ? init : this.val; },
               set v(x) { this.val = x; } };
    }
    const spread = (o, a) => o.m(...a);
    const inner = { m(...x) { return this === inner ? 'inner' + x.length : 'wrong'; } };
    const reenter = { get m() { const r = spread(inner, [1]); return function () { return r + '/' + (this === reenter); }; } };
    log(spread(reenter, []));
    const or = (o, f) => o.p.v ||= f();
    const a = { p: cell(0, () => or(b, () => 'b')) }, b = { p: cell(0) };
    or(a, () => 'a'); log(a.p.v, b.p.v);
    const and = (o, f) => o.p.v &&= f();
    const c = { p: cell(1, () => and(d, () => 'd')) }, d = { p: cell(1) };
    and(c, () => 'c'); log(c.p.v, d.p.v);
    const nullish = (o, f) => o.p.v ??= f();
    const e = { p: cell(null, () => nullish(g, () => 'g')) }, g = { p: cell(null) };
    nullish(e, () => 'e'); log(e.p.v, g.p.v);
    const pow = (o, f) => o.p.v **= f();
    const h = { p: cell(2, () => pow(k, () => 2)) }, k = { p: cell(3) };
    pow(h, () => 3); log(h.p.v, k.p.v);
    let x, rest;
    const take = (o) => ({ x, ...rest } = o.src);
    const first = { src: { get x() { take({ src: { x: 3, z: 4 } }); return 1; }, y: 2 } };
    log(take(first) === first.src, x, JSON.stringify(rest));
    function byDefault(o, f, q = o.p.v ||= f()) { return q; }
    const m = { p: cell(0, () => byDefault(n, () => 'n')) }, n = { p: cell(0) };
    log(byDefault(m, () => 'm'), m.p.v, n.p.v);
    const arrowDefault = (o, q = o.m(...[1])) => q;
    const again = { get m() { const r = arrowDefault(inner); return function () { return r + '/' + (this === again); }; } };
    log(arrowDefault(again));
    log(Object.keys(globalThis).filter((key) => /^(_|ref)/.test(key) && globalThis[key] != null &&
                                              typeof globalThis[key] !== 'function').join() || 'none');`,
  'object rest reads the named properties before it copies the rest': `
    let x, rest;
    const src = { get a() { delete this.b; this.c = 3; return 1; }, b: 2 };
    ({ a: x, ...rest } = src);
    log(x, JSON.stringify(rest));
    const { a: y, ...rest2 } = { get a() { delete this.b; return 1; }, b: 2 };
    log(y, JSON.stringify(rest2));
    // A nested pattern with a rest reads its property once.
    let reads = 0;
    const nested = { get a() { reads++; return { b: { c: 1, e: 5 }, f: 2 }; }, d: 3 };
    const { a: { b: { c, ...r3 }, ...r1 }, ...r2 } = nested;
    let s1, s2, s3;
    ({ a: { b: { c: x, ...s3 }, ...s1 }, ...s2 } = nested);
    const g = ({ a: { f, ...ra } = {} }) => f + JSON.stringify(ra);
    const { q: { b: qb, ...rq } = { b: 9, z: 1 } } = {};
    log(reads, c, x, JSON.stringify([r3, r1, r2, s3, s1, s2]), g(nested), reads, qb, JSON.stringify(rq));`,
  'a computed key is converted once': `
    let n = 0;
    const key = { valueOf() { n++; return 1; }, toString: null };
    const o = { [key]: 2 };
    const p = { a: 1, [key]: 3, get g() { return 4; } };
    log(n, JSON.stringify(o), JSON.stringify(p));
    n = 0;
    const q = { get [key]() { return 5; }, set [key](v) {} };
    log(n, Object.keys(q).join(), q[1]);`,
  // The accessors of one literal are gathered per evaluation.
  'computed accessors of a literal made twice': `
    const keys = ['a', 'b'], made = [];
    for (let i = 0; i < 2; i++) made.push({ get [keys[i]]() { return i; } });
    const mk = (k, f) => ({ [k]: f(), [k + 2]: 1 });
    const outer = mk('x', () => Object.keys(mk('y', () => 0)).join());
    log(Object.keys(made[0]).join(), Object.keys(made[1]).join(), JSON.stringify(outer));`,
  'object spread takes keys once and skips keys without a descriptor': `
    const s = Symbol('s');
    const order = [];
    const p = new Proxy({ a: 1, b: 2, [s]: 3 }, {
      ownKeys(t) { order.push('ownKeys'); return Reflect.ownKeys(t); },
      getOwnPropertyDescriptor(t, k) { order.push('gopd ' + String(k)); return k === 'b' ? undefined : Reflect.getOwnPropertyDescriptor(t, k); },
      get(t, k) { order.push('get ' + String(k)); return t[k]; },
    });
    const r = { x: 0, ...p, y: 1 };
    log(Object.keys(r).join(), r[s], order.join());
    const none = new Proxy({}, { ownKeys: () => ['a', s], getOwnPropertyDescriptor: () => undefined });
    log(JSON.stringify({ ...none }));`,
  'arguments of a function with a rest or default parameter is not mapped': `
    function f(a, ...rest) { arguments[0] = 1; return a; }
    function g(a, b = 2) { a = 9; return arguments[0] + b; }
    function h(a, { c } = {}) { arguments[0] = 'x'; return a + arguments.length; }
    log(f(3), g(3), h(5));`,
  // Each literal made is the home object of its own methods' super.
  'object literals with super made by one arrow, loop or default are apart': `
    const base = { m() { return 'base' + this.n; } };
    const other = { m() { return 'other'; } };
    const mk = (n) => ({ __proto__: base, n, m() { return 'o' + super.m(); } });
    const a = mk(1), b = mk(2); Object.setPrototypeOf(b, other);
    log(a.m(), b.m());
    const list = [];
    for (let i = 0; i < 2; i++) list.push({ __proto__: base, n: i, m() { return 'l' + super.m(); } });
    Object.setPrototypeOf(list[1], other);
    log(list[0].m(), list[1].m());
    const made = [];
    while (made.length < 2) { made.push({ __proto__: base, n: made.length, get g() { return super.m(); } }); }
    Object.setPrototypeOf(made[1], other);
    log(made[0].g, made[1].g);
    for (var j = 0; j < 2; j++) { var last = { __proto__: base, n: j, m() { return 'v' + super.m(); } }; }
    function* gen() { for (let i = 0; i < 2; i++) yield { __proto__: base, n: i, m() { return 'y' + super.m(); } }; }
    const yielded = [...gen()]; Object.setPrototypeOf(yielded[1], other);
    log(last.m(), yielded[0].m(), yielded[1].m());
    function byDefault(o = { __proto__: base, n: 'd', m() { return 'p' + super.m(); } }) { return o; }
    const d1 = byDefault(), d2 = byDefault(); Object.setPrototypeOf(d2, other);
    log(d1.m(), d2.m());`,
  // In a sloppy script these words are plain names; the global object and
  // other scripts see the top-level ones by name.
  'globals and top-level bindings spelled like strict-mode words keep their names': `
    globalThis.public = 7; log(public);
    var package = 1, yield = 2, await = 3; log(globalThis.package, globalThis.yield, globalThis.await);
    function interface() { return 'i'; } log(globalThis.interface());
    let implements = 4; log(implements);
    function f(private) { var protected = private + 1; return protected; } log(f(1));`,
  'bindings a direct eval or a with body sees keep their names': `
    try { value; } catch (e) {}
    function f() { { var value = 'set'; } return eval('value'); }
    log(f());
    function g(o) { with (o) { var value = 'w'; } return [o.value, typeof value]; }
    log(g({ value: 1 }).join());
    function h() { { let value = 'block'; log(eval('value')); } }
    h();
    function words() { var public = 'p'; return eval('public'); }
    function within(o) { with (o) { var yield = 1; } return [o.yield, typeof yield].join(); }
    log(words(), within({ yield: 0 }));`,
};

test('lowered programs behave as natively', () => {
  for (const [name, code] of Object.entries(programs)) {
    const expected = run(code);
    assert.doesNotMatch(expected, /threw/, `${name}: ${expected}`);
    for (const target of targets) {
      const out = compile(code, target);
      assert.equal(run(out), expected, `${name} (${target})\n--- quarn output:\n${out}`);
    }
  }
});
