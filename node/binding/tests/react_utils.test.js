'use strict';
// The reactUtils extension through the add-on: the automatic React import,
// effect removal and prop-types removal in each mode, as tables of exact
// output and error texts; then the components of react_utils/src compiled in
// every mode and rendered with react-dom/server (the same HTML as the
// uncompiled sources), and the removal compared with
// babel-plugin-transform-react-remove-prop-types on the same files.
const { test, describe, after } = require('node:test');
const assert = require('node:assert/strict');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const { Compiler } = require('./load.js');

const root = path.join(__dirname, '..', '..', '..');
const modules = path.join(root, 'node_modules');
const fixtures = path.join(__dirname, 'react_utils', 'src');
const peers = ['@babel/core', '@babel/preset-react', '@babel/plugin-transform-modules-commonjs',
  'babel-plugin-transform-react-remove-prop-types', 'prop-types', 'react', 'react-dom'];
const missing = peers.filter((p) => !fs.existsSync(path.join(modules, p)));
// Under CI a missing peer is a failure, not a skip.
const skip = missing.length && !process.env.CI ? `${missing.join(', ')} not installed` : false;

// The tables show the plugin's own output: no lowering.
const jsx = { parser: { syntax: 'ecmascript', jsx: true }, target: 'esnext' };
function compile(extensions, code, { minify = true, isModule = true, name = 'app.js' } = {}) {
  const c = new Compiler({ quarn: JSON.stringify({ minify, isModule, jsc: jsx }), extensions });
  try {
    return c.transformSync(name, code).code;
  } finally {
    c.release();
  }
}
const failure = (extensions, code) => {
  assert.throws(() => compile(extensions, code), (e) => {
    assert.ok(e instanceof Error);
    failure.message = e.message;
    return true;
  });
  return failure.message;
};
const table = (extensions, rows) => {
  for (const [input, output] of rows) assert.equal(compile(extensions, input), output, input);
};

test('autoImportReact', () => {
  const auto = { reactUtils: { autoImportReact: true } };
  table(auto, [
    ['', 'import React from"react";'],
    ["x; import React from 'react';", 'x;import React from"react";'],
    ["import Foo, { useState } from 'react'; React;", 'import Foo,{useState}from"react";React;'],
    ["import { useState } from 'react'; React.x;", 'import React from"react";import{useState}from"react";React.x;'],
    ["import * as R from 'react'; <R.Fragment/>;",
      'import React from"react";import*as R from"react";/*#__PURE__*/React.createElement(R.Fragment,null);'],
    ["import R from 'React'; import S from 'react/x'; React;",
      'import React from"react";import R from"React";import S from"react/x";React;'],
    ["export { default } from 'react';", 'import React from"react";export{default}from"react";'],
    ['function f(React) { return React; }', 'import React from"react";function f(React){return React}'],
    ["'use strict'; a;", 'import React from"react";"use strict";a;'],
    // A namespace import named React already binds the name.
    ["import * as React from 'react'; <a/>;", 'import*as React from"react";/*#__PURE__*/React.createElement("a",null);'],
  ]);
  // A script is left as it is; without the option nothing is added.
  assert.equal(compile(auto, '<a/>;', { isModule: false }), '/*#__PURE__*/React.createElement("a",null);');
  assert.equal(compile({ reactUtils: {} }, 'x;'), 'x;');
  assert.equal(compile({}, 'x;'), 'x;');
});

