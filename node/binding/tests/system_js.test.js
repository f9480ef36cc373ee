'use strict';
// ES modules compiled module by module to SystemJS registrations and run
// under the npm `systemjs` loader (its Node.js build): the logs equal those
// of the original modules run natively. Then the forms only SystemJS has:
// top-level await, import.meta, dynamic import through the context and
// publication of every change of an exported binding.
const test = require('node:test');
const assert = require('node:assert/strict');
const path = require('node:path');
const { pathToFileURL } = require('node:url');
const { Compiler } = require('./load.js');
const support = require('../../../ecma/quarn_ecma_transforms_testing/node/addon_support.js');
const { fixtures } = require('./module_fixtures.js');

const loader = () => {
  const dir = support.peer('systemjs');
  return dir && require(dir);
};
const compile = support.compileWith(Compiler);
const { writeDir } = support.scratch('quarn-systemjs-');

// A CommonJS module as the loader sees it: its exports object as the default,
// its properties as named exports (what Node gives an ES module importing it).
const registeredCjs = (code) => `System.register([], function (_export) {
  return { setters: [], execute: function () {
    var module = { exports: {} };
    (function (module, exports) { ${code} })(module, module.exports);
    _export(Object.assign({ default: module.exports }, module.exports));
  } };
});`;

const esFiles = Object.keys(fixtures).filter((f) => f.endsWith('.js'));

for (const [label, extra] of [
  ['es5 target', {}],
  ['es2020 target', { jsc: { target: 'es2020' } }],
]) {
  test(`SystemJS under the systemjs loader (${label}) logs what the ES modules log`, async () => {
    const systemjs = loader();
    if (!systemjs) return;
    const nativeDir = writeDir(`native-${label}`, fixtures, 'module');
    const expected = (await import(pathToFileURL(path.join(nativeDir, 'main.js')).href)).log;
    const files = { 'plain.cjs': registeredCjs(fixtures['plain.cjs']) };
    for (const file of esFiles) {
      files[file] = compile({ module: { type: 'systemjs' }, ...extra }, `/src/${file}`, fixtures[file]);
      assert.match(files[file], /^System\.register\(\[/, file);
    }
    const dir = writeDir(`sjs-${label.replace(/\W+/g, '-')}`, files, 'commonjs');
    const ns = await systemjs.System.import(pathToFileURL(path.join(dir, 'main.js')).href);
    assert.deepEqual([...ns.log], [...expected], files['main.js']);
  });
}

test('SystemJS forms run under the loader: await, import.meta, import(), live exports', async () => {
  const systemjs = loader();
  if (!systemjs) return;
  const sources = {
    'dep.js': [
      'export let count = 0;',
      'export let [first, second] = [1, 2];',
      'export var later;',
      'export function bump() { count++; ++count; count += 10; [first, second] = [second, first]; later = "set"; }',
      'export { count as alias };',
      'export default await Promise.resolve("awaited");',
    ].join('\n'),
    'lazy.js': 'export const who = "lazy";',
    'main.js': [
      'import answer, { count, alias, first, second, later, bump } from "./dep.js";',
      'import * as dep from "./dep.js";',
      'export const seen = [];',
      'seen.push([answer, count, alias, first, second, String(later)].join());',
      'bump();',
      'seen.push([count, alias, dep.count, first, second, later].join());',
      'seen.push(import.meta.url.endsWith("/main.js"), typeof this);',
      'const { who } = await import("./lazy.js");',
      'seen.push(who);',
      'for (var i = 0; i < 2; i++) seen.push(i);',
      'seen.push(typeof i);',
    ].join('\n'),
  };
  const files = {};
  for (const [file, code] of Object.entries(sources)) files[file] = compile({ module: { type: 'systemjs' }, jsc: { target: 'es2022' } }, `/src/${file}`, code);
  assert.match(files['main.js'], /execute: async function/);
  const dir = writeDir('forms', files, 'commonjs');
  const ns = await systemjs.System.import(pathToFileURL(path.join(dir, 'main.js')).href);
  assert.deepEqual(ns.seen, [
    'awaited,0,0,1,2,undefined',
    '12,12,12,2,1,set',
    true, 'undefined',
    'lazy',
    0, 1,
    'number',
  ], files['main.js']);
});

test('allowTopLevelThis keeps the top-level this of a SystemJS module', () => {
  assert.match(compile({ module: { type: 'systemjs', allowTopLevelThis: true } }, '/m.js', 'export const t = this;'), /_export\("t", t = this\)/);
  assert.match(compile({ module: { type: 'systemjs' } }, '/m.js', 'export const t = this;'), /_export\("t", t = void 0\)/);
});
