'use strict';
// The configuration object: what is read, in which order, and the error each
// bad field gives at construction.
const test = require('node:test');
const assert = require('node:assert/strict');
const { Compiler } = require('./load.js');

const ext = (extensions) => ({ quarn: '{}', extensions });
const mod = (transform, preventFullImport, skipDefaultConversion) => ({
  transform,
  preventFullImport,
  skipDefaultConversion,
});

// [name, configuration, expected error (code, message or pattern) or null when it constructs]
const cases = [
  ['no quarn', { extensions: {} }, ['InvalidArg', 'Missing field `quarn`']],
  ['null quarn', { quarn: null, extensions: {} }, ['InvalidArg', 'Missing field `quarn`']],
  ['no extensions', { quarn: '{}' }, ['InvalidArg', 'Missing field `extensions`']],
  ['quarn first', { quarn: 5, extensions: 5 }, ['StringExpected', 'Failed to convert JavaScript value `Number 5` into String']],
  ['quarn as object', { quarn: { a: [1] }, extensions: {} }, ['StringExpected', /`Object \{"a":\[1\]\}`.*String/]],
  ['quarn as function', { quarn: function named() {}, extensions: {} }, ['StringExpected', /`function named\(\.\.\) `/]],
  ['quarn as arrow', { quarn: (() => () => {})(), extensions: {} }, ['StringExpected', /`function anonymous\(\.\.\) `/]],
  ['quarn as boolean', { quarn: true, extensions: {} }, ['StringExpected', /`Boolean true`/]],
  ['quarn as symbol', { quarn: Symbol('s'), extensions: {} }, ['StringExpected', /`Symbol`/]],
  ['empty quarn', { quarn: '', extensions: {} }, ['InvalidArg', /./]],
  ['blank quarn', { quarn: ' \n\t', extensions: {} }, ['InvalidArg', /./]],
  ['array quarn', { quarn: '[]', extensions: {} }, ['InvalidArg', /./]],
  ['trailing text', { quarn: '{} x', extensions: {} }, ['InvalidArg', /trailing characters/]],
  ['unknown option', { quarn: '{"nope":1}', extensions: {} }, ['InvalidArg', /unknown field `nope`/]],
  ['blank around', { quarn: ' {}\n', extensions: {} }, null],
  ['nothing set', ext({}), null],
  ['all absent', ext({ pluginImport: null, lodash: undefined, emotion: null, styledJsx: null }), null],
  ['extensions a number', { quarn: '{}', extensions: 3 }, null],
  ['reactUtils true', ext({ reactUtils: true }), null],
  ['removePropTypes true', ext({ reactUtils: { removePropTypes: true } }), null],
  ['removePropTypes false', ext({ reactUtils: { removePropTypes: false } }), null],
  ['wrap mode', ext({ reactUtils: { removePropTypes: { mode: 'wrap' } } }), null],
  ['bad matcher', ext({ reactUtils: { removePropTypes: { classNameMatchers: ['('] } } }),
    ['InvalidArg', 'Cannot convert string to RegExpr:\nfailed to parse `(` as regex']],
  ['ignoreFilenames first', ext({ reactUtils: { removePropTypes: { classNameMatchers: ['('], ignoreFilenames: ['[a'] } } }),
    ['InvalidArg', 'Cannot convert string to RegExpr:\nfailed to parse `[a` as regex']],
  ['matcher not a string', ext({ reactUtils: { removePropTypes: { additionalLibraries: ['a', 7] } } }),
    ['StringExpected', /`Number 7`/]],
  ['removeEffect not a bool', ext({ reactUtils: { removeEffect: 'yes' } }), ['BooleanExpected', /bool/]],
  ['lockCorejsVersion a string', ext({ lockCorejsVersion: 'x' }), ['InvalidArg', 'Missing field `corejs`']],
  ['no quarnHelpers', ext({ lockCorejsVersion: { corejs: 'a' } }), ['InvalidArg', 'Missing field `quarnHelpers`']],
  ['lockCorejsVersion', ext({ lockCorejsVersion: { corejs: 'a', quarnHelpers: 'b' } }), null],
  ['lodash false', ext({ lodash: false }), null],
  ['lodash ids', ext({ lodash: { cwd: '/x', ids: ['a', 'b'] } }), null],
  ['lodash ids not a list', ext({ lodash: { ids: 'a' } }), ['InvalidArg', /not an array/]],
  ['ssrLoaderId false', ext({ ssrLoaderId: false }), ['InvalidArg', 'Missing field `runtimePackageName`']],
  ['runtimePackageName checked first', ext({ ssrLoaderId: { functionUseLoaderName: 5 } }),
    ['InvalidArg', 'Missing field `runtimePackageName`']],
  ['ssrLoaderId', ext({ ssrLoaderId: { runtimePackageName: 'r', functionCreateContainerName: 'c' } }), null],
  ['configRoutes empty', ext({ configRoutes: {} }), null],
  ['configRoutes lazy not a bool', ext({ configRoutes: { lazy: 1 } }), ['BooleanExpected', /bool/]],
  ['flags', ext({ styledJsx: true, loadableComponents: false }), null],
  ['styledJsx not a bool', ext({ styledJsx: 'true' }), ['BooleanExpected', /bool/]],
  ['emotion empty', ext({ emotion: '' }), ['InvalidArg', 'invalid emotion options']],
  ['emotion not JSON', ext({ emotion: 'x' }), ['InvalidArg', 'invalid emotion options']],
  ['emotion enabled 1', ext({ emotion: '{"enabled":1}' }), ['InvalidArg', 'invalid emotion options']],
  ['emotion repeated key', ext({ emotion: '{"enabled":true,"enabled":false}' }), ['InvalidArg', 'invalid emotion options']],
  ['emotion {}', ext({ emotion: '{}' }), null],
  ['emotion extra key', ext({ emotion: '{"enabled":true,"whatever":[1,{"a":2}]}' }), null],
  ['emotion import map', ext({ emotion: '{"importMap":{"pkg":{"x":{"canonicalImport":["@emotion/react","css"]}}}}' }), null],
  ['emotion array of five', ext({ emotion: '[true, false, true, "[local]", null]' }), null],
  ['emotion array of two', ext({ emotion: '[true, false]' }), ['InvalidArg', 'invalid emotion options']],
  ['emotion import of one name', ext({ emotion: '{"importMap":{"p":{"e":{"canonicalImport":["a"]}}}}' }),
    ['InvalidArg', 'invalid emotion options']],
  ['emotion as a number', ext({ emotion: 5, styledComponents: 5 }), ['StringExpected', /`Number 5`/]],
  ['styledComponents {}', ext({ styledComponents: '{}' }), null],
  ['styledComponents empty', ext({ styledComponents: '' }), ['InvalidArg', 'invalid styled components options']],
  ['styledComponents unknown key', ext({ styledComponents: '{"x":1}' }), ['InvalidArg', 'invalid styled components options']],
  ['styledComponents null ssr', ext({ styledComponents: '{"ssr":null}' }), ['InvalidArg', 'invalid styled components options']],
  ['styledComponents array', ext({ styledComponents: '[false, true]' }), null],
  ['styledComponents eleven values', ext({ styledComponents: '[true,true,true,["index"],"",[],true,true,false,true,1]' }),
    ['InvalidArg', 'invalid styled components options']],
  ['styledComponents repeated key', ext({ styledComponents: '{"ssr":true,"ssr":false}' }),
    ['InvalidArg', 'invalid styled components options']],
  ['emotion reported before styledComponents', ext({ emotion: '', styledComponents: '' }), ['InvalidArg', 'invalid emotion options']],
  ['modularizeImports', ext({ modularizeImports: { a: null, b: mod('b/{{member}}', false, true) } }), null],
  ['modularizeImports partial', ext({ modularizeImports: { a: { transform: 'x' } } }), ['InvalidArg', 'Missing field `preventFullImport`']],
  ['modularizeImports no skip', ext({ modularizeImports: { a: { transform: 'x', preventFullImport: true } } }),
    ['InvalidArg', 'Missing field `skipDefaultConversion`']],
  ['modularizeImports no transform', ext({ modularizeImports: { a: {} } }), ['InvalidArg', 'Missing field `transform`']],
  ['preventFullImport null', ext({ modularizeImports: { a: { transform: 'x', preventFullImport: null } } }),
    ['InvalidArg', 'Missing field `preventFullImport`']],
  ['pluginImport null in a list', ext({ pluginImport: [{ libraryName: 'a', ignoreStyleComponent: [null] }] }), ['StringExpected', /`Null`/]],
  ['pluginImport style null', ext({ pluginImport: [{ libraryName: 'a', style: null }] }), null],
  ['preventFullImport 0', ext({ modularizeImports: { a: { transform: 'x', preventFullImport: 0 } } }), ['BooleanExpected', /bool/]],
  ['modularizeImports inherited key', ext({ modularizeImports: Object.create({ a: {} }) }), ['InvalidArg', 'Missing field `transform`']],
  ['modularizeImports NUL key', ext({ modularizeImports: { 'a\0b': mod('x', false, false) } }), ['GenericFailure', /NUL/]],
  ['pluginImport object', ext({ pluginImport: {} }), ['InvalidArg', /not an array/]],
  ['pluginImport empty', ext({ pluginImport: [] }), null],
  // Reading a property of null makes the engine throw; that exception is the error.
  ['pluginImport null entry', ext({ pluginImport: [null] }), ['TypeError', /undefined or null/]],
  ['pluginImport no libraryName', ext({ pluginImport: [{ libraryDirectory: 5 }] }), ['InvalidArg', 'Missing field `libraryName`']],
  ['pluginImport bad list', ext({ pluginImport: [{ libraryName: 'a', ignoreEsComponent: ['x', 1] }] }), ['StringExpected', /`Number 1`/]],
  ['pluginImport entries', ext({ pluginImport: [{ libraryName: 'a', libraryDirectory: 'lib', camelToDashComponentName: true,
    ignoreStyleComponent: [], style: { css: 'x', bool: true } }] }), null],
  ['pluginImport functions', ext({ pluginImport: [{ libraryName: 'a', customNameFn: (n) => n,
    customStyleNameFn: () => false, style: { customFn: () => null } }] }), null],
  ['pluginImport template wins', ext({ pluginImport: [{ libraryName: 'a', customNameTpl: 'a/{{member}}', customNameFn: 'not callable' }] }), null],
  ['pluginImport style template wins', ext({ pluginImport: [{ libraryName: 'a', style: { customTpl: 't', customFn: 5 } }] }), null],
  ['pluginImport name fn not callable', ext({ pluginImport: [{ libraryName: 'a', customNameFn: 'str' }] }),
    ['FunctionExpected', /`String "str"` into a function/]],
  ['pluginImport style fn not callable', ext({ pluginImport: [{ libraryName: 'a', style: { customFn: {} } }] }),
    ['FunctionExpected', /`Object \{\}` into a function/]],
  ['pluginImport before emotion', ext({ pluginImport: [{ libraryName: 'a', customNameFn: 1 }], emotion: '' }), ['FunctionExpected', /./]],
  ['sparse pluginImport', ext({ pluginImport: new Array(4294967295) }), ['TypeError', /undefined or null/]],
  ['everything', ext({
    modularizeImports: { '^lib$': mod('lib/{{member}}', true, false) },
    pluginImport: [{ libraryName: 'antd', style: true }],
    reactUtils: { autoImportReact: true, removeEffect: true, removePropTypes: { mode: 'unsafe-wrap', removeImport: false } },
    lockCorejsVersion: { corejs: '/c', quarnHelpers: '/h' }, emotion: '{"sourcemap":false}', styledComponents: '{"pure":true}',
    styledJsx: true, lodash: { ids: ['lodash'] }, ssrLoaderId: { runtimePackageName: 'r' }, configRoutes: { lazy: true },
    loadableComponents: true }), null],
];

