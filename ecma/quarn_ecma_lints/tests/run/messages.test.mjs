// The lint rules through the add-on: what transformSync's error text shows of
// each rule, in rule order; `jsc.lints` changes none of it; TypeScript's
// declaration merging, sloppy-mode repeated parameters and functions declared
// twice in a constructor's or an accessor's body compile and run; a name
// declared twice inside an arrow's expression body is found; writes through
// parentheses and `var`s that pass a lexical name of theirs are found, and
// `var`s beside lexical names they do not pass are not; what the walk of the
// rules needs is found when the resolver's word leaves it out elsewhere.
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import test from 'node:test';
import vm from 'node:vm';

import { compiler } from '../../../quarn_ecma_transforms_testing/node/run.mjs';

const ts = { jsc: { parser: { syntax: 'typescript' } } };

function compile(config, file, code) {
  const c = compiler({ quarnrc: false, ...config });
  try {
    return { code: c.transformSync(file, code).code };
  } catch (e) {
    return { error: e.message };
  } finally {
    c.release();
  }
}

// The texts must appear in the error text in this order.
function assertInOrder(text, parts, label) {
  let at = 0;
  for (const part of parts) {
    const found = text.indexOf(part, at);
    assert.ok(found >= 0, `${label}: missing ${JSON.stringify(part)} after ${at} in\n${text}`);
    at = found + part.length;
  }
}

test('each rule shows its message and labels', () => {
  const cases = [
    [{}, 'a.mjs', 'const a = 1; a = 2;',
     ['cannot reassign to a variable declared with `const`', 'cannot reassign', 'const variable was declared here']],
    [{}, 'a.mjs', 'import b from "m"; b++;', ['cannot reassign to an imported binding', 'imported binding']],
    [{}, 'a.js', 'let a; let a;',
     ['the name `a` is defined multiple times', '`a` redefined here', 'previous definition of `a` here']],
    [{}, 'a.mjs', 'export { a }; export { a as a };',
     ['the name `a` is exported multiple times', 'exported more than once', 'previous exported here',
      'Exported identifiers must be unique']],
    [ts, 'a.ts', 'export = a; export = b;', ['multiple `export =` found', 'previous `export =` declared here']],
    [ts, 'a.ts', 'export { a }; export = x;',
     ['An export assignment cannot be used in a module with other exported elements.']],
    [{}, 'a.js', 'function f(a, a) { "use strict" }',
     ['the name `a` is bound more than once in this parameter list', 'used as parameter more than once',
      'previous definition here']],
  ];
  for (const [config, file, code, parts] of cases) {
    const { error } = compile(config, file, code);
    assert.ok(error, `${code} compiled`);
    assertInOrder(error, parts, code);
  }
});

// The walk of the rules is left out where the resolver met no name declared
// twice in a scope and no write to a `const` or an import: what it takes for
// either must still be found, next to declarations no rule reads, through a
// parameter list recorded ahead of its visit, beside the names of namespaces
// and enums, in a pattern or a loop head, and before the declaration in the
// text.
test('findings the resolver must let through to the rules', () => {
  const reassign = 'cannot reassign to a variable declared with `const`';
  const cases = [
    [ts, 'a.ts', 'export function f(a: string): void; export function f(a: any) {} export function f() {}',
     ['the name `f` is defined multiple times']],
    [ts, 'a.ts', 'export function f(): void; export function f() {} const q = 1; q++;', [reassign]],
    [ts, 'a.ts', 'declare const z: number; z = 1;', [reassign]],
    [ts, 'a.ts', 'declare function g(): void; let h; let h;', ['the name `h` is defined multiple times']],
    [ts, 'a.ts', 'namespace N {} class N {} let N;', ['the name `N` is defined multiple times']],
    [ts, 'a.ts', 'enum E { A } const E = 1; E = 2;', [reassign]],
    [ts, 'a.ts', 'class A { constructor(a, private a) {} }',
     ['the name `a` is bound more than once in this parameter list']],
    [{}, 'a.mjs', 'const {c} = o; ({c} = o);', [reassign]],
    [{}, 'a.mjs', 'const [x, {y}] = o; y--;', [reassign]],
    [{}, 'a.mjs', 'const c = 1; for (c of []) ;', [reassign]],
    [{}, 'a.mjs', 'function g() { q = 2 } const q = 1;', [reassign]],
    [{}, 'a.mjs', 'import * as ns from "x"; ns = 1;', ['cannot reassign to an imported binding']],
    [{}, 'a.mjs', 'import { a } from "x"; [a] = [1];', ['cannot reassign to an imported binding']],
    [{}, 'a.mjs', 'switch (x) { case 1: let a; case 2: let a; }', ['the name `a` is defined multiple times']],
    [{}, 'a.mjs', 'class K { static { let a; let a; } }', ['the name `a` is defined multiple times']],
  ];
  for (const [config, file, code, parts] of cases) {
    const { error } = compile(config, file, code);
    assert.ok(error, `${code} compiled`);
    assertInOrder(error, parts, code);
  }
});

