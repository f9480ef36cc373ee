'use strict';
// A Jest-style test file compiled to CommonJS with transform.hidden.jest
// runs under a tiny jest.mock stub: the registration is hoisted above the
// requires, so every module sees the mock. Without the option the real module
// is loaded first.
const test = require('node:test');
const assert = require('node:assert/strict');
const fs = require('node:fs');
const Module = require('node:module');
const path = require('node:path');
const { Compiler } = require('./load.js');

const dir = path.join(__dirname, 'jest_mock');
const file = path.join(dir, 'mocked_spec.mjs');

function compile(jest) {
  const c = new Compiler({
    quarn: JSON.stringify({
      quarnrc: false,
      module: { type: 'commonjs' },
      jsc: { target: 'es2019', transform: { hidden: { jest } } },
    }),
    extensions: {},
  });
  return c.transformSync(file, fs.readFileSync(file, 'utf8')).code;
}

// jest.mock(path, factory) for the requires of modules in `dir`; test and
// expect just enough to run the file.
function runUnderStub(code) {
  const mocks = new Map();
  const results = [];
  const originalLoad = Module._load;
  const jest = {
    mock(request, factory) {
      mocks.set(Module._resolveFilename(request, { id: file, filename: file, paths: [dir] }), factory());
      return jest;
    },
  };
  const expect = (actual) => ({
    toBe(expected) {
      if (actual !== expected) throw new Error(`expected ${expected}, got ${actual}`);
    },
  });
  const testFn = (name, body) => {
    try {
      body();
      results.push(`ok ${name}`);
    } catch (e) {
      results.push(`failed ${name}: ${e.message}`);
    }
  };
  Module._load = function (request, parent, isMain) {
    const resolved = Module._resolveFilename(request, parent, isMain);
    if (mocks.has(resolved)) return mocks.get(resolved);
    return originalLoad.apply(this, arguments);
  };
  for (const f of ['dep.js', 'uses_dep.js']) delete require.cache[path.join(dir, f)];
  try {
    const m = new Module(file, module);
    m.filename = file;
    m.paths = Module._nodeModulePaths(dir);
    const wrapped = `(function (jest, test, expect) {${code}\n})`;
    m._compile(`module.exports = ${wrapped};`, file);
    m.exports(jest, testFn, expect);
  } finally {
    Module._load = originalLoad;
  }
  return results;
}

test('the hoisted mock is the module the test imports', () => {
  const code = compile(true);
  assert.ok(code.indexOf('jest.mock(') < code.indexOf('require("./dep.js")'), code);
  assert.deepEqual(runUnderStub(code), ['ok the mocked module is the one imported']);
});

test('without the option the real module comes first', () => {
  const code = compile(false);
  assert.ok(code.indexOf('jest.mock(') > code.indexOf('require("./dep.js")'), code);
  assert.deepEqual(runUnderStub(code), [
    'failed the mocked module is the one imported: expected mocked, got real',
  ]);
});
