'use strict';
// Anonymous default exports compiled to CommonJS, AMD, UMD and SystemJS keep
// the name "default" that `export default` gives them natively, also where a
// static member reads it while the class is defined or defines its own.
const test = require('node:test');
const assert = require('node:assert/strict');
const vm = require('node:vm');
const { Compiler } = require('./load.js');

const compile = (target, type, code) => {
  const c = new Compiler({
    quarn: JSON.stringify({ quarnrc: false, jsc: { target }, module: { type } }),
    extensions: {},
  });
  try {
    return c.transformSync('m.js', code).code;
  } finally {
    c.release();
  }
};

// Runs one compiled module and returns its exports.
const load = {
  commonjs(code) {
    const module = { exports: {} };
    vm.runInNewContext(code, { module, exports: module.exports, require() {} });
    return module.exports;
  },
  amd(code) {
    const exports = {};
    vm.runInNewContext(code, {
      define(deps, factory) {
        factory(...deps.map((d) => (d === 'exports' ? exports : undefined)));
      },
    });
    return exports;
  },
  umd(code) {
    return load.commonjs(code);
  },
  systemjs(code) {
    const exports = {};
    let declared;
    vm.runInNewContext(code, { System: { register(deps, declare) { declared = declare; } } });
    const _export = (name, value) => {
      if (typeof name === 'object') Object.assign(exports, name);
      else exports[name] = value;
      return value;
    };
    declared(_export, { id: 'm.js' }).execute();
    return exports;
  },
};

const modules = [
  ['export default class {}', 'default', ['es5', 'es2015', 'es2020', 'esnext']],
  ['export default class extends Array { m() {} }', 'default', ['es5', 'es2020']],
  ['export default function* () {}', 'default', ['es2015', 'esnext']],
  ['export default function () {}', 'default', ['es2015', 'esnext']],
  ['export default async function () {}', 'default', ['es2017', 'esnext']],
  ['export default class Named {}', 'Named', ['es5', 'es2015', 'esnext']],
  // Lowered static fields read the name while the class is defined.
  ['export default class { static n = this.name; }', 'default', ['es5', 'es2015', 'es2020', 'esnext']],
  ['export default class { static name() {} }', 'function', ['es5', 'es2015', 'es2020', 'esnext']],
];

test('anonymous default exports are named "default"', () => {
  for (const [code, expected, targets] of modules) {
    for (const target of targets) {
      for (const type of Object.keys(load)) {
        const out = compile(target, type, code);
        const value = load[type](out).default;
        const name = typeof value.name === 'function' ? 'function' : value.name;
        assert.equal(name, expected, `${code} (${type}, ${target})\n${out}`);
        if ('n' in value) assert.equal(value.n, 'default', `${code} (${type}, ${target})`);
      }
    }
  }
});