// Engines refuse a `let` and a `var` of one name in nested blocks before the
// program runs; lowered to `var`s both would run. A write through
// parentheses is a write all the same.
test('writes through parentheses and vars that pass a lexical name are found', () => {
  const reassign = 'cannot reassign to a variable declared with `const`';
  const twice = (n) => [`the name \`${n}\` is defined multiple times`, `\`${n}\` redefined here`,
                        `previous definition of \`${n}\` here`];
  const refused = ['{ let a; var a; }', 'for (let i;;) { var i; }', 'switch (0) { case 0: let q; var q; }',
                   'let b; { var b; }', '{ var c; { let d; { var d; } } }'];
  for (const code of refused) {
    assert.throws(() => new vm.Script(code), { name: 'SyntaxError' }, code);
    const name = /var (\w)/.exec(code.slice(code.lastIndexOf('var')))[1];
    for (const target of ['es5', 'esnext']) {
      const { error } = compile({ isModule: false, jsc: { target } }, 'a.js', code);
      assert.ok(error, `${code} compiled for ${target}`);
      assertInOrder(error, twice(name), code);
    }
  }
  const writes = [
    [{}, 'a.mjs', 'const a = 1; (a)++;', [reassign]],
    [{}, 'a.mjs', 'const a = 1; (a) = 2;', [reassign]],
    [{}, 'a.mjs', 'const a = 1; [(a)] = [1];', [reassign]],
    [{}, 'a.mjs', 'const a = 1; --(a);', [reassign]],
    [{}, 'a.mjs', 'import { b } from "x"; ({ c: (b) } = {});', ['cannot reassign to an imported binding']],
    [ts, 'a.ts', 'const a = 1; ((a)) += 1;', [reassign]],
  ];
  for (const [config, file, code, parts] of writes) {
    const { error } = compile(config, file, code);
    assert.ok(error, `${code} compiled`);
    assertInOrder(error, parts, code);
  }
});

test('vars beside lexical names they do not pass compile and run', () => {
  const code = 'var a = 1; { var a = 2; } { let b = 3; } var b = 4; function f() { let c = 5; return c; }' +
               ' var c = 6; let d = 7; function g() { { var d = 8; } return d; }' +
               ' try { throw 9; } catch (e) { var e = 10; } [a, b, f(), c, g(), d];';
  for (const target of ['es5', 'esnext']) {
    const out = compile({ isModule: false, jsc: { target } }, 'a.js', code);
    assert.equal(out.error, undefined, target);
    assert.deepEqual([...vm.runInNewContext(out.code)], [2, 4, 5, 6, 8, 7], target);
  }
  assert.deepEqual([...vm.runInNewContext(code)], [2, 4, 5, 6, 8, 7]);
});

