'use strict';
// Rewrites of the minifier that made the text shorter and changed what it
// does: `const` that `eval` or a self-assignment writes, a loop test moved out
// of the scope of the names it reads, constant switches with cases of other
// types, annotations on the line of the token before them, names inferred
// under keepFnames and keepClassnames, a script's global names, async
// functions and generators in blocks, code moved into a loop head, parameter
// defaults before a rest parameter, and the jsc.minify road on a script.
// Each row is minified, printed exactly where the form matters, and run in
// Node.js beside its input, sloppy and strict.
// Covers: src/metadata/annotations.cpp, src/minifier.cpp, src/pass/mangle_names.cpp
const test = require('node:test');
const assert = require('node:assert/strict');
const { quarn, run } = require('../../quarn_ecma_transforms_testing/node/minify_rows.js');

const minify = (options, code) => quarn.minifySync(JSON.stringify(options), 'a.js', code).code;

// Each row: [input, expected print, a pattern it matches, or null].
function check(options, rows) {
  for (const [input, expected] of rows) {
    const out = minify(options, input);
    if (expected instanceof RegExp) assert.match(out, expected, input);
    else if (expected !== null) assert.equal(out, expected, input);
    for (const prefix of ['', '"use strict";'])
      assert.deepEqual(run(prefix + out), run(prefix + input), `${input}\n=> ${out}\n${prefix}`);
  }
}

