// Parameters, arrows, spread, templates, shorthand properties and methods,
// typeof, instanceof, repeated keys and sticky regular expressions compiled
// through the add-on with jsc.target es5 must behave as the input does
// natively; then lodash-es, module by module, against the original.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import test from 'node:test';

import {
  compiler as compilerFor,
  require,
  root,
  runLogged as run,
} from '../../../quarn_ecma_transforms_testing/node/run.mjs';

const acorn = require('acorn');

function compiler(jsc = {}, extra = {}) {
  return compilerFor({ jsc: { target: 'es5', ...jsc }, isModule: false, ...extra });
}

const programs = {
  'default and rest parameters, function length': `
    function f(a, b = a + 1, ...r) { return [a, b, r.length, arguments.length].join(); }
    function g({ x, y = 2 }, [z] = [3]) { return x + y + z; }
    log(f(1), f(1, undefined, 3, 4), f.length, g({ x: 1 }), g({ x: 1, y: 0 }, [9]), g.length);`,
  // A default that reads a later parameter keeps no dead zone once block
  // scoping turns the parameter bindings into var (as without a tdz option).
  'arrows: this, arguments, nesting': `
    function Counter() { this.n = 0; this.inc = () => ++this.n; this.args = function () { return (() => arguments[0])(); }; }
    const c = new Counter(); c.inc(); c.inc();
    const o = { v: 3, m() { return [1, 2].map((x) => x * this.v); }, n() { return (() => () => this.v)()(); } };
    log(c.n, c.args(7), o.m().join(), o.n());
    const rest = (...xs) => xs.length; const dflt = (a = 4) => a;
    log(rest(1, 2, 3), dflt(), dflt(1), rest.length, dflt.length);`,
  'arrows in derived constructors and fields': `
    class A { constructor() { this.base = 1; } }
    class B extends A { constructor() { super(); this.f = () => this.base + 1; } }
    log(new B().f());`,
  'spread in calls, new and arrays': `
    function sum() { var s = 0; for (var i = 0; i < arguments.length; i++) s += arguments[i]; return s; }
    const a = [1, 2], s = new Set([5, 6]);
    log(sum(...a), sum(0, ...a, 3), sum(...s), [...'héllo'].length, [..."ab", ...a].join());
    const o = { k: 10, m(...x) { return this.k + x.length; } };
    log(o.m(...a), Math.max(...[3, 9, 2]), new Date(...[2020, 1, 2]).getMonth());
    function P(x, y) { this.s = x + y; } log(new P(...a).s, new P(...[1], 2) instanceof P);
    function args() { return [...arguments].concat(sum(...arguments)); } log(args(1, 2).join());
    log([, ...a].length, [...a, , ].length, 0 in [, ...a]);`,
  'template literals and tagged templates': `
    const x = 1, y = { toString() { return 'ts'; }, valueOf() { return 'vo'; } };
    log(\`a\${x}b\${y}c\`, \`\${x}\${x}\`, \`plain\`, \`n\${\`i\${x}\`}\`);
    function tag(s, ...v) { return s.raw.join('|') + ':' + s.join('|') + ':' + v.join(); }
    log(tag\`a\${1}\\n\${2}c\`);
    const seen = []; function same(s) { seen.push(s); }
    for (let i = 0; i < 2; i++) same\`x\`; log(seen[0] === seen[1], Object.isFrozen(seen[0]));
    function bad(s) { return s[0] === undefined && s.raw[0] === '\\\\unicode'; } log(bad\`\\unicode\`);
    // The raw strings read CR LF and CR as LF, after a line continuation too.
    function raw(s) { return JSON.stringify([s.raw, s]); } log(raw\`a\\\r\nb\`, raw\`c\\\rd\${0}e\r\nf\rg\`);`,
  // In a function: a global var named __proto__ would be the global's accessor.
  'shorthand properties and methods': `(function () {
    const a = 1, __proto__ = 5;
    const o = { a, __proto__, m(x) { return x + this.a; }, ['c' + 1]() { return 'c'; }, get g() { return 2; } };
    log(o.a, o.m(1), o.c1(), o.g, Object.getPrototypeOf(o) === Object.prototype, o.__proto__,
        Object.keys(o).join());
  })();`,
  'typeof and instanceof': `
    const sym = Symbol('s');
    log(typeof sym, typeof undeclared, typeof 1, typeof null, typeof function () {}, typeof typeof sym);
    class Even { static [Symbol.hasInstance](n) { return n % 2 === 0; } }
    log(2 instanceof Even, 3 instanceof Even, [] instanceof Array, !({} instanceof Array));`,
  'repeated keys and sticky regular expressions': `
    'use strict';
    const o = { a: 1, a: 2, get b() { return 3; }, set b(v) {}, c: 1, c };
    var c = 4;
    log(o.a, o.b, JSON.stringify(Object.keys(o)));
    const re = /a+/y; re.lastIndex = 1; log(re.test('baa'), re.lastIndex, re.sticky, /\\d/gy.flags);`,
  // With parameter expressions the body's bindings are its own: a function
  // declared there is set when the body starts, and a closure in a default
  // sees the parameter, not the body's var of the same name.
  'body bindings named like parameters': `
    (function (x = 0) { function x() { return 1; } log(typeof x); })();
    (function ({ x } = {}) { function x() { return 1; } log(typeof x); })();
    (function ({ x }) { function x() { return 1; } log(typeof x); })({ x: 2 });
    log(((a, b = () => a) => { var a = 2; return b(); })(1));
    log((function (a, b = function () { return a; }) { var a; log(a); a = 3; var o = { a }; return [o.a, b()]; })(1));
    function* g(y = 0) { function y() {} yield typeof y; } log(g().next().value);`,
};