test('block functions of sloppy code beside vars of their name compile and run', () => {
  const code = 'var r = []; r.push(typeof f); { function f() { return 1; } } var f; r.push(f());' +
               ' function g() { var h = 2; if (true) { function h() { return 3; } } return h(); } r.push(g());' +
               ' switch (1) { case 1: function k() { return 4; } } var k; r.push(k()); r;';
  for (const target of ['es5', 'esnext']) {
    const out = compile({ isModule: false, jsc: { target } }, 'a.js', code);
    assert.equal(out.error, undefined, target);
    assert.deepEqual([...vm.runInNewContext(out.code)], [...vm.runInNewContext(code)], target);
  }
  assert.deepEqual([...vm.runInNewContext(code)], ['undefined', 1, 3, 4]);
});

test('the findings come in the rules\' order, whatever the options of jsc.lints', () => {
  const code = 'function f(g, g) {} export { e }; export { e }; let d; let d; const c = 1; c = 2;';
  const { error } = compile({}, 'a.mjs', code);
  assertInOrder(error, ['cannot reassign', '`d` is defined multiple times', '`e` is exported multiple times',
                        '`g` is bound more than once'], code);
  for (const level of ['off', 'warning', 'error']) {
    const again = compile({ jsc: { lints: { 'no-new-object': [level] } } }, 'a.mjs', code);
    assert.equal(again.error, error, level);
  }
});

test('TypeScript declaration merging reports nothing', () => {
  const programs = [
    'export function f(a: string): string; export function f(a: number): number; export function f(a: any) { return a; }',
    'export class C { static a = 1; } export namespace C { export const b = 2; }',
    'export interface I { a: number } export interface I { b: string } export const i: I = { a: 1, b: "" };',
    'export enum E { A } export enum E { B = 2 } export namespace E { export const c = 3; }',
    'export function g() { return 1; } export namespace g { export const h = 2; }',
    'import { A } from "./a"; let x: A; export const A = 1; export { x };',
    'import type { T } from "./t"; export const T = 1;',
    'export declare function d(): void; declare class K {} export class K {}',
    'declare module "a" { export = X; } declare module "b" { export = Y; } export {};',
  ];
  for (const code of programs) {
    const out = compile(ts, 'a.ts', code);
    assert.equal(out.error, undefined, code);
  }
});

test('sloppy scripts may repeat a plain function\'s parameters, and a plain function in a block', () => {
  const code = 'function f(a, a) { return a; } var g = function (b, b) { return b; };' +
               ' var h; { function k() { return 5; } function k() { return 6; } h = k; } [f(1, 2), g(3, 4), h()];';
  const out = compile({ isModule: false, jsc: { target: 'esnext' } }, 'a.js', code);
  assert.equal(out.error, undefined);
  assert.deepEqual([...vm.runInNewContext(out.code)], [2, 4, 6]);
  assert.deepEqual([...vm.runInNewContext(code)], [2, 4, 6]);
});

test('a constructor or accessor body may declare a function twice, as any function body', () => {
  const code = 'class A { constructor() { function f() { return 1; } function f() { return 2; } this.v = f(); } }' +
               ' const o = { get x() { var g; function g() { return 3; } return g(); },' +
               ' set x(v) { function h() {} function h() { o.w = v; } h(); } };' +
               ' o.x = 4; [new A().v, o.x, o.w];';
  const out = compile({ jsc: { target: 'esnext' } }, 'a.js', code);
  assert.equal(out.error, undefined);
  assert.deepEqual([...vm.runInNewContext(out.code)], [2, 3, 4]);
  assert.deepEqual([...vm.runInNewContext(code)], [2, 3, 4]);
});

test('a name declared twice inside an arrow\'s expression body is found, in JSX too', () => {
  const tsx = { jsc: { parser: { syntax: 'typescript', tsx: true }, target: 'esnext' } };
  const out = compile(tsx, 'a.tsx', 'export const C = () => <div onClick={() => { let x; let x; }} />;');
  assertInOrder(out.error ?? '', ['the name `x` is defined multiple times'], 'tsx');
});