test('a const that eval or a self-assignment writes stays const', () => {
  check({}, [
    ['const a = 1; try { eval("a = 2"); } catch (e) { log("TypeError"); } log(a);', /^const a=1;/],
    ['function f() { const a = 1; try { eval("a = 2"); } catch (e) { log("TypeError"); } log(a); } f();',
      /const a=1/],
    ['function f() { const a = 1; function g() { eval("a = 2"); } try { g(); } catch (e) { log(e.name); } log(a); } f();',
      null],
    // A block the eval cannot see into still changes.
    ['{ const b = 1; log(b); } function h() { eval("log(typeof b)"); } h();', /^\{let b=1;/],
    ['const a = 1; try { a = a; } catch (e) { log("TypeError"); } log(a);', /^const a=1;try\{a=a\}/],
    ['function f() { const a = 1; try { a = a; } catch (e) { log("TypeError"); } log(a); } f();', null],
    ['var v = 1; v = v; log(v);', 'var v=1;log(v);'],
    // A loop head's binding that its own right side reads.
    ['var fs = []; for (const i of [() => i, 2]) fs.push(() => i++); try { fs[1](); } catch (e) { log(e.name); }', /const i/],
    // A function expression's own name is immutable: strict code throws.
    ['var g = function h() { try { h = h; } catch (e) { log(e.name); } return 1; }; log(g());', /\b(\w)=\1\b/],
  ]);
  // So is an import binding (modules are strict).
  assert.match(minify({ module: true, mangle: false }, 'import { a } from "x"; a = a; log(1);'), /\ba=a\b/);
  assert.match(minify({ module: true, mangle: false }, 'import * as ns from "x"; ns = ns; log(1);'), /ns=ns/);
  // An exported declaration keeps its kind.
  assert.equal(minify({ module: true }, 'export const b = h(); const c = 1; log(c);'),
    'export const b=h();log(1);');
  assert.equal(minify({ module: true, mangle: false }, 'export const b = h(); const c = g(); log(c, c);'),
    'export const b=h();let c=g();log(c,c);');
});

test('a read in a dead zone stays when its value is unused', () => {
  const rows = [
    ['function f() { try { [x, y]; let x = 1, y = 2; } catch (e) { log(e.name); } } f();', null],
    ['function f() { try { [1, x]; const x = 1; } catch (e) { log(e.name); } } f();', null],
    ['function f() { try { ({ a: C }); class C {} } catch (e) { log(e.name); } } f();', null],
    // A known truthiness decides the conditional; its test is still evaluated.
    ['function f() { try { log([x] ? 1 : 2); let x = 1; } catch (e) { log(e.name); } } f();', null],
    ['try { log([x, 0] ? 1 : 2); let x = 1; } catch (e) { log(e.name); }', null],
    // A var's literal does not reach a delete before its initializer.
    ['function f() { try { delete o.p; } catch (e) { log(e.name); } var o = 0; } f();', null],
  ];
  check({}, rows);
  check({ compress: { unused: false }, mangle: false }, rows);
});

test('a loop test that reads a name of the body stays in the body', () => {
  check({}, [
    ['function g() { for (var i = 0; i < 3; i++) { log(i); if (v) break; let v = 1; } } g();', null],
    ['function g() { for (var i = 0; i < 3; i++) { if (C) break; class C {} log(i); } } g();', null],
    ['for (var i = 0; i < 2; i++) { if (f(i)) break; function f(x) { log("f", x); return x > 0; } } log("done");',
      /\{if\(\w+\(i\)\)break;function /],
    ['var n = 0; while (true) { if (k()) break; function k() { log("k"); return ++n > 1; } } log("done");', null],
    ['function g() { L: { if (v) break L; let v = 1; log(v); } } g();', null],
    ['L: { if (f()) break L; function f() { log("f"); return false; } log("after"); }', null],
    // A test that reads none of them still moves.
    ['for (var i = 0; i < 3; i++) { if (i > 1) break; let v = i; log(v); }', 'for(var i=0;i<3&&!(i>1);i++)log(i);'],
  ]);
});

test('a constant switch compares cases of other types as unequal', () => {
  check({}, [
    ['switch (2) { case "a": case 2: function f() { return 1; } log("two", f()); }', null],
    ['switch (2) { case null: case 2: function f() { return 1; } log("two", f()); }', null],
    ['switch ("x") { case 1: log(1); break; case "x": function f() { return "x"; } log(f()); }', null],
    // A BigInt test is of its own type; a `default` before the cases runs on
    // into them, and a later case that matches wins over it.
    ['switch (2) { default: case 1n: break; case 2: log("c1"); }', null],
    ['switch ("b") { default: case "a": log("c0"); case NaN: }', null],
    ['switch (null) { default: log("d"); case 1n: case null: }', null],
  ]);
  check({ compress: { defaults: false, dead_code: true }, mangle: false }, [
    ['switch (2) { default: case 1n: break; case 2: log("c1"); }', 'log("c1");'],
    ['switch ("b") { default: case "a": log("c0"); case NaN: }', null],
    ['switch (2) { case "a": case 2: function f() { return 1; } log("two", f()); }', null],
    ['switch (1) { case 1.00000000001: log("near"); break; default: log("default"); }', 'log("default");'],
    ['switch (1) { case 1.00000000001: log("near"); }', ''],
  ]);
});

// A `let` of one case binds every case: one cut after a jump must stay where
// another case reads it. The cut is made before the switch is looked at.
test('a lexical declaration after a jump in a case stays for the other cases', () => {
  check({}, [
    ['function f(x){ switch (x) { case 1: log(typeof v); case 2: break; let v = 2; } } try { f(1); } catch (e) { log(e.name); }',
      null],
    ['function s62() { switch (1 + 1) { case "a": return 1; let v1 = 1; log(v1); case 2: log(typeof v1); } log("end"); } try { log(s62()); } catch (e) { log("caught " + e.constructor.name); }',
      null],
    ['function g() { var d = 2; switch (d) { case 1n: if (d) { log("d"); break; } let v1 = 1; log(v1); case 2: case undefined: log(typeof v1); } log("end"); } try { g(); } catch (e) { log("caught " + e.constructor.name); }',
      null],
  ]);
});

test('an annotation on the line of the token before it marks what follows it', () => {
  const rows = [
    ['function w() { g(); /*#__PURE__*/ h(); } w();', 'function w(){g()}w();'],
    ['function w() { /*#__PURE__*/ h(); g(); } w();', 'function w(){g()}w();'],
    ['function w() { g(); /* a */ /*#__PURE__*/ /* b */ h(); } w();', 'function w(){g()}w();'],
    ['function w() { g();\n/*#__PURE__*/ h(); } w();', 'function w(){g()}w();'],
    ['function w() { var x = 1; /*#__PURE__*/ new C(); return x; } w();', 'function w(){return 1}w();'],
    // Anything else after the semicolon stays where it is.
    ['function w() { g(); /* note */ h(); } w();', 'function w(){g(),h()}w();'],
    ['function w() { g() /*#__PURE__*/; h(); } w();', 'function w(){g(),h()}w();'],
  ];
  for (const [input, expected] of rows)
    assert.equal(minify({ compress: {}, mangle: false }, input), expected, input);
});

test('keepFnames and keepClassnames keep the names functions and classes take from bindings', () => {
  const keep = {
    keepFnames: true, keepClassnames: true,
    compress: { keep_fnames: true, keep_classnames: true },
    mangle: { keep_fnames: true, keep_classnames: true },
  };
  check(keep, [
    ['var f = ([arrow = () => {}]) => log(arrow.name); f([]);', null],
    ['var g = function ({ cls = class {} }) { log(cls.name); }; g({});', null],
    ['function h(fn = function () {}) { log(fn.name); } h();', null],
    ['function k() { var cls = class {}; log(cls.name); let c2 = class {}; log(c2.name); } k();', null],
    ['function k() { var fn, c; fn = function () {}; log(fn.name); c ||= class {}; log(c.name); } k();', null],
    ['function k() { var b; ({ b = () => 1 } = {}); log(b.name); } k();', null],
    ['function k() { try { throw {}; } catch ({ a = () => 1 }) { log(a.name); } } k();', null],
    // Pattern defaults in blocks, branches, loops and try blocks of a function.
    ['function w1() { { var { obj = class {} } = {}; log(obj.name); } } w1();', null],
    ['(function () { { var cls = class {}; log(cls.name); } if (log) { let { k = class {} } = {}; log(k.name); } })();', null],
    ['function w2() { for (;;) { const [f = function () {}] = []; log(f.name); break; } try { var [[d = () => 0]] = [[]]; log(d.name); } finally {} } w2();', null],
    ['function w3({ obj = class {} }, [fn = function () {}] = []) { { let { c = class {} } = {}; log(obj.name, fn.name, c.name); } } w3({});', null],
    ['class C { #method() {} #f = () => 1; #g = 1; #e() {} static m(o) { return [o.#method.name, o.#f.name, o.#g, o.#e.name]; } } log(C.m(new C()));',
      null],
  ]);
  // Without the options such names are mangled.
  assert.match(minify({}, 'function h(fn = function () {}) { log(fn.name); } h();'), /^function h\((\w)=function\(\)\{\}\)\{log\(\1\.name\)\}/);
  assert.doesNotMatch(minify({}, 'function h(fn = function () {}) { log(fn.name); } h();'), /fn/);
});

test("a script's global names keep their names and their writes without toplevel", () => {
  const rows = [
    ['var s = 0; function set(v) { s = v; } set(5); log(globalThis.s);', null],
    ['var cfg = {}; function init() { cfg = { a: 1 }; } init(); log(globalThis.cfg.a);', null],
    ['{ let f = 0; var a0 = 1; log(f, f); } log(globalThis.a0);', null],
    ['{ function i() { return i; } log(1); } log(typeof globalThis.i);', null],
    ['switch (1) { case 1: let z = 2; function k() {} log(z, z); } log(typeof globalThis.k);', null],
    ['for (var q = 0; q < 1; q++) { let z = q; log(z, z); } log(globalThis.q);', null],
  ];
  check({}, rows);
  check({ compress: false }, rows);
});

test('async functions and generators declared in a block stay in it', () => {
  check({}, [
    ['globalThis.h = 5; { async function h() {} } log(h);', null],
    ['globalThis.h = 5; { function* h() {} } log(h);', null],
    ['try { switch (0) { case 2: async function h() {} } log(h); } catch (e) { log(e.name); }', /^try\{log\(h\)/],
    ['function o() { { function* k() {} log(typeof k); } try { log(k); } catch (e) { log(e.name); } } o();', null],
    ['function o() { { async function f() {} { function f() {} } } try { log(f); } catch (e) { log(e.name); } } o();', null],
    // A plain function still reaches the function around it.
    ['function o() { { function k() {} } log(typeof k); } o();', null],
  ]);
});

test("code naming a let or const loop head's binding stays out of the head", () => {
  check({}, [
    ['var a = { q: 1 }; log(a.q); for (const a in { k: 1 }) log(a);', null],
    ['var fs = []; for (var n = 0; n < 3; n++) { fs.push(function () { return n; }); for (const n in {}) {} } log(fs.map(q => q()));', null],
    ['function f(g) { g(() => x); for (let { x } of [{ x: 1 }]) log(x); } f(h => log(typeof h));', null],
  ]);
});

test('a parameter default reads the parameters after it, a rest parameter too', () => {
  const rows = [
    ['var i = 0; try { (function (y, { x = i[0] } = 0, ...i) {})(0); } catch (e) { log(e.name); }', null],
    ['var i = [1]; try { ((a = i[0], ...i) => log(a))(); } catch (e) { log(e.name); }', null],
  ];
  check({}, rows);
  check({ module: true }, rows);
});

test('the jsc.minify road keeps a script a script', () => {
  const road = (code) => {
    const compiler = new quarn.Compiler({
      quarn: JSON.stringify({ jsc: { minify: { compress: true, mangle: true } }, isModule: false, minify: true }),
      extensions: {},
    });
    try {
      return compiler.transformSync('/src/a.js', code).code;
    } finally {
      compiler.release();
    }
  };
  for (const input of [
    'var lib = (function (e) { "use strict"; e.f = function () { return this; }; return e; })({}); log(typeof lib.f.call(undefined));',
    'var lib = function (e) { e.x = 1; return e; }({});',
    'function helper() { return 1; } var unused = 2;',
    'x.w = function () { g(); /*#__PURE__*/ h(); };',
    'var lib; function init() { lib = { v: 1 }; } init();',
  ]) {
    const out = road(input);
    const probe = 'log(typeof lib, typeof helper, typeof unused);';
    assert.deepEqual(run(out + probe), run(input + probe), `${input}\n=> ${out}`);
  }
  assert.match(road('var lib = (function (e) { "use strict"; e.f = 1; return e; })({});'), /"use strict"/);
  assert.equal(road('x.w = function () { g(); /*#__PURE__*/ h(); };'), 'x.w=function(){g()};');
});

test('a folded `void` keeps its operand running', () => {
  check({}, [
    ['log("a" + void log("side"), `a${void log("t")}`, "b" + void 0);',
      'log("a"+void log("side"),`a${void log("t")}`,"bundefined");'],
  ]);
});

test('an asm.js body stays as written', () => {
  check({ mangle: false }, [
    ['function t() { "use asm"; var x = 1; function g() { return x; } return g; } log(t()());',
      'function t(){"use asm";var x=1;function g(){return x}return g}log(t()());'],
    ['function t(stdlib, foreign, heap) { var y = 2; "use asm"; if (y) { return y; } } log(t());',
      'function t(stdlib,foreign,heap){var y=2;"use asm";if(y)return y}log(t());'],
  ]);
});

test('global definitions replace only chains read from the global', () => {
  const defs = { compress: { global_defs: { 'process.env.NODE_ENV': 'production', 'a.b.c': 5 } }, mangle: false };
  check(defs, [
    ['function f(process) { return process.env.NODE_ENV; } log(f({ env: { NODE_ENV: 1 } }));',
      'function f(process){return process.env.NODE_ENV}log(f({env:{NODE_ENV:1}}));'],
    ['function f() { var a = { b: { c: 1 } }; return a.b.c; } log(f());', 'function f(){return 1}log(f());'],
  ]);
  assert.equal(minify(defs, 'log(process.env.NODE_ENV, a.b.c);'), 'log("production",5);');
});

test('annotations and methods the compressor meets leave nothing behind', () => {
  check({ mangle: false }, [
    ['function w() { /*#__NOINLINE__*/ /*#__PURE__*/ f(); } function f() { return 1; } w();',
      'function w(){}function f(){return 1}'],
    // A method (turned into an arrow) keeps the object whole.
    ['function w() { var v = { a: 1, toString() { return "v"; } }; log(v.a); } w();',
      'function w(){var v={a:1,toString:()=>"v"};log(v.a)}w();'],
  ]);
});

test('a function moved into its only read loses the name its binding gave it, unless keep_fnames', () => {
  const input = 'function t() { var Baz = function () {}; return Baz.name; } log(t());';
  assert.equal(minify({ mangle: false }, input), 'function t(){return(function(){}).name}log(t());');
  assert.deepEqual(run(minify({ mangle: false }, input)), ['""']);
  check({ mangle: false, compress: { keep_fnames: true } }, [
    [input, 'function t(){var Baz=function(){};return Baz.name}log(t());'],
  ]);
});

test('keepFnames keeps a mangled function expression its name on the jsc.minify road too', () => {
  const road = (minify, code) => {
    const compiler = new quarn.Compiler({
      quarn: JSON.stringify({ jsc: { minify }, isModule: false, minify: true }),
      extensions: {},
    });
    try {
      return compiler.transformSync('/src/a.js', code).code;
    } finally {
      compiler.release();
    }
  };
  const input = 'var n = function n() {}; var m = function () { return function k() { return k.name; }; }; log(n.name, m()());';
  const out = road({ compress: true, mangle: true, keepFnames: true }, input);
  assert.match(out, /^var n=function n\(\)\{\}/);
  assert.deepEqual(run(out), run(input));
  assert.match(road({ compress: true, mangle: true }, input), /^var n=function \w\(\)\{\}/);
});
