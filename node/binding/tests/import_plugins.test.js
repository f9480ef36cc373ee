'use strict';
// The import-rewriting extensions through the add-on: every option reaches
// its pass, name functions answer on the JavaScript thread with the exact
// error texts, failures reject or throw, and lodash's index is kept per compiler.
const test = require('node:test');
const assert = require('node:assert/strict');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const { Compiler } = require('./load.js');

const compile = (extensions, code, name = 'app.js') => {
  const c = new Compiler({ quarn: JSON.stringify({ minify: true, jsc: { target: 'esnext' } }), extensions });
  try {
    return c.transformSync(name, code).code;
  } finally {
    c.release();
  }
};
const failure = (extensions, code) => {
  try {
    compile(extensions, code);
  } catch (e) {
    assert.ok(e instanceof Error);
    return e.message;
  }
  assert.fail('the compilation succeeded');
};

const ui = (more = {}) => ({ pluginImport: [{ libraryName: 'ui', ...more }] });
const uses = "import { Button, DatePicker as DP } from 'ui'; use(Button, DP);";

test('pluginImport options', () => {
  const rows = [
    [ui(), 'import DP from"ui/lib/date-picker";import Button from"ui/lib/button";use(Button,DP);'],
    [{ pluginImport: [] }, 'import{Button,DatePicker as DP}from"ui";use(Button,DP);'],
    [ui({ libraryDirectory: 'es', camelToDashComponentName: false }),
      'import DP from"ui/es/DatePicker";import Button from"ui/es/Button";use(Button,DP);'],
    [ui({ transformToDefaultImport: false }),
      'import{DatePicker as DP}from"ui/lib/date-picker";import{Button}from"ui/lib/button";use(Button,DP);'],
    [ui({ style: { bool: true } }),
      'import"ui/lib/date-picker/style";import"ui/lib/button/style";import DP from"ui/lib/date-picker";import Button from"ui/lib/button";use(Button,DP);'],
    [ui({ style: { css: 'anything', bool: true } }),
      'import"ui/lib/date-picker/style/css";import"ui/lib/button/style/css";import DP from"ui/lib/date-picker";import Button from"ui/lib/button";use(Button,DP);'],
    [ui({ style: { styleLibraryDirectory: 'theme' } }),
      'import"ui/theme/date-picker";import"ui/theme/button";import DP from"ui/lib/date-picker";import Button from"ui/lib/button";use(Button,DP);'],
    [ui({ style: { customTpl: '{{member}}/s.css', customFn: () => assert.fail('not called') } }),
      'import"ui/lib/date-picker/s.css";import"ui/lib/button/s.css";import DP from"ui/lib/date-picker";import Button from"ui/lib/button";use(Button,DP);'],
    [ui({ customNameTpl: 'ui/x/{{kebabCase member}}', customNameFn: () => assert.fail('not called') }),
      'import DP from"ui/x/date-picker";import Button from"ui/x/button";use(Button,DP);'],
    [ui({ customStyleNameTpl: 's/{{lowerCase member}}', style: { css: 'x' } }),
      'import"s/datepicker";import"s/button";import DP from"ui/lib/date-picker";import Button from"ui/lib/button";use(Button,DP);'],
    [ui({ ignoreEsComponent: ['Button'], ignoreStyleComponent: ['DatePicker'], style: { bool: true } }),
      'import DP from"ui/lib/date-picker";import{Button}from"ui";use(Button,DP);'],
  ];
  for (const [extensions, out] of rows) assert.equal(compile(extensions, uses), out, JSON.stringify(extensions));
  // Double-brace output is HTML-escaped, a helper's is not.
  assert.equal(compile(ui({ customNameTpl: '{{member}}|{{{member}}}|{{kebabCase member}}' }), "import { 'a&<b>\"=' as X } from 'ui'; use(X);"),
    `import X from'a&amp;&lt;b&gt;&quot;&#x3D;|a&<b>"=|a-b';use(X);`);
});

test('a name function may compile files itself, with another compiler or its own', () => {
  // The inner calls run while the outer one holds its thread's call records;
  // the outer one lowers class fields (fresh names) after its name function.
  const quarn = JSON.stringify({ jsc: { parser: { syntax: 'typescript' }, target: 'es2015' } });
  const ts = "import { Button } from 'ui'; enum E { A } export class K { #p = E.A; m(a?: number) { const _p = 1, E = 2; return a ?? this.#p + _p + E; } } use(Button);";
  const inner = "import { Inner } from 'ui'; class I { #q = 1; n() { const _q = 2; return this.#q + _q; } } use(Inner, I);";
  const names = (n) => `n/${n}`;
  const alone = (name, code) => {
    const c = new Compiler({ quarn, extensions: ui({ customNameFn: names }) });
    try {
      return c.transformSync(name, code).code;
    } finally {
      c.release();
    }
  };
  const plain = new Compiler({ quarn, extensions: {} });
  const expected = [plain.transformSync('k.ts', ts).code, alone('inner.ts', inner)];
  let depth = 0;
  const seen = [];
  const c = new Compiler({ quarn, extensions: ui({ customNameFn(n) {
    if (depth++ === 0) seen.push(plain.transformSync('k.ts', ts).code, c.transformSync('inner.ts', inner).code);
    depth--;
    return names(n);
  } }) });
  try {
    assert.equal(c.transformSync('app.ts', ts).code, alone('app.ts', ts));
  } finally {
    c.release();
    plain.release();
  }
  assert.deepEqual(seen, expected);
});