for (const [name, config, expected] of cases) {
  test(name, () => {
    if (expected === null) {
      const c = new Compiler(config);
      assert.equal(typeof c.id, 'number');
      c.release();
      return;
    }
    const [code, message] = expected;
    assert.throws(() => new Compiler(config), (e) => {
      assert.ok(e instanceof Error);
      if (code === 'TypeError') assert.ok(e instanceof TypeError);
      else assert.equal(e.code, code);
      if (typeof message === 'string') assert.equal(e.message, message);
      else assert.match(e.message, message);
      return true;
    });
  });
}

test('a property getter that throws: its own exception reaches the caller', () => {
  const boom = new TypeError('boom');
  assert.throws(() => new Compiler({ quarn: '{}', get extensions() { throw boom; } }), (e) => e === boom);
  assert.throws(() => new Compiler(ext({ lodash: { get ids() { throw boom; } } })), (e) => e === boom);
  const revoked = Proxy.revocable({}, {});
  revoked.revoke();
  assert.throws(() => new Compiler(revoked.proxy), TypeError);
});

test('fields are read in their order and only the listed ones', () => {
  const seen = [];
  const spy = (o) => new Proxy(o, { get(t, k) { if (typeof k === 'string') seen.push(k); return t[k]; } });
  const c = new Compiler(spy({ quarn: '{}', extensions: spy({ other: 1 }) }));
  c.release();
  assert.deepEqual(seen, ['quarn', 'extensions', 'modularizeImports', 'pluginImport', 'reactUtils', 'lockCorejsVersion',
    'emotion', 'styledComponents', 'styledJsx', 'lodash', 'ssrLoaderId', 'configRoutes', 'loadableComponents']);
});