test('no lint runs when the built-in transforms are off', () => {
  const out = compile({ jsc: { experimental: { disableBuiltinTransformsForInternalTesting: true } } },
                      'a.js', 'let a; let a;');
  assert.equal(out.error, undefined);
});

// Whether Node.js parses the text: a script through vm, a module through `node --check`.
function nodeParses(code, isModule) {
  if (!isModule) {
    try {
      new vm.Script(code);
      return true;
    } catch {
      return false;
    }
  }
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'lints-'));
  try {
    fs.writeFileSync(path.join(dir, 'a.mjs'), code);
    return spawnSync(process.execPath, ['--check', path.join(dir, 'a.mjs')]).status === 0;
  } finally {
    fs.rmSync(dir, { recursive: true, force: true });
  }
}

// Early errors of the parser and of the rules, each beside a valid neighbour: a text is refused
// exactly when Node.js refuses it, and what compiles runs as the text does.
test('early errors are refused where Node.js refuses them, and their neighbours run', () => {
  const cases = [
    [false, '({ __proto__: 1, __proto__: 2 });', 'Duplicate __proto__ fields are not allowed in object literals'],
    [false, '({ __proto__: 1, "__proto__": 2 });', 'Duplicate __proto__ fields'],
    [false, 'var a, b, x = {}; ({ __proto__: a, __proto__: b } = x); [{ __proto__: a, __proto__: b }] = [x];' +
            ' var o = { __proto__: null, ["__proto__"]: 1 }; [Object.getPrototypeOf(o), o.__proto__];', [null, 1]],
    [false, '"use strict"; switch (1) { case 1: function f() {} case 2: function f() {} }',
     'the name `f` is defined multiple times'],
    [false, 'switch (1) { case 1: function f() {} case 2: async function f() {} }', 'defined multiple times'],
    [false, 'var r = []; switch (1) { case 1: function f() { return 1; } case 2: function f() { return 2; } }' +
            ' r.push(f()); r;', [2]],
    [false, 'let [let] = [];', 'let is reserved in const, let, class declaration'],
    [false, 'var [let] = [5]; let;', 5],
    [false, 'for (;;) { L: { continue L; } }', "A 'continue' statement can only jump to a label"],
    [false, 'L: if (1) continue L;', "A 'continue' statement can only jump to a label"],
    [false, 'var n = 0; L: M: for (; n < 3; n++) continue L; n;', 3],
    [true, 'export { x };', 'the exported name `x` is not declared in this module'],
    [true, 'function f() { var x; } export { x };', 'the exported name `x` is not declared'],
    [true, 'export { x } from "m"; export var x;', 'the name `x` is exported multiple times'],
    [true, 'export * as x from "m"; export function x() {}', 'the name `x` is exported multiple times'],
    [false, 'var b = function (n) { { function n() {} } return typeof n; }; var o = { m(p) { try {} finally' +
            ' { function p() {} } return typeof p; } }; [b(1), [function (q) { { function q() {} } return q; }][0](2),' +
            ' o.m("s")];', ['number', 2, 'string']],
  ];
  for (const [isModule, code, expected] of cases) {
    const refused = typeof expected === 'string';
    assert.equal(nodeParses(code, isModule), !refused, `Node.js on ${code}`);
    const out = compile({ isModule, jsc: { target: 'esnext' } }, isModule ? 'a.mjs' : 'a.js', code);
    if (refused) {
      assertInOrder(out.error ?? '', [expected], code);
    } else {
      assert.equal(out.error, undefined, code);
      const run = (text) => JSON.stringify(vm.runInNewContext(text));
      assert.equal(run(out.code), run(code), code);
      assert.equal(run(code), JSON.stringify(expected), code);
    }
  }
  // A trailing comma in import() is no error (Node.js 20 reads it too).
  const dynamic = compile({ jsc: { target: 'esnext' } }, 'a.mjs', 'export const p = () => import("./x.js",);');
  assert.equal(dynamic.error, undefined);
  assert.ok(nodeParses('export const p = () => import("./x.js",);', true));
});