test('name functions are called on the JavaScript thread, once per member, with names and paths', () => {
  const calls = [];
  const extensions = ui({
    customNameFn(name) { calls.push(['name', name]); return name === 'Button' ? undefined : `n/${name}`; },
    customStyleNameFn(name) { calls.push(['styleName', name]); return null; },
  });
  const code = compile(extensions, uses);
  // Called before transformSync returned.
  assert.deepEqual(calls, [['name', 'Button'], ['name', 'DatePicker'], ['styleName', 'DatePicker']]);
  assert.equal(code, 'import DP from"n/DatePicker";import{Button}from"ui";use(Button,DP);');
  const paths = [];
  assert.equal(compile(ui({ style: { customFn: (p) => { paths.push(p); return `${p}.css`; } } }), uses),
    'import"ui/lib/date-picker.css";import"ui/lib/button.css";import DP from"ui/lib/date-picker";import Button from"ui/lib/button";use(Button,DP);');
  assert.deepEqual(paths, ['ui/lib/button', 'ui/lib/date-picker']);
  assert.equal(compile(ui({ customNameFn: () => false }), uses), 'import{Button,DatePicker as DP}from"ui";use(Button,DP);');
  assert.equal(compile(ui({ customNameFn: () => '' }), "import { A } from 'ui'; use(A);"), 'import A from"";use(A);');
});

const only = 'functions of pluginImport replaceExpr can only strictly return false or string';
const onlyReceived = (type) => `${only}. Received: ${type}`;

test('a name function that throws or answers a wrong type fails the compilation', async () => {
  const rows = [
    [() => true, only],
    [() => 42, onlyReceived('Number')],
    [() => ({}), onlyReceived('Object')],
    [() => [], onlyReceived('Object')],
    [() => Symbol('s'), onlyReceived('Symbol')],
    [() => 1n, onlyReceived('BigInt')],
    [() => () => 'x', onlyReceived('Function')],
    [() => { throw new Error('boom'); }, 'boom'],
  ];
  for (const [fn, text] of rows) {
    assert.ok(failure(ui({ customNameFn: fn }), uses).includes(text), text);
    const c = new Compiler({ quarn: '{}', extensions: ui({ customNameFn: fn }) });
    await assert.rejects(c.transform('app.js', uses), (e) => {
      assert.ok(e instanceof Error);
      assert.ok(e.message.includes('Error occur while calling pluginImport replace_css.replace_expr() function'), e.message);
      assert.ok(e.message.includes(text), e.message);
      return true;
    });
    c.release();
  }
  // The next call of a function that threw works.
  let first = true;
  const c = new Compiler({ quarn: '{"minify":true}', extensions: ui({ customNameFn: (n) => { if (first) { first = false; throw new Error('once'); } return `ok/${n}`; } }) });
  await assert.rejects(c.transform('app.js', "import { A } from 'ui'; use(A);"), /once/);
  assert.equal((await c.transform('app.js', "import { A } from 'ui'; use(A);")).code, 'import A from"ok/A";use(A);');
  c.release();
});

test('pluginImport templates that do not compile fail the compilation', () => {
  assert.match(failure(ui({ customNameTpl: '{{#if member}}x' }), uses), /unclosed block 'if'/);
  assert.match(failure(ui({ customNameTpl: '{{nothing member}}' }), uses), /Helper not found: nothing/);
});

const mod = (transform, more = {}) => ({ transform, preventFullImport: false, skipDefaultConversion: false, ...more });