test('the nested records are read in their order too, and only their listed keys', () => {
  const seen = [];
  const spy = (tag, o) => new Proxy(o, { get(t, k) { if (typeof k === 'string') seen.push(`${tag}.${k}`); return t[k]; } });
  const c = new Compiler({ quarn: '{}', extensions: {
    pluginImport: [spy('item', { libraryName: 'a', other: 1, style: spy('style', { other: 1 }) })],
    reactUtils: spy('react', { removePropTypes: spy('props', { other: 1 }) }),
    modularizeImports: { m: spy('mod', { transform: 't', preventFullImport: false, skipDefaultConversion: true }) },
    ssrLoaderId: spy('ssr', { runtimePackageName: 'r' }),
  } });
  c.release();
  assert.deepEqual(seen.filter((k) => !k.endsWith('.constructor') && !k.endsWith('.toJSON')), [
    'mod.transform', 'mod.preventFullImport', 'mod.skipDefaultConversion',
    'item.libraryName', 'item.libraryDirectory', 'item.customNameFn', 'item.customNameTpl', 'item.customStyleNameFn',
    'item.customStyleNameTpl', 'item.style',
    'style.styleLibraryDirectory', 'style.customFn', 'style.customTpl', 'style.css', 'style.bool',
    'item.camelToDashComponentName', 'item.transformToDefaultImport', 'item.ignoreEsComponent', 'item.ignoreStyleComponent',
    'react.autoImportReact', 'react.removeEffect', 'react.removePropTypes',
    'props.mode', 'props.removeImport', 'props.ignoreFilenames', 'props.additionalLibraries', 'props.classNameMatchers',
    'ssr.runtimePackageName', 'ssr.functionUseLoaderName', 'ssr.functionUseStaticLoaderName', 'ssr.functionCreateContainerName',
  ]);
});
