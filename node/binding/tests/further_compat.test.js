'use strict';
// Programs with catch bindings, `??`, logical assignment, namespace
// re-exports, class fields by assignment, newer regular expressions and ES3
// names, compiled for the targets that lower them and run against native.
const test = require('node:test');
const assert = require('node:assert/strict');
const vm = require('node:vm');
const { Compiler } = require('./load.js');

function compile(src, target, { isModule = false, assumptions = {} } = {}) {
  const c = new Compiler({ quarn: JSON.stringify({ jsc: { target, assumptions }, isModule }), extensions: {} });
  return c.transformSync('p.js', src).code;
}

function run(code) {
  const lines = [];
  const log = (...a) => lines.push(a.map((v) => (typeof v === 'object' ? JSON.stringify(v) : String(v))).join(' '));
  try {
    vm.runInNewContext(code, { log }, { timeout: 5000 });
  } catch (e) {
    lines.push(`throws ${e.constructor.name}`);
  }
  return lines.join('\n');
}

const programs = {
  'optional catch binding': [
    'let e = 1; try { throw 2; } catch { log(e); }',
    'try { try { throw 1; } catch { throw 2; } } catch { log("outer"); }',
  ],
  'nullish coalescing evaluates once': [
    'let n = 0; const f = () => (n++, null); log(f() ?? "d", n);',
    'log(0 ?? 1, "" ?? 1, null ?? 1, undefined ?? 1, false ?? 1);',
    'const o = { p: null }; let k = 0; log(o.p ?? (k++, 3), k); const g = () => o.q ?? 4; log(g());',
    'function h(p = null ?? 5) { return p; } log(h());',
    'switch (null ?? 2) { case undefined ?? 2: log("case"); }',
  ],
  'logical assignment evaluates object and key once': [
    'let n = 0; const o = { a: 0, b: 1, c: null }; const get = () => (n++, o); get().a ||= 5; get().b &&= 6; get().c ??= 7; log(o, n);',
    'let k = 0; const o = {}; const key = () => (k++, "x"); o[key()] ??= 1; o[key()] ??= 2; log(o, k);',
    'const o = { set p(v) { log("set", v); }, get p() { return 1; } }; o.p ||= 2; o.p &&= 3;',
    'let a = null, b = 0; a ??= b ||= 4; log(a, b);',
    'class B { get x() { return 0; } set x(v) { log("super set", v); } } class C extends B { m() { super.x ||= 9; } } new C().m();',
  ],
  'class fields': [
    'let n = 0; const k = () => (n++, "f"); class A { [k()] = 1; static [k()] = 2; } log(new A().f, A.f, n); new A(); log(n);',
    'class A { #p = 3; static s = 4; q = this.#p + 1; get p() { return this.#p; } } log(new A().p, new A().q, A.s);',
  ],
  'regular expressions as RegExp calls': [
    'const m = /(?<y>\\d{4})-(?<m>\\d\\d)/u.exec("2024-05"); log(m.groups.y, m.groups.m);',
    'log(/a.b/s.test("a\\nb"), /(?<=\\$)\\d+/.exec("$42")[0], /\\p{Lu}/u.test("Ä"));',
    'const r = /a/y; r.lastIndex = 1; log(r.test("ba"), r.flags);',
    'log(/a/d.exec("xa").indices[0]);',
  ],
  'ES3 names keep meaning': [
    'var int = 1, o = { class: 2, int, "default": 3 }; o.goto = 4; log(int, o.class, o.int, o.default, o.goto);',
    'var char = function () { return typeof char; }; goto: for (var i = 0; i < 3; i++) { if (i) break goto; } log(char(), i);',
    'var o = { public: 1, static: 2, volatile: function (byte) { return byte + this.public; } }; log(o.volatile(o.static));',
  ],
};

for (const [name, list] of Object.entries(programs)) {
  test(name, () => {
    for (const src of list) {
      const native = run(src);
      assert.doesNotMatch(native, /throws/, src);
      for (const target of ['es2021', 'es2019', 'es2017', 'es5', 'es3']) {
        const code = compile(src, target);
        assert.equal(run(code), native, `${target}: ${src}\n${code}`);
      }
    }
  });
}

// With setPublicClassFields a field is assigned: the setter of the base
// class runs, as it would for `this.x = 1` in the constructor.
test('class fields by assignment call setters', () => {
  const src = `class B { set x(v) { log("setter", v); } get y() { return 0; } }
    class C extends B { x = 1; static s = (log("static"), 2); }
    let n = 0; const k = () => (n++, "f");
    class D { [k()] = 1; static [k()] = 2; }
    new C(); log(C.s, new D().f, D.f, n); new D(); log(n);`;
  const expected = 'static\nsetter 1\n2 1 2 2\n2';
  for (const target of ['esnext', 'es2022', 'es2021', 'es2015', 'es5']) {
    const code = compile(src, target, { assumptions: { setPublicClassFields: true } });
    assert.equal(run(code), expected, `${target}\n${code}`);
  }
});