test('removeEffect', () => {
  table({ reactUtils: { removeEffect: true } }, [
    ["import { useEffect } from 'react'; function A() { useEffect(() => { a(); }, []); b(); }",
      'import{useEffect}from"react";function A(){b()}'],
    ["import React from 'react'; import * as R from 'react'; function A() { React.useEffect(f); R.useEffect(g); React['useEffect'](h); }",
      'import React from"react";import*as R from"react";function A(){React["useEffect"](h)}'],
    ["import { useEffect as onMount } from 'react'; function A() { onMount(f); useEffect(g); }",
      'import{useEffect as onMount}from"react";function A(){useEffect(g)}'],
    ["import { 'useEffect' as e } from 'react'; function A() { e(f); e(g); h(); }",
      'import{"useEffect" as e}from"react";function A(){h()}'],
    // Only statements of blocks.
    ["import { useEffect } from 'react'; useEffect(f); { useEffect(g); } switch (x) { case 1: useEffect(h); }",
      'import{useEffect}from"react";useEffect(f);{}switch(x){case 1:useEffect(h)}'],
    ["import { useEffect } from 'react'; if (x) useEffect(f); if (y) { useEffect(f); }",
      'import{useEffect}from"react";if(x)useEffect(f);if(y){}'],
    ["import { useEffect } from 'react'; function A() { const s = useEffect(f); (useEffect(f)); a && useEffect(f); useEffect?.(f); return useEffect(f); }",
      'import{useEffect}from"react";function A(){const s=useEffect(f);useEffect(f);a&&useEffect(f);useEffect?.(f);return useEffect(f)}'],
    // Other modules and shadowing bindings.
    ["import { useEffect } from 'other'; function A() { useEffect(f); }", 'import{useEffect}from"other";function A(){useEffect(f)}'],
    ["import { useEffect } from 'react'; function A(useEffect) { useEffect(f); }",
      'import{useEffect}from"react";function A(useEffect){useEffect(f)}'],
  ]);
  assert.equal(compile({ reactUtils: { removeEffect: true } }, '{ useEffect(f); }', { isModule: false }), '{useEffect(f)}');
  // The JSX lowering that follows still finds the module's React, imported or added.
  for (const reactUtils of [{ removeEffect: true }, { removeEffect: true, autoImportReact: true }])
    assert.equal(compile({ reactUtils }, "import React, { useEffect } from 'react'; export function A() { useEffect(f); return <div/>; }"),
      `import React,{useEffect}from"react";export function A(){return ${'/*#__PURE__*/React.createElement("div",null)'}}`);
  assert.equal(compile({ reactUtils: { removeEffect: true, autoImportReact: true } }, "import { useEffect } from 'react'; export const A = () => <div/>;"),
    'import React from"react";import{useEffect}from"react";export const A=()=>/*#__PURE__*/React.createElement("div",null);');
});

const classField = "import PropTypes from 'prop-types'; class A extends React.Component { static propTypes = { a: PropTypes.string }; }";
const propTypesInputs = [
  classField,
  'export default class extends Component { static propTypes = {} }',
  'class A extends Component { static propTypes; static #propTypes = {a}; }',
  'class A extends React.PureComponent { static propTypes = {a}; static propTypes = {b}; }',
  "function A() { return <div/>; } A.propTypes = {}; A.propTypes += x; A['propTypes'] = {};",
  'B.propTypes = {}; B.propTypes /* remove-proptypes */ = {}; C.propTypes /* remove-proptypes */ /* other */ = {};',
  "import PropTypes from 'prop-types'; const shape = { a: PropTypes.string }; use(shape);",
  'const A = () => <div/>; switch (x) { case 1: A.propTypes = {}; } const f = () => { A.propTypes = {}; };',
];
const el = '/*#__PURE__*/React.createElement("div",null)';
const guard = (e, alt) => `process.env.NODE_ENV!=="production"?${e}:${alt}`;
const tail = `const A=()=>${el};switch(x){case 1:A.propTypes={}}const f=()=>{A.propTypes={}};`;