test('modularizeImports options and failures', () => {
  const rows = [
    [{ 'my-lib': mod('my-lib/{{member}}') }, "import { A, B as C } from 'my-lib'; export { D } from 'my-lib'; use(A, C);",
      'import A from"my-lib/A";import C from"my-lib/B";export{default as D}from"my-lib/D";use(A,C);'],
    [{ 'my-lib': mod('my-lib/{{member}}', { skipDefaultConversion: true }) }, "import { A } from 'my-lib'; use(A);",
      'import{A}from"my-lib/A";use(A);'],
    [{ '^my-lib/(.*)': mod('my-lib/{{ matches.[1] }}/{{ kebabCase member }}') }, "import { FooBar } from 'my-lib/sub'; use(FooBar);",
      'import FooBar from"my-lib/sub/foo-bar";use(FooBar);'],
    [{ 'my-lib': mod('my-lib/{{camelCase member}}') }, "export * from 'my-lib'; import { a_b } from 'my-lib'; use(a_b);",
      'export*from"my-lib/";import a_b from"my-lib/aB";use(a_b);'],
  ];
  for (const [modularizeImports, input, out] of rows) assert.equal(compile({ modularizeImports }, input), out);
  assert.match(failure({ modularizeImports: { '(': mod('x') } }, 'x;'), /transform-imports: invalid regex/);
  // Kept whole without preventFullImport (the pass tests show it).
  const whole = (preventFullImport) => new Compiler({
    quarn: JSON.stringify({ minify: true, jsc: { target: 'esnext', parser: { syntax: 'ecmascript', exportDefaultFrom: true } } }),
    extensions: { modularizeImports: { 'my-lib': mod('my-lib/{{member}}', { preventFullImport }) } },
  });
  assert.throws(() => whole(true).transformSync('a.js', "export v, { A } from 'my-lib';"),
    /import export v, \{ A \} from "my-lib" causes the entire module to be imported/);
});

test('lockCorejsVersion pins core-js and helper paths after the chain', () => {
  const lockCorejsVersion = { corejs: '/opt/core-js', quarnHelpers: '/opt/helpers' };
  const input = "import 'core-js/modules/es.promise.js'; import _a from '@quarn/helpers/_/_a'; const m = require('core-js/x'); import('core-js/y').then(f); use(_a, m);";
  assert.equal(compile({ lockCorejsVersion }, input),
    'import"/opt/core-js/modules/es.promise.js";import _a from"/opt/helpers/_/_a";const m=require("/opt/core-js/x");import("core-js/y").then(f);use(_a,m);');
  assert.equal(compile({ lockCorejsVersion }, "require('core-js/a')", 'app.cjs'), 'require("/opt/core-js/a");');
});

// A project with a small lodash of its own.
function project() {
  const root = fs.mkdtempSync(path.join(os.tmpdir(), 'quarn-lodash-'));
  const lodash = path.join(root, 'node_modules', 'lodash');
  fs.mkdirSync(path.join(lodash, 'fp'), { recursive: true });
  fs.writeFileSync(path.join(lodash, 'package.json'), '{"name":"lodash","main":"lodash.js"}');
  for (const f of ['lodash.js', 'map.js', 'partial.js', 'fp/map.js']) fs.writeFileSync(path.join(lodash, f), '');
  return root;
}

test('lodash: rewriting, failures, and the index kept per compiler', async () => {
  const root = project();
  try {
    const lodash = { cwd: root };
    assert.equal(compile({ lodash }, "import _, { map } from 'lodash'; import { map as fm } from 'lodash/fp'; map(_.partial(f, _)); fm(_); use(_);"),
      'import _lodash_partial2 from"lodash/partial";import fm from"lodash/fp/map";import map from"lodash/map";map(_lodash_partial2(f,_lodash_partial2.placeholder));fm(fm.placeholder);use(void 0);');
    assert.match(failure({ lodash }, "import { nope } from 'lodash'; nope();"),
      /Cannot find appropriate import path to: nope, in package: lodash/);
    // A method added on disk: a compiler that indexed before does not see it.
    const c = new Compiler({ quarn: '{}', extensions: { lodash } });
    await c.transform('a.js', "import { map } from 'lodash'; map();");
    fs.writeFileSync(path.join(root, 'node_modules', 'lodash', 'chunk.js'), '');
    await assert.rejects(c.transform('b.js', "import { chunk } from 'lodash'; chunk();"), /Cannot find appropriate import path to: chunk/);
    c.release();
    assert.match(compile({ lodash }, "import { chunk } from 'lodash'; chunk();"), /lodash\/chunk/);
  } finally {
    fs.rmSync(root, { recursive: true, force: true });
  }
});

test('the four passes together, in their order', () => {
  const extensions = {
    modularizeImports: { 'my-lib': mod('ui') },
    ...ui(),
    lodash: { cwd: project() },
    lockCorejsVersion: { corejs: '/c', quarnHelpers: '/h' },
  };
  try {
    // modularizeImports runs first: pluginImport then sees a default import of 'ui'
    // (and keeps it); lodash's imports go before everything.
    assert.equal(compile(extensions, "import { Button } from 'my-lib'; import { map } from 'lodash'; import 'core-js/a'; use(Button, map);"),
      'import map from"lodash/map";import Button from"ui";import"/c/a";use(Button,map);');
  } finally {
    fs.rmSync(extensions.lodash.cwd, { recursive: true, force: true });
  }
});