test('each target removes the syntax it lacks', () => {
  const src = 'try {} catch {} a ??= b; a ?? b; /(?<n>x)/s; /x/y; obj.class;';
  const cases = [
    ['es2021', { gone: [/\(\?<n>x\)\/s/], kept: [/\?\?=/, /catch\s*\{/] }],
    ['es2020', { gone: [/\?\?=/], kept: [/a \?\? \(/, /catch\s*\{/] }],
    ['es2019', { gone: [/\?\?/], kept: [/catch\s*\{/, /\/x\/y/] }],
    ['es2018', { gone: [/catch\s*\{/], kept: [/\/x\/y/] }],
    ['es5', { gone: [/\/x\/y/], kept: [/obj\.class/] }],
    ['es3', { gone: [/obj\.class/], kept: [/obj\["class"\]/] }],
  ];
  for (const [target, { gone, kept }] of cases) {
    const code = compile(src, target);
    for (const re of gone) assert.doesNotMatch(code, re, `${target}\n${code}`);
    for (const re of kept) assert.match(code, re, `${target}\n${code}`);
  }
});

// What an ES3 engine reads: no reserved word of ES3 (future ones included)
// as a name, a key or after a dot.
test('es3 output parses as ES3', () => {
  const acorn = require('acorn');
  for (const src of programs['ES3 names keep meaning']) {
    assert.throws(() => acorn.parse(src, { ecmaVersion: 3, allowReserved: 'never' }), SyntaxError, src);
    const code = compile(src, 'es3');
    assert.doesNotThrow(() => acorn.parse(code, { ecmaVersion: 3, allowReserved: 'never' }), code);
  }
});

test('a namespace re-export below es2020 becomes an import and an export', () => {
  const code = compile('export * as ns from "./m.js"; export const x = null ?? 1;', 'es2019', { isModule: true });
  assert.match(code, /import \* as _ns from "\.\/m\.js";\s*export \{ _ns as ns \};/);
});

// Engines before es2022 refuse a module with a string import or export name:
// one that is an identifier name is written as one, any other fails the
// file from es2015 on. The modules run natively and compiled, and each output parses at its
// target's edition.
test('string names of imports and exports below es2022', async () => {
  const acorn = require('acorn');
  const fs = require('node:fs');
  const os = require('node:os');
  const path = require('node:path');
  const { pathToFileURL } = require('node:url');
  const modules = {
    'leaf.js': 'export const v = 2; export { v as "if" };',
    'dep.js': 'var x = 1; export { x as "y", x as "default" }; export * as "ns" from "./leaf.js"; export { "v" as w, "if" as "z" } from "./leaf.js";',
    'main.js': 'import { "y" as y, "ns" as ns, w, "z" as z } from "./dep.js"; import d from "./dep.js"; export const out = [y, d, ns.v, ns.if, w, z].join();',
  };
  const tmp = fs.mkdtempSync(path.join(os.tmpdir(), 'quarn-string-names-'));
  try {
    const load = async (dir, files) => {
      fs.mkdirSync(path.join(tmp, dir));
      fs.writeFileSync(path.join(tmp, dir, 'package.json'), '{"type":"module"}');
      for (const [file, code] of Object.entries(files)) fs.writeFileSync(path.join(tmp, dir, file), code);
      return (await import(pathToFileURL(path.join(tmp, dir, 'main.js')).href)).out;
    };
    const native = await load('native', modules);
    assert.equal(native, '1,1,2,2,2,2');
    for (const [target, edition] of [['es2015', 2015], ['es2017', 2017], ['es2020', 2020], ['es2021', 2021], ['es2022', 2022]]) {
      const out = {};
      for (const [file, src] of Object.entries(modules)) {
        out[file] = compile(src, target, { isModule: true });
        assert.doesNotThrow(() => acorn.parse(out[file], { ecmaVersion: edition, sourceType: 'module' }), `${target} ${file}\n${out[file]}`);
      }
      assert.equal(await load(target, out), native, target);
    }
  } finally {
    fs.rmSync(tmp, { recursive: true, force: true });
  }
  for (const [src, name] of [
    ['var x = 1; export { x as "☿" };', '☿'],
    ['export * as "m-n" from "m";', 'm-n'],
    ['export { "a b" as c } from "m";', 'a b'],
    ['import { "a-b" as c } from "m"; c();', 'a-b'],
  ]) {
    for (const target of ['es2015', 'es2019', 'es2021'])
      assert.throws(() => compile(src, target, { isModule: true }), (e) => e.message.includes(`"${name}"`) && e.message.includes(target), `${target}: ${src}`);
    // No ES5 engine loads a module: at es5 one is a bundler's input.
    for (const target of ['es2022', 'es5']) assert.doesNotThrow(() => compile(src, target, { isModule: true }), `${target}: ${src}`);
  }
});