test('removePropTypes in each mode', () => {
  const outputs = {
    remove: [
      ';class A extends React.Component{}',
      'export default class extends Component{}',
      'class A extends Component{static propTypes}',
      'class A extends React.PureComponent{static propTypes={a}}',
      `function A(){return ${el}}A["propTypes"]={};`,
      'B.propTypes={};C.propTypes={};',
      ';const shape=void 0;use(shape);',
      tail,
    ],
    wrap: [
      `import PropTypes from"prop-types";class A extends React.Component{static propTypes=${guard('{a:PropTypes.string}', '{}')}}`,
      `export default class extends Component{static propTypes=${guard('{}', '{}')}}`,
      `class A extends Component{static propTypes;static propTypes=${guard('{a}', '{}')}}`,
      `class A extends React.PureComponent{static propTypes={a};static propTypes=${guard('{b}', '{}')}}`,
      `function A(){return ${el}}A.propTypes=${guard('{}', '{}')};A.propTypes+=${guard('x', '{}')};A["propTypes"]={};`,
      `B.propTypes={};B.propTypes=${guard('{}', '{}')};C.propTypes={};`,
      `import PropTypes from"prop-types";const shape=${guard('{a:PropTypes.string}', '{}')};use(shape);`,
      tail,
    ],
    'unsafe-wrap': [
      `import PropTypes from"prop-types";class A extends React.Component{}${guard('A.propTypes={a:PropTypes.string}', 'void 0')};`,
      `export default class extends Component{static propTypes=${guard('{}', 'void 0')}}`,
      `class A extends Component{static propTypes}${guard('A.propTypes={a}', 'void 0')};`,
      `class A extends React.PureComponent{static propTypes={a}}${guard('A.propTypes={b}', 'void 0')};`,
      `function A(){return ${el}}${guard('A.propTypes={}', 'void 0')};${guard('A.propTypes+=x', 'void 0')};A["propTypes"]={};`,
      `B.propTypes={};${guard('B.propTypes={}', 'void 0')};C.propTypes={};`,
      `import PropTypes from"prop-types";const shape=${guard('{a:PropTypes.string}', '{}')};use(shape);`,
      tail,
    ],
  };
  for (const [mode, out] of Object.entries(outputs)) {
    const options = mode === 'remove' ? {} : { mode, removeImport: false };
    table({ reactUtils: { removePropTypes: options } }, propTypesInputs.map((input, i) => [input, out[i]]));
  }
  // The readable form of the guard.
  assert.equal(compile({ reactUtils: { removePropTypes: { mode: 'wrap', removeImport: false } } }, classField, { minify: false }),
    "import PropTypes from 'prop-types';\nclass A extends React.Component {\n    static propTypes = process.env.NODE_ENV !== \"production\" ? {\n        a: PropTypes.string\n    } : {};\n}\n");
  // Unknown modes remove; the removed code of a script leaves no placeholder behind.
  for (const mode of ['Wrap', 'delete'])
    assert.equal(compile({ reactUtils: { removePropTypes: { mode } } }, 'function A() { return <div/>; } A.propTypes = {};'),
      `function A(){return ${el}}`);
  assert.equal(compile({ reactUtils: { removePropTypes: {} } }, 'A.propTypes /* remove-proptypes */ = {}; f(B.propTypes /* remove-proptypes */ = {});', { isModule: false }),
    'f(void 0);');
  assert.equal(compile({ reactUtils: { removePropTypes: null } }, 'function A() { return <div/>; } A.propTypes = {};'),
    `function A(){return ${el}}A.propTypes={};`);
});

test('removePropTypes: imports, libraries and class-name matchers', () => {
  table({ reactUtils: { removePropTypes: { additionalLibraries: ['^my-types$'], classNameMatchers: ['View$'] } } }, [
    // A class accepted only by a matcher keeps its static field; the assignment goes.
    ["import PropTypes, { string } from 'prop-types'; import T from 'my-types'; import 'prop-types'; class I extends BaseView { static propTypes = {}; } I.propTypes = { s: string }; use(string);",
      'import{string}from"prop-types";class I extends BaseView{static propTypes={}}use(string);'],
    ["import PropTypes, { string } from 'prop-types'; function A() { return <a/>; } A.propTypes = { s: string, p: PropTypes.any };",
      ';function A(){return /*#__PURE__*/React.createElement("a",null)}'],
    ["import T from 'my-types-x'; import PropTypes from 'prop-types'; export const s = PropTypes.string;",
      'import T from"my-types-x";export const s=void 0;'],
  ]);
  // Kept imports without removeImport.
  assert.equal(compile({ reactUtils: { removePropTypes: { removeImport: false } } }, "import PropTypes from 'prop-types'; function A() { return <a/>; } A.propTypes = { a: PropTypes.any };"),
    'import PropTypes from"prop-types";function A(){return /*#__PURE__*/React.createElement("a",null)}');
});

test('removePropTypes errors', async () => {
  const conflict = 'react-remove-prop-type: removeImport = true and mode != "remove" can not be used at the same time.';
  for (const mode of ['wrap', 'unsafe-wrap']) {
    const extensions = { reactUtils: { removePropTypes: { mode } } };
    assert.equal(failure(extensions, 'x;'), conflict);
    const c = new Compiler({ quarn: '{}', extensions });
    await assert.rejects(c.transform('a.js', 'x;'), (e) => e instanceof Error && e.message === conflict);
    c.release();
  }
  assert.throws(() => new Compiler({ quarn: '{}', extensions: { reactUtils: { removePropTypes: { ignoreFilenames: ['('] } } } }),
    { message: 'Cannot convert string to RegExpr:\nfailed to parse `(` as regex' });
});

