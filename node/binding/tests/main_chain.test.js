'use strict';
// The main chain through the add-on: what the parenthesis remover, the fixer,
// helper-free JSX and hygiene make of code that needs parentheses or names
// kept apart. Every output is run in Node.js or parsed by acorn (a peer).
const test = require('node:test');
const assert = require('node:assert/strict');
const path = require('node:path');
const vm = require('node:vm');
const { Compiler } = require('./load.js');
const acorn = require(path.join(__dirname, '..', '..', '..', 'node_modules', 'acorn'));

const compile = (options, file, code) => {
  const c = new Compiler({ quarn: JSON.stringify({ quarnrc: false, ...options }), extensions: {} });
  try {
    return c.transformSync(file, code).code;
  } finally {
    c.release();
  }
};
const parseModule = (code) => acorn.parse(code, { ecmaVersion: 'latest', sourceType: 'module' });
// Runs a script in a fresh context; the value of its last expression statement.
const run = (code, globals = {}) => vm.runInNewContext(code, { ...globals });
// Objects of another context, compared by value.
const plain = (v) => JSON.parse(JSON.stringify(v));

const ts = { jsc: { parser: { syntax: 'typescript' } } };

test('TypeScript assertions leave the parentheses the code needs', () => {
  const script = { ...ts, isModule: false };
  // [input, a check of what the output does]
  const cases = [
    ['const f = () => <any>{}; typeof f();', 'object'],
    ['<any>function () { return 7; }();', 7],
    ['<any>{ a: 1 }.a;', 1],
    ['(<any>(x => x + 1))(1);', 2],
    ['const o = <any>{ b: 2 } as any; o.b;', 2],
  ];
  for (const [code, value] of cases) {
    const out = compile(script, 'a.ts', code);
    assert.equal(run(out), value, `${code}\n${out}`);
  }
});

test('an asserted default export stays an expression', () => {
  const out = compile(ts, 'a.ts', 'export default <any>function foo() {}; const foo = 1;');
  const decl = parseModule(out).body.find((n) => n.type === 'ExportDefaultDeclaration');
  assert.equal(decl.declaration.type, 'FunctionExpression', out);
});

test('a sequence child of JSX stays one child', () => {
  const jsx = { parser: { syntax: 'ecmascript', jsx: true } };
  const code = 'const d = <div>{x, y}</div>; d;';
  const classic = compile({ isModule: false, jsc: jsx }, 'a.jsx', code);
  const React = { createElement: (type, props, ...children) => ({ type, props, children }) };
  assert.deepEqual(plain(run(classic, { React, x: 1, y: 2 })), { type: 'div', props: null, children: [2] }, classic);

  const automatic = compile({ isModule: false, jsc: { ...jsx, transform: { react: { runtime: 'automatic' } } } },
                            'a.jsx', code);
  const require = (id) => { assert.equal(id, 'react/jsx-runtime'); return { jsx: (type, props) => ({ type, props }) }; };
  assert.deepEqual(plain(run(automatic, { require, x: 1, y: 2 })), { type: 'div', props: { children: 2 } }, automatic);
});

test('with mangle asked for and no minifier, hygiene keeps a generated name apart', () => {
  const react = { parser: { syntax: 'ecmascript', jsx: true }, transform: { react: { runtime: 'automatic' } } };
  const code = 'const _jsx = 1; export const a = <div x={_jsx}/>;';
  for (const mangle of [true, false, { topLevel: false }]) {
    const out = compile({ jsc: { ...react, minify: { mangle } } }, 'a.jsx', code);
    parseModule(out); // throws on a name declared twice
    const script = compile({ isModule: false, jsc: { ...react, minify: { mangle } } }, 'a.jsx',
                           'const _jsx = 1; <div x={_jsx}/>;');
    const require = () => ({ jsx: (type, props) => props.x });
    assert.equal(run(script, { require }), 1, script);
  }
});
