// 2018-09 decorators: programs compiled through the add-on and by Babel's
// decorators plugin (version "2018-09"), both run in fresh contexts: every
// program must print the same log (element descriptors, placements,
// finishers, replaced classes, initialised fields).
import assert from 'node:assert/strict';
import test from 'node:test';

import { agreeWithPeer, compiler, describeThrow, optional, require, runLogged, runModuleLogged } from '../../../quarn_ecma_transforms_testing/node/run.mjs';

const babel = optional(
  '@babel/core',
  '@babel/plugin-proposal-decorators',
  '@babel/plugin-transform-class-properties',
);
const skip = babel ? false : '@babel/core or its decorators plugin is not installed';

function quarn(code, { isModule = false, target = 'es2022' } = {}) {
  const c = compiler({
    jsc: { target, parser: { syntax: 'ecmascript', decorators: true } },
    isModule,
  });
  return c.transformSync(isModule ? 'input.mjs' : 'input.js', code).code;
}

function peer(code) {
  return babel.transformSync(code, {
    configFile: false,
    babelrc: false,
    sourceType: 'script',
    plugins: [
      [require.resolve('@babel/plugin-proposal-decorators'), { version: '2018-09', decoratorsBeforeExport: true }],
      require.resolve('@babel/plugin-transform-class-properties'),
    ],
  }).code;
}

const prelude = `
  function show(d) {
    const parts = [d.kind, typeof d.key === 'symbol' ? String(d.key) : d.key, d.placement];
    if (d.descriptor) parts.push(Object.keys(d.descriptor).sort().map((k) => k + ':' + typeof d.descriptor[k]).join('/'));
    if (d.initializer) parts.push('initializer');
    return parts.join(' ');
  }
  function logged(tag) {
    return (d) => { log('dec ' + tag + ' ' + show(d)); };
  }
`;

function run(code) {
  return runLogged(code, { setup: [prelude], threw: (e) => describeThrow(e, { message: true }) });
}

const programs = {
  'element descriptors of every member kind': `
    @((d) => { log('class', d.kind, d.elements.map((e) => e.kind + ' ' + String(e.key) + ' ' + e.placement).join(', ')); })
    class A {
      @logged('method') m() { return 'm'; }
      @logged('static') static s() { return 's'; }
      @logged('getter') get g() { return 'g'; }
      set g(v) { log('set', v); }
      @logged('setter') set h(v) { log('set h', v); }
      @logged('field') x = 1;
      @logged('static field') static y = 2;
      plain() {}
      42() { return 42; }
      ['computed']() { return 'c'; }
      z;
      constructor() { log('constructor'); }
    }
    const a = new A();
    log(a.m(), A.s(), a.g, a.x, A.y, a.z, a[42](), a.computed());
    a.g = 3;
  `,
  'decorators that change descriptors, add elements and finish': `
    function readonly(d) { d.descriptor.writable = false; return d; }
    function twice(d) {
      const f = d.descriptor.value;
      d.descriptor.value = function (...a) { return f.apply(this, a) * 2; };
      return d;
    }
    function addHello(d) {
      return {
        ...d,
        elements: [...d.elements, { kind: 'method', key: 'hello', placement: 'prototype',
          descriptor: { value() { return 'hello'; }, writable: true, configurable: true, enumerable: false } }],
        finisher(C) { log('finisher', C.name); },
      };
    }
    function init(d) { const i = d.initializer; d.initializer = function () { return i.call(this) + 100; }; return d; }
    @addHello
    class B {
      @readonly r() {}
      @twice n() { return 21; }
      @init v = 1;
    }
    const b = new B();
    log(b.hello(), b.n(), b.v, Object.getOwnPropertyDescriptor(B.prototype, 'r').writable);
  `,
  'subclasses, super calls and class expressions': `
    class Base { who() { return 'base'; } static kind() { return 'Base'; } }
    @logged('derived')
    class C extends Base {
      constructor(x) { super(); this.x = x; log('ctor', x); }
      @logged('who') who() { return 'derived of ' + super.who(); }
      @logged('kind') static kind() { return 'C of ' + super.kind(); }
    }
    const c = new C(5);
    log(c.who(), C.kind(), c.x, c instanceof Base);
    const D = @logged('expr') class { @logged('m') m() { return 'd'; } };
    log(new D().m());
  `,
};

test('2018-09 decorators: quarn and Babel print the same logs', { skip }, () => {
  // The output goes on through the class lowering below es2015 too.
  agreeWithPeer(programs, { peer, ours: quarn, run, targets: ['es2022', 'es5'] });
});

test('2018-09 decorators in a module: the default export', { skip }, async () => {
  const code = `
    function finish(d) { return { ...d, finisher(C) { log('finished', C.name); } }; }
    export default @finish class Named { static who() { return 'named'; } }
  `;
  const out = quarn(code, { isModule: true });
  const { lines, namespace } = await runModuleLogged(out);
  lines.push(namespace.default.who());
  assert.equal(lines.join('\n'), ['finished Named', 'named'].join('\n'), out);
});
