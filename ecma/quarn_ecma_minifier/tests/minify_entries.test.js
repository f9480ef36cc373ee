'use strict';
// minify and minifySync: the four arguments, errors, name mangling (what
// keeps its name, what runs the same), export merging, `const` to `let`,
// jsc.minify inside transform, and memory over many calls.
// Covers: src/compress/hoist_decls.cpp, src/minifier.cpp, src/pass/global_defs.cpp,
//   src/pass/mangle_names.cpp, src/pass/mangle_props.cpp
const test = require('node:test');
const assert = require('node:assert/strict');
const v8 = require('node:v8');
const vm = require('node:vm');
const quarn = require('../../../node/binding/tests/load.js');

const { minify, minifySync, Compiler, sanitized } = quarn;
const opts = (o) => JSON.stringify(o);
const mangleOnly = opts({ compress: false, mangle: true });

// Runs a script in a fresh context; what it logs (and throws) is the result.
function runScript(code) {
  const lines = [];
  const context = vm.createContext({ log: (...a) => lines.push(a.map(String).join(' ')) });
  try {
    vm.runInContext(code, context, { timeout: 5000 });
  } catch (e) {
    lines.push(`threw ${e && e.constructor && e.constructor.name}`);
  }
  return lines.join('\n');
}

test('minify and minifySync agree on 1,000 calls', async () => {
  const sources = Array.from({ length: 1000 }, (_, i) =>
    `function f${i}(alpha, beta) { var gamma${i % 7} = alpha * ${i}; label${i % 3}: for (;;) break label${i % 3}; return gamma${i % 7} + beta; } log(f${i}(${i}, 2));`);
  const sync = sources.map((s, i) => minifySync(mangleOnly, `f${i}.js`, s).code);
  const async = await Promise.all(sources.map((s, i) => minify(mangleOnly, `f${i}.js`, s)));
  assert.deepEqual(async.map((o) => o.code), sync);
  for (const i of [0, 1, 500, 999]) assert.equal(runScript(sync[i]), runScript(sources[i]));
});