test('lowered programs behave as the originals', () => {
  const c = compiler();
  for (const [name, src] of Object.entries(programs)) {
    const expected = run(src);
    const out = c.transformSync('p.js', src).code;
    assert.doesNotMatch(out, /=>|`|\.\.\./, `${name}: an ES2015 form is left\n${out}`);
    assert.doesNotThrow(() => acorn.parse(out, { ecmaVersion: 5 }), `${name} is not ES5:\n${out}`);
    assert.equal(run(out), expected, `${name}\n${out}`);
  }
});

test('loose forms reach the passes', () => {
  const src = 'function f(a = 1) { return `x${a}`; } log(f(), f.length, [...[1, 2]].length);';
  const out = compiler({ loose: true }).transformSync('a.js', src).code;
  assert.match(out, /if \(a === void 0\) a = 1/);
  assert.match(out, /"x" \+ a/);
  assert.equal(run(out), 'x1 1 2');
});

test('es2015 and later keep the forms', () => {
  const src = 'var f = (a = 1, ...r) => `${a}${[...r]}`;';
  const out = compiler({ target: 'es2015' }).transformSync('a.js', src).code;
  assert.match(out, /=>/);
  assert.match(out, /`/);
});

// ---- real code

function missing(what) {
  if (process.env.CI) assert.fail(`${what} is missing`);
  return true;
}

test('lodash-es compiled to es5 module by module computes what the original computes', async (t) => {
  const srcDir = path.join(root, 'node_modules', 'lodash-es');
  if (!fs.existsSync(srcDir)) return missing('node_modules/lodash-es') && t.skip('no lodash-es');
  const out = fs.mkdtempSync(path.join(os.tmpdir(), 'quarn-lodash-'));
  const c = compiler({}, { isModule: true });
  for (const name of fs.readdirSync(srcDir)) {
    if (!name.endsWith('.js')) continue;
    const file = path.join(srcDir, name);
    fs.writeFileSync(path.join(out, name), c.transformSync(file, fs.readFileSync(file, 'utf8')).code);
  }
  fs.writeFileSync(path.join(out, 'package.json'), '{"type":"module","sideEffects":false}');
  const probe = async (dir) => {
    const _ = await import(path.join(dir, 'lodash.js'));
    const d = _.default;
    const users = [{ u: 'b', a: 36, on: true }, { u: 'f', a: 40, on: false }, { u: 'p', a: 1, on: true }];
    const deb = d.debounce(() => 1, 10);
    deb.cancel();
    return JSON.stringify([
      d.chunk([1, 2, 3, 4, 5], 2), d.sortBy(users, ['a']).map((x) => x.u), d.groupBy([6.1, 4.2, 6.3], Math.floor),
      d.merge({ a: [{ b: 2 }] }, { a: [{ c: 3 }] }), d.cloneDeep({ x: [1, { y: new Date(0) }] }),
      d.template('hi <%= who %>!')({ who: 'you' }), d.camelCase('Foo Bar'), d.kebabCase('fooBar'),
      d.get({ a: [{ b: { c: 3 } }] }, 'a[0].b.c'), d.set({}, 'x.y[1]', 5), d.uniqBy([2.1, 1.2, 2.3], Math.floor),
      d.flattenDeep([1, [2, [3, [4]]]]), d.partition(users, 'on').map((p) => p.length), d.range(0, 20, 5),
      d.zipObject(['a', 'b'], [1, 2]), d.isEqual({ a: [1, 2] }, { a: [1, 2] }), d.memoize((n) => n * 2)(4),
      d.curry((a, b, c) => a + b + c)(1)(2)(3), d.partial((a, b) => a - b, 5)(3), d.pick({ a: 1, b: 2 }, ['a']),
      d.omit({ a: 1, b: 2 }, 'a'), d.words('fred, barney'), d.padStart('5', 3, '0'), d.sum([1, 2, 3]),
      d.intersectionBy([2.1, 1.2], [2.3, 3.4], Math.floor), d.defaultsDeep({ a: { b: 2 } }, { a: { b: 1, c: 3 } }),
      d.toPairs({ a: 1 }), d.invert({ a: 'x' }), d.mapValues({ a: 1 }, (v) => v + 1), d.orderBy(users, ['u'], ['desc']).map((x) => x.u),
      d.escape('<a>'), d.truncate('hello world', { length: 8 }), d.xor([2, 1], [2, 3]), d.times(3, String),
    ]);
  };
  assert.equal(await probe(out), await probe(srcDir));
  fs.rmSync(out, { recursive: true, force: true });
});