describe('compiled components render as written', { skip }, () => {
  assert.deepEqual(missing, [], `peers missing: ${missing.join(', ')}`);
  const babel = require(path.join(modules, '@babel/core'));
  const React = require(path.join(modules, 'react'));
  const { renderToString } = require(path.join(modules, 'react-dom/server'));
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'quarn-react-utils-'));
  after(() => fs.rmSync(dir, { recursive: true, force: true }));
  fs.symlinkSync(modules, path.join(dir, 'node_modules'));
  const files = fs.readdirSync(fixtures).filter((f) => f.endsWith('.js')).sort();
  const sources = Object.fromEntries(files.map((f) => [f, fs.readFileSync(path.join(fixtures, f), 'utf8')]));
  const toCommonJs = (code, filename) => babel.transformSync(code, {
    filename, babelrc: false, configFile: false,
    plugins: [path.join(modules, '@babel/plugin-transform-modules-commonjs')],
  }).code;
  const byBabel = (code, filename, plugins = []) => babel.transformSync(code, {
    filename, babelrc: false, configFile: false,
    presets: [path.join(modules, '@babel/preset-react')], plugins,
  }).code;
  const write = (kind, compiled) => {
    for (const [f, code] of Object.entries(compiled)) {
      const out = path.join(dir, kind, f);
      fs.mkdirSync(path.dirname(out), { recursive: true });
      fs.writeFileSync(out, toCommonJs(code, out));
    }
    return (f) => require(path.join(dir, kind, f));
  };
  const render = (load) => renderToString(React.createElement(load('App.js').default, { user: 'Ann' }))
    + renderToString(React.createElement(load('NoImport.js').default, { n: 12 }));
  const modes = {
    remove: {},
    wrap: { mode: 'wrap', removeImport: false },
    'unsafe-wrap': { mode: 'unsafe-wrap', removeImport: false },
  };
  const compiled = {};
  for (const [mode, options] of Object.entries(modes)) {
    compiled[mode] = {};
    for (const f of files) {
      compiled[mode][f] = compile({ reactUtils: { autoImportReact: true, removePropTypes: options } }, sources[f], { name: f, minify: false });
    }
  }

  test('the same HTML in every mode as the sources give', () => {
    // The reference: Babel's own JSX lowering of the untouched sources, with
    // the React import the automatic import gives the one file without one.
    const reference = Object.fromEntries(files.map((f) => [f, byBabel(
      f === 'NoImport.js' ? `import React from 'react';\n${sources[f]}` : sources[f], f)]));
    const expected = render(write('reference', reference));
    assert.match(expected, /<p class="greeting">Hello, <!-- -->Ann<!-- -->!<\/p>/);
    assert.match(expected, /<b title="n=12">9\+<\/b>/);
    for (const mode of Object.keys(modes)) {
      const load = write(mode, compiled[mode]);
      assert.equal(render(load), expected, mode);
      // Wrapped prop types are there outside production; removed ones are gone.
      const greeting = load('Greeting.js').Greeting;
      const counter = load('Counter.js').default;
      if (mode === 'remove') {
        assert.equal(greeting.propTypes, undefined);
        assert.equal(counter.propTypes, undefined);
        assert.deepEqual(greeting.defaultProps, { excited: false });
      } else {
        assert.equal(process.env.NODE_ENV === 'production', false);
        assert.deepEqual(Object.keys(greeting.propTypes), ['name', 'excited']);
        assert.deepEqual(Object.keys(counter.propTypes), ['start', 'label']);
      }
    }
  });

  test('the automatic import gives a module with JSX and no import its React', () => {
    assert.match(compiled.remove['NoImport.js'], /\nimport React from "react";\nexport default function Badge/);
    const plain = compile({}, sources['NoImport.js'], { name: 'NoImport.js' });
    assert.doesNotMatch(plain, /import React/);
  });

  test('prop-types imports that become unused are gone', () => {
    for (const f of files) {
      assert.doesNotMatch(compiled.remove[f], /prop-types/, f);
      assert.doesNotMatch(compiled.remove[f], /propTypes/, f);
    }
    assert.match(compiled.wrap['List.js'], /from 'prop-types'/);
  });

  test('the removed declarations agree with babel-plugin-transform-react-remove-prop-types', () => {
    const plugin = path.join(modules, 'babel-plugin-transform-react-remove-prop-types');
    for (const f of files) {
      const ours = compile({ reactUtils: { removePropTypes: {} } }, sources[f], { name: f });
      // Babel's output printed by quarn, so that both read alike.
      const theirs = compile({}, byBabel(sources[f], f, [[plugin, { mode: 'remove', removeImport: true }]]), { name: f });
      assert.equal(ours, theirs, f);
    }
  });
});