test('errors are Errors with the rendered diagnostics or the reader\'s message', async () => {
  const cases = [
    // [options, file name, code, map text, message pattern]
    ['{}', 'bad.js', 'var = ;', undefined, /^ {2}x Unexpected token `=`[\s\S]*bad\.js:1:1/],
    // An empty file name is the anonymous file, named "<anon>" as in source maps.
    ['{}', '', 'let let = 1;', undefined, /,-\[<anon>:1:1\]/],
    ['{"x":1}', 'a.js', 'a', undefined, /^unknown field `x`.* at line 1 column 4$/],
    ['{},', 'a.js', 'a', undefined, /trailing characters/],
    ['{}', 'a.js', 'a', 'nope', /^Invalid SourceMap string$/],
    ['{"ecma":"x"}', 'a.js', 'a', undefined, /^failed to parse version of ecmascript/],
    ['{"compress":{"ecma":2023}}', 'a.js', 'a', undefined, /^`2023` is not a valid ecmascript version$/],
    ['{"compress":{"ecma":4}}', 'a.js', 'a', undefined, /^`4` is not a valid ecmascript version$/],
    ['{"compress":{"global_defs":{"a.":1}}}', 'a.js', 'a', undefined, /^failed to parse `global_defs\.a\.` of minifier options: /],
    ['{"compress":{"global_defs":{"@A":1}}}', 'a.js', 'a', undefined, /^Value of `global_defs\.@A` must be a string literal: $/],
    ['{"compress":{"global_defs":{"@A":"1+"}}}', 'a.js', 'a', undefined, /^failed to parse `global_defs\.@A` of minifier options: /],
    ['{"compress":{"pure_funcs":["("]}}', 'a.js', 'a', undefined, /^failed to parse `pure_funcs` of minifier options: /],
  ];
  for (const [o, file, code, map, pattern] of cases) {
    const label = `${o} ${code}`;
    let sync;
    try {
      minifySync(o, file, code, map);
    } catch (e) {
      sync = e;
    }
    assert.ok(sync instanceof Error, label);
    assert.match(sync.message, pattern, label);
    assert.doesNotMatch(sync.message, /\x1b\[/, `${label}: no colour codes`);
    if (map === undefined && !/^\{\}?,/.test(o) && !o.includes('"x"')) {
      await assert.rejects(minify(o, file, code), (e) => e instanceof Error && e.message === sync.message, label);
    }
  }
  // The same call succeeds afterwards.
  assert.equal(minifySync('{}', 'bad.js', 'var a = 1;').code, 'var a=1;');
});

test('source maps: the fourth argument turns them on, the anonymous file is <anon>', () => {
  const code = 'var abc = 1; function twice(value) { return value * abc * 2; }';
  assert.equal(minifySync('{}', 'a.js', code).map, undefined);
  for (const [o, m] of [['{}', '{}'], ['{"sourceMap":false}', '{}'], ['{"sourceMap":true}', undefined]]) {
    const out = minifySync(o, '', code, m);
    const map = JSON.parse(out.map);
    assert.deepEqual(map.sources, ['<anon>']);
    // The mangled parameter maps back to its source name.
    assert.ok(map.names.includes('value'), out.map);
  }
  const preamble = minifySync(opts({ format: { preamble: '/* top */\n' } }), 'a.js', code, '{}');
  assert.ok(preamble.code.startsWith('/* top */\n'));
  assert.ok(JSON.parse(preamble.map).mappings.startsWith(';'));
});

test('calls on several workers at once each map to their own file', async () => {
  const outs = await Promise.all(Array.from({ length: 64 }, (_, i) =>
    minify(mangleOnly, `dir/file${i}.js`, `function f(value${i}) { return value${i} * ${i}; }`, '{}')));
  outs.forEach((out, i) => {
    const map = JSON.parse(out.map);
    assert.deepEqual(map.sources, [`dir/file${i}.js`]);
    assert.ok(map.names.includes(`value${i}`));
    assert.match(out.code, new RegExp(`\\*${i}}$`));
  });
});

test('which bindings keep their names', () => {
  // [options, code, names that must stay, names that must go]
  const rows = [
    [{}, 'var topLevel = 1; function topFn(param) { var inner = param; return inner; }', ['topLevel', 'topFn'], ['param', 'inner']],
    [{ topLevel: true }, 'var topLevel = 1; function topFn(param) { return param; } log(topFn(topLevel));', [], ['topLevel', 'topFn', 'param']],
    [{ topLevel: true }, 'export function exported(param) { return param; } export const kept = 1;', ['exported', 'kept'], ['param']],
    [{ topLevel: true }, 'export default function defaulted() {}', [], ['defaulted']],
    [{ topLevel: true, keepFnNames: true }, 'export default function defaulted() {}', ['defaulted'], []],
    [{ keepFnNames: true }, 'function f() { const arrowFn = () => 1; const plain = 1; return [arrowFn, plain]; }', ['arrowFn'], ['plain']],
    [{ keepClassNames: true }, 'function f() { class Inner {} return new Inner(); }', ['Inner'], []],
    [{ ie8: true }, 'function f() { try {} catch (caught) { return caught; } }', ['caught'], []],
    [{}, 'function f() { try {} catch (caught) { return caught; } }', [], ['caught']],
    [{ reserved: ['keepMe'] }, 'function f(keepMe, other) { return keepMe + other; }', ['keepMe'], ['other']],
    // A scope that uses eval keeps its names; a function beside it does not.
    [{}, 'function withEval(visible) { return eval("visible"); } function without(hidden) { return hidden; }', ['visible'], ['hidden']],
    [{}, 'function withWith(obj, visible) { with (obj) { return visible; } }', ['visible'], []],
    [{ keepPrivateProps: true }, 'class A { #privateField = 1; get() { return this.#privateField; } }', ['privateField'], []],
    [{}, 'class A { #privateField = 1; get() { return this.#privateField; } }', [], ['privateField']],
    [{}, 'function f() { outerLabel: for (;;) { break outerLabel; } }', [], ['outerLabel']],
  ];
  for (const [mangle, code, stay, go] of rows) {
    const isModule = code.includes('export');
    const out = minifySync(opts({ compress: false, mangle, module: isModule }), 'a.js', code).code;
    for (const n of stay) assert.match(out, new RegExp(`\\b${n}\\b`), `${code} keeps ${n}: ${out}`);
    for (const n of go) assert.doesNotMatch(out, new RegExp(`\\b${n}\\b`), `${code} renames ${n}: ${out}`);
  }
});

test('the alphabet counts the names that stay printed: shorthand keys, names across `as`', () => {
  // A renamed shorthand or specifier prints its old name still, so its
  // characters come first in the alphabet here.
  const rows = [
    [false, 'log(JSON.stringify((function(){ var qq = 1; return [{ qq }, { qq }, { qq }, { qq }]; })()));',
      'log(JSON.stringify(function(){var q=1;return[{qq:q},{qq:q},{qq:q},{qq:q}]}()));'],
    [false, 'var g = () => ({ qq: 2 }); log(JSON.stringify((function(){ var { qq } = g(), { qq: w } = g(); return [qq, w, { qq }, { qq }, { qq }]; })()));',
      'var q=()=>({qq:2});log(JSON.stringify(function(){var{qq:r}=q(),{qq:n}=q();return[r,n,{qq:r},{qq:r},{qq:r}]}()));'],
    [true, 'var xxxxx = 1; export { xxxxx }; (function(){ var y = 1; return y + xxxxx; })',
      'var x=1;(function(){var r=1;return r+x});export{x as xxxxx};'],
    [true, 'import { xxxxx } from "m"; (function(){ var y = 1; return y + xxxxx; })',
      'import{xxxxx as r}from"m";(function(){var x=1;return x+r});'],
  ];
  for (const [isModule, code, expected] of rows) {
    const out = minifySync(opts({ compress: false, mangle: { topLevel: true }, module: isModule }), 'a.js', code).code;
    assert.equal(out, expected, code);
    if (!isModule) assert.equal(runScript(out), runScript(code), code);
  }
});

test('mangled programs run as the input does', () => {
  const programs = [
    // Shadowing, closures, hoisting and names that meet only in some scopes.
    'var a = 1; function outer(x) { var y = x + a; function inner(z) { var a = z * 2; return a + y; } return inner(x); } log(outer(3));',
    'function make() { var fns = []; for (let i = 0; i < 3; i++) fns.push(() => i); return fns.map((f) => f()); } log(make());',
    'function f(e, t) { var n = function(r) { return r + e; }; return n(t); } log(f(1, 2), typeof g, (function g() { return typeof g; })());',
    'function scope(obj) { var { alpha, beta: [gamma = 5] = [] } = obj; return alpha + gamma; } log(scope({ alpha: 1 }), scope({ alpha: 2, beta: [3] }));',
    'function cls() { class Point { #x; constructor(x) { this.#x = x; } static of(x) { return new Point(x); } get x() { return this.#x; } has(o) { return #x in o; } } const p = Point.of(4); return [p.x, p.has(p), p.has({})]; } log(cls());',
    'function gen() { function* g(limit) { for (let k = 0; k < limit; k++) yield k; } return [...g(4)]; } log(gen());',
    'function catches() { try { throw new Error("boom"); } catch ({ message }) { return message; } } log(catches());',
    'function ev(local) { var other = 2; return eval("local + other"); } log(ev(1));',
    // A direct eval may read private names: they keep theirs.
    'function pe() { class E { #hidden = 5; read() { return eval("this.#hidden"); } } return new E().read(); } log(pe());',
    'function labelled() { var out = 0; outer: for (var i = 0; i < 3; i++) { inner: for (var j = 0; j < 3; j++) { if (j === 1) continue outer; if (i === 2) break outer; out += i * 10 + j; } } return out; } log(labelled());',
    'function args() { return arguments.length; } function params(first) { var arguments2 = first; return arguments2 + arguments[0]; } log(args(1, 2), params(3));',
    'function tdz() { try { use(); let late = 1; function use() { return late; } } catch (e) { return e.constructor.name; } } log(tdz());',
    'var o = { shorthand: 1 }; function sh() { var shorthand = 2, other = 3; return { shorthand, other, o }; } log(JSON.stringify(sh()));',
    // Parameters with defaults give the body a scope of its own, which still may not redeclare them.
    'function w(fn, ctx = 1, unused) { const r = () => typeof r; return r() + ctx + fn; } log(w(0));',
    'var g = (a, b = 1, c) => { let z = a + b; return z; }; log(g(1));',
  ];
  for (const code of programs) {
    for (const topLevel of [false, true]) {
      const out = minifySync(opts({ compress: false, mangle: { topLevel } }), 'p.js', code).code;
      assert.equal(runScript(out), runScript(code), `${code}\n=> ${out}`);
    }
  }
});

test('functions declared in blocks and cases of removed code', () => {
  // Sloppy code binds a block function in the enclosing function too,
  // strict code does not; a case's function is bound in the whole switch,
  // before any case runs.
  const programs = [
    'var q = 1; (function () { if (false) { function q() {} } log(typeof q); })();',
    '"use strict"; var q = 1; (function () { if (false) { function q() {} } log(typeof q); })();',
    'var q = 1; (function () { "use strict"; if (false) { function q() {} } log(typeof q); })();',
    'var q = 1; class A { static m() { if (false) { function q() {} } return typeof q; } } log(A.m());',
    'switch (1) { case 1: g(); break; function g() { log("g"); } }',
    'switch (1) { case 1: g(); break; case 2: function g() { log("g"); } }',
    'switch (2) { case 1: function g() { log("g1"); } case 2: g(); }',
    'switch (0) { case 1: function g() { log("g1"); } break; default: g(); }',
    'var x = 1; switch (x) { case 1: g(); break; case 2: function g() { log("g2"); } }',
  ];
  for (const code of programs) {
    const out = minifySync(opts({ compress: {}, mangle: true }), 'p.js', code).code;
    assert.equal(runScript(out), runScript(code), `${code}\n=> ${out}`);
  }
});

test('an annotation whose call is dropped is not printed before the code after it', () => {
  // A later tool would take the next statement for a pure call and drop it.
  const rows = [
    ['/*#__PURE__*/ f();\nlog(1)', 'log(1);'],
    ['var a = /*#__PURE__*/ f(); log(2)', 'log(2);'],
    ['var b = /*#__PURE__*/ g(); log(b)', 'var b=/*#__PURE__*/g();log(b);'],
  ];
  for (const [code, expected] of rows)
    assert.equal(minifySync(opts({ compress: { toplevel: true }, mangle: false }), 'p.js', code).code, expected, code);
});

test('format.comments: unset or null keeps what "some" keeps, except inside a compilation', async () => {
  const code = '/*! keep */ /* drop */ // line\nvar a = 1;';
  for (const format of [undefined, {}, { comments: null }, { comments: 'some' }]) {
    const o = opts(format === undefined ? {} : { format });
    assert.equal(minifySync(o, 'a.js', code).code, '/*! keep */var a=1;', o);
    assert.equal((await minify(o, 'a.js', code)).code, '/*! keep */var a=1;', o);
  }
  assert.equal(minifySync(opts({ format: { comments: 'all' } }), 'a.js', code).code, '/*! keep *//* drop */// line\nvar a=1;');
  assert.equal(minifySync(opts({ format: { comments: false } }), 'a.js', code).code, 'var a=1;');
  const c = new Compiler({ quarn: opts({ jsc: { minify: { compress: false, mangle: false, format: { comments: null } } }, minify: true, isModule: false }), extensions: {} });
  try {
    assert.match(c.transformSync('/src/a.js', code).code, /\/\* drop \*\//);
  } finally {
    c.release();
  }
});

test('export merging and const to let', () => {
  const rows = [
    // [options, code, output]
    [{ compress: false, mangle: false, module: true }, 'export { a }; var a = 1, b = 2; export { b as c };', 'var a=1,b=2;export{a,b as c};'],
    [{ compress: false, mangle: false, module: true }, 'export {}; var a = 1;', 'var a=1;export{};'],
    [{ compress: false, mangle: false, module: true }, 'export * from "x"; export { y } from "y";', 'export*from"x";export{y}from"y";'],
    [{ compress: false, mangle: false }, 'var x = 1; const y = 2;', 'var x=1;const y=2;'],
    [{ compress: {}, mangle: false }, 'const x = 1; function f() { const y = g(); return [y, y]; }', 'let x=1;function f(){let y=g();return[y,y]}'],
    [{ compress: { unused: false }, mangle: false, module: true }, 'const x = 1; function f() { const y = g(); return [y, y]; }', 'const x=1;function f(){let y=g();return[y,y]}'],
    // An exported declaration keeps its kind.
    [{ compress: {}, mangle: false, module: true }, 'export const x = 1;', 'export const x=1;'],
    [{ compress: { const_to_let: false }, mangle: false }, 'const x = 1;', 'const x=1;'],
  ];
  for (const [o, code, expected] of rows) assert.equal(minifySync(opts(o), 'a.js', code).code, expected, code);
});

test('a const written again stays const, so the write still throws', () => {
  const programs = [
    'function f() { const a = 1; try { a = 2; } catch (e) { return "threw"; } return a; } log(f());',
    'function f() { for (const x of [1, 2]) { try { x++; } catch (e) { log("t"); } } } f();',
    'function f() { const { a } = { a: 1 }; try { [a] = [3]; } catch (e) { return "threw"; } return a; } log(f());',
    'function f() { const a = 1; const g = () => { a += 1; }; try { g(); } catch (e) { return "threw"; } return a; } log(f());',
  ];
  for (const code of programs) {
    const out = minifySync(opts({ compress: {}, mangle: false }), 'a.js', code).code;
    assert.equal(runScript(out), runScript(code), out);
  }
  // Never written: still shortened.
  assert.equal(minifySync(opts({ compress: {}, mangle: false }), 'a.js', 'function f() { const y = g(); return [y, y]; }').code,
    'function f(){let y=g();return[y,y]}');
});

test('declaration hoisting', () => {
  const vars = { hoist_vars: true };
  const both = { hoist_vars: true, hoist_funs: true };
  const rows = [
    // [compress options, code, output]
    [vars, 'f(); var a = 1; g(a);', 'var a;f(),a=1,g(a);'],
    [vars, 'var a; var b;', 'var a,b;'],
    [vars, 'var a = 1; var b = 2;', 'var a=1,b=2;'],
    [{ hoist_funs: true }, 'f(); function g() {}', 'function g(){}f();'],
    [vars, 'f(); function g() {} var x = 1; log(x);', 'var x;function g(){}f(),x=1,log(x);'],
    [vars, 'function h(a) { g(); var a; }', 'function h(a){g()}'],
    [vars, 'function k() { g(); var a = 1; var a = 2; return a; }', 'function k(){return g(),2}'],
    [vars, 'function k() { g(); var {x, y} = o; return x + y; }', 'function k(){var x,y;return g(),{x,y}=o,x+y}'],
    [{ ...vars, unused: false }, 'function k() { var a = f(); var [b] = c; g(); var d = 1; }', 'function k(){var d,a=f(),[b]=c;g(),d=1}'],
    [{ ...vars, unused: false }, 'function k() { var a; throw e; var b; }', 'function k(){var a,b;throw e}'],
    // Read before its declaration: left where it is.
    [vars, 'log(a); var a = 1;', 'log(a);var a=1;'],
    // Directives stay first; an initializer runs after the lexical
    // declarations before it.
    [both, '"use strict"; g(); function g() { log(this); }', '"use strict";function g(){log(this)}g();'],
    [both, 'function h() { "use strict"; g(); function g() { log(this); } }', 'function h(){"use strict";!function(){log(this)}()}'],
    [both, 'let k = 1; var b = k; f(); function f() { log(b); }', 'var b;function f(){log(b)}let k=1;b=k,f();'],
    [both, 'f(); let k = g(); var b = h(); log(k, b);', 'var b;f();let k=g();b=h(),log(k,b);'],
  ];
  for (const [c, code, expected] of rows)
    assert.equal(minifySync(opts({ compress: { ...c, const_to_let: false }, mangle: false }), 'a.js', code).code, expected, code);
  const program = 'function run(n) { var out = []; for (var i = 0; i < n; i++) { out.push(twice(i)); var last = i; } function twice(x) { return x * 2; } var { length } = out; switch (n) { case 3: log("three"); var seen = true; } log(out, last, length, seen); } run(3); run(0);';
  const strict = '"use strict"; log(mode()); let k = [1]; var b = k; log(b); function mode() { return this === undefined ? "strict" : "sloppy"; }' +
    ' (function () { "use strict"; log(inner()); function inner() { return this === undefined; } })();';
  for (const c of [vars, { hoist_funs: true }, both])
    for (const code of [program, strict]) {
      const out = minifySync(opts({ compress: c, mangle: true }), 'a.js', code).code;
      assert.equal(runScript(out), runScript(code), out);
    }
});

test('global definitions', () => {
  const defs = { compress: { global_defs: { DEBUG: false, '@process.env.NODE_ENV': '"production"' } }, mangle: false };
  const rows = [
    ['if (DEBUG) f(); g();', 'g();'],
    ['function g(DEBUG) { return DEBUG; }', 'function g(DEBUG){return DEBUG}'],
    ['DEBUG = 1; obj[DEBUG] = 1; DEBUG++; x = DEBUG;', 'DEBUG=1,obj[DEBUG]=1,DEBUG++,x=!1;'],
    ['a(process.env.NODE_ENV, process?.env?.NODE_ENV, process.env["NODE_ENV"]);', 'a("production","production",process.env.NODE_ENV);'],
    ['var DEBUG = true; log(DEBUG);', 'var DEBUG=!0;log(!1);'],
  ];
  for (const [code, expected] of rows) assert.equal(minifySync(opts(defs), 'a.js', code).code, expected, code);
});

test('jsc.minify.mangle in transform: the mangler takes hygiene\'s place and the output runs', async () => {
  const { helperPackage } = await import('../../../ecma/quarn_ecma_transforms_base/tests/helpers_node/helpers.mjs');
  const { createRequire } = require('node:module');
  const path = require('node:path');
  // Helpers and module code name things the user's code names too.
  const src = [
    'const fs = require("fs");',
    'class Animal { constructor(name) { this.name = name; } speak(times) { const message = `${this.name} speaks`; return message.repeat(times); } }',
    'function* counter(n) { for (let i = 0; i < n; i++) yield i; }',
    'const _class_call_check = "a user name a helper would take", _interop_require_default = 2;',
    'const [first, ...rest] = [...counter(3)];',
    'const spread = { ...{ a: first }, b: rest.length };',
    'log(new Animal("cat").speak(2), JSON.stringify(spread), rest, _class_call_check, _interop_require_default, typeof fs.readFileSync);',
  ].join('\n');
  const expected = runScript(src.replace('require("fs")', '({ readFileSync() {} })'));
  const localRequire = createRequire(path.join(helperPackage(), 'main.js'));
  for (const externalHelpers of [false, true]) {
    for (const mangle of [true, { topLevel: true }]) {
      const compiler = new Compiler({
        quarn: opts({ jsc: { target: 'es5', externalHelpers, minify: { mangle, compress: false } }, module: { type: 'commonjs' } }),
        extensions: {},
      });
      const code = compiler.transformSync('/src/a.js', src).code;
      compiler.release();
      assert.doesNotMatch(code, /\bAnimal\b.*\bspeak\b.*\bmessage\b/, 'names are mangled');
      const lines = [];
      const context = vm.createContext({
        log: (...a) => lines.push(a.map(String).join(' ')),
        require: (name) => (name === 'fs' ? { readFileSync() {} } : localRequire(name)),
        exports: {},
      });
      vm.runInContext(code, context);
      assert.equal(lines.join('\n'), expected, code);
    }
  }
});

test('100,000 minify calls keep native memory flat', () => {
  v8.setFlagsFromString('--expose-gc');
  const gc = vm.runInNewContext('gc');
  const rssMb = () => {
    gc();
    return process.memoryUsage().rss / 1048576;
  };
  const rounds = sanitized ? 5000 : 100000;
  const call = (i) => minifySync(mangleOnly, `file${i}.js`, `function f${i}(longParameter${i}) { return longParameter${i} + "${i}"; }`, '{}');
  // Warm-up: the allocator's and the JavaScript heap's pools settle first.
  for (let i = 0; i < (sanitized ? 2000 : 100000); i++) call(i);
  const before = rssMb();
  for (let i = 0; i < rounds; i++) call(i);
  const grown = rssMb() - before;
  // A process-wide source map holding every file would keep each call's
  // text, name and file record: some 30 MB here.
  if (!sanitized) assert.ok(grown < 10, `grew ${grown.toFixed(1)} MB`);
});

test('property names: one short name per text, reserved and builtin names kept, runs the same', () => {
  const rows = [
    // [props options, input, expected output]
    [{}, 'const o = { foo: 1 }; o.foo; log(o.foo);', 'const o={o:1};o.o;log(o.o);'],
    // Undeclared roots are not collected, but renamed once the text is.
    [{}, 'window.foo = 1;', 'window.foo=1;'],
    [{}, 'var w = {}; w.foo = 1; var x = { foo: 2 }; log(w.foo, x.foo);', 'var w={};w.o=1;var x={o:2};log(w.o,x.o);'],
    [{ reserved: ['foo'] }, 'const o = { foo: 1, bar: 2 }; log(o.foo, o.bar, o.innerHTML, o.length, o.zIndex, o.at);',
      'const o={foo:1,o:2};log(o.foo,o.o,o.innerHTML,o.length,o.zIndex,o.at);'],
    // Unanchored; a new name never takes the text of one that stays.
    [{ regex: '_' }, 'const o = { _a: 1, x_: 2, a: 3 }; log(o._a, o.x_, o.a);', 'const o={o:1,_:2,a:3};log(o.o,o._,o.a);'],
    [{}, 'const o = {}; Object.defineProperty(o, "foo", { value: 1 }); Object.defineProperty(o, k, {}); log(o.foo);',
      'const o={};Object.defineProperty(o,"o",{value:1});Object.defineProperty(o,k,{});log(o.o);'],
    [{}, 'const v = 1; const o = { v, w: 2 }; log(o.v, o.w);', 'const v=1;const o={o:v,w:2};log(o.o,o.w);'],
    // A quoted member keeps its text (so this one no longer runs the same).
    [{}, 'const o = { foo: 1, 1: 2 }; log(o["foo"], o.foo, o[1]);', 'const o={o:1,1:2};log(o["foo"],o.o,o[1]);'],
    [{}, 'class A { foo() { return 1 } #p = 1; get bar() { return this.#p } } class B extends A { foo() { return super.foo() + 1 } } const b = new B(); log(b.foo(), b.bar);',
      'class A{o(){return 1}#o=1;get l(){return this.#o}}class B extends A{o(){return super.o()+1}}const b=new B;log(b.o(),b.l);'],
    // Destructuring shorthands keep their bindings.
    [{}, 'const o = { foo: 1, bar: 2 }; const { foo, bar: z = 3 } = o; log(foo, z); ({ foo = 5 } = {}); log(foo);',
      'const o={o:1,l:2};const{o:foo,l:z=3}=o;log(foo,z);({o:foo=5}={});log(foo);'],
  ];
  for (const [props, input, expected] of rows) {
    const out = minifySync(opts({ compress: false, mangle: { props } }), 'a.js', input).code;
    assert.equal(out, expected, input);
    if (!/window|\["/.test(input)) assert.equal(runScript(out), runScript(input), input);
  }
});
