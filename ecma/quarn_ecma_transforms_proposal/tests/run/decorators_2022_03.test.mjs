// 2022-03 decorators: programs compiled through the add-on and by Babel's
// decorators plugin (version "2022-03"), both run in fresh contexts: every
// program must print the same log (decorator call order, context fields,
// initialisers, accessors, replaced classes).
import assert from 'node:assert/strict';
import test from 'node:test';

import { agreeWithPeer, compiler, describeThrow, optional, require, runLogged, runModuleLogged } from '../../../quarn_ecma_transforms_testing/node/run.mjs';

const babel = optional('@babel/core', '@babel/plugin-proposal-decorators');
const skip = babel ? false : '@babel/core or its decorators plugin is not installed';

function quarn(code, { isModule = false, target = 'es2022' } = {}) {
  const c = compiler({
    jsc: {
      target,
      parser: { syntax: 'ecmascript', decorators: true, autoAccessors: true },
      transform: { decoratorVersion: '2022-03' },
    },
    isModule,
  });
  return c.transformSync(isModule ? 'input.mjs' : 'input.js', code).code;
}

function peer(code, version = '2022-03') {
  return babel.transformSync(code, {
    configFile: false,
    babelrc: false,
    sourceType: 'script',
    plugins: [[require.resolve('@babel/plugin-proposal-decorators'), { version }]],
  }).code;
}

const prelude = `
  function ctx(c) {
    const parts = [c.kind, typeof c.name === 'symbol' ? String(c.name) : c.name];
    if (c.static) parts.push('static');
    if (c.private) parts.push('private');
    if (c.access) parts.push('access:' + Object.keys(c.access).sort().join('/'));
    return parts.join(' ');
  }
  function logged(tag) {
    return function (value, c) {
      log('dec ' + tag + ' ' + ctx(c) + ' ' + typeof value);
      if (c.addInitializer) c.addInitializer(function () { log('init ' + tag + ' ' + (typeof this)); });
    };
  }
`;

function run(code) {
  return runLogged(code, { setup: [prelude], threw: (e) => describeThrow(e, { message: true }) });
}

const programs = {
  'every element kind, static and instance, with addInitializer': `
    @logged('class')
    class A {
      @logged('field') x = 1;
      @logged('static field') static y = 2;
      @logged('method') m() { return 'm'; }
      @logged('static method') static s() { return 's'; }
      @logged('getter') get g() { return 'g'; }
      @logged('setter') set g(v) { log('set g', v); }
      @logged('accessor') accessor acc = 3;
      @logged('static accessor') static accessor sacc = 4;
      constructor() { log('constructor'); }
    }
    const a = new A();
    log(a.x, A.y, a.m(), A.s(), a.g, a.acc, A.sacc);
    a.g = 5; a.acc = 6; A.sacc = 7;
    log(a.acc, A.sacc);
  `,
  'private elements and their access objects': `
    function getter(value, c) {
      log('dec', ctx(c));
      return function () { log('through', c.name); return value.call(this); };
    }
    const access = {};
    function viaAccess(value, c) {
      log('dec', ctx(c));
      access[c.name] = c.access;
      if (c.kind === 'field') return function (v) { log('field init', typeof this, v); return v + '!'; };
    }
    class B {
      @viaAccess #f = 'private field';
      @getter #m() { return 'private method'; }
      @getter get #g() { return 'private getter'; }
      @viaAccess accessor #a = 'private accessor';
      @getter static #sm() { return 'static private method'; }
      run() { return [this.#f, this.#m(), this.#g, this.#a].join(', '); }
      static srun() { return B.#sm(); }
    }
    const b = new B();
    log(b.run());
    log(B.srun());
    // 2022-03 access objects take the instance as their receiver.
    log(access['#f'].get.call(b), access['#a'].get.call(b));
    access['#a'].set.call(b, 'set through access');
    access['#f'].set.call(b, 'field set');
    log(b.run());
  `,
  'anonymous class expressions take the name they are bound to': `
    const anon = @logged('anon') class {};
    let later; later = @logged('assigned') class { static s = 1; };
    log(anon.name, typeof later);`,
  'field initialisers replaced by decorators, in order': `
    function double(value, c) { log('dec', c.name); return (v) => { log('init', c.name, v); return v * 2; }; }
    function plus(n) { return (value, c) => (v) => v + n; }
    class C {
      @double a = 1;
      @double @plus(10) b = 2;
      @plus(1) static s = 5;
      @double c;
    }
    const c = new C();
    log(c.a, c.b, C.s, c.c);
  `,
  'a class decorator that replaces the class, with static members': `
    function wrap(value, c) {
      log('dec', ctx(c), value.name);
      c.addInitializer(function () { log('class init', this === Wrapped ? 'wrapped' : 'original'); });
      class Wrapped extends value { wrapped = true; }
      return Wrapped;
    }
    @wrap
    class D {
      static count = 0;
      static make() { D.count++; return new D(); }
      #secret = 1;
      static #hidden = 'h';
      static reveal() { return D.#hidden; }
      read() { return this.#secret; }
    }
    const d = D.make();
    log(d.wrapped, D.count, d.read(), D.reveal(), d instanceof D);
  `,
  'accessor decorators with get, set and init': `
    function tracked(value, c) {
      return {
        get() { const v = value.get.call(this); log('get', c.name, v); return v; },
        set(v) { log('set', c.name, v); value.set.call(this, v); },
        init(v) { log('init', c.name, v); return v + 100; },
      };
    }
    class E {
      @tracked accessor x = 1;
      @tracked static accessor y = 2;
      @tracked accessor #z = 3;
      z() { return this.#z; }
    }
    const e = new E();
    log(e.x, E.y, e.z());
    e.x = 5;
    log(e.x);
  `,
  'decorator expressions and computed keys evaluate once, in order': `
    let n = 0;
    function dec(tag) { log('evaluate', tag); return (v, c) => { log('apply', tag, String(c.name)); }; }
    function key(k) { log('key', k); return k; }
    const decs = { m: dec('member') };
    @dec('class')
    class F {
      @dec('first') [key('a')]() {}
      @decs.m ['b']() {}
      @dec('third') [key('c')] = 1;
      'd'() {}
      42() {}
    }
    log(Object.getOwnPropertyNames(F.prototype).join(','), new F().c);
  `,
  'class expressions, superclasses and method replacement': `
    function logCalls(value, c) {
      return function (...args) { log('call', c.name, args.join(',')); return value.apply(this, args); };
    }
    class Base { base() { return 'base'; } }
    const G = @logged('expr') class GClass extends Base {
      @logCalls hello(a, b) { return super.base() + a + b; }
    };
    log(new G().hello(1, 2), G.name !== undefined);
    const H = @logged('named') class Named {
      static me() { return Named; }
    };
    log(H.me() === H);
  `,
  'method and accessor initialisers run before the fields, whatever the order of the members': `
    function value(tag) {
      return function (v, c) {
        if (c.addInitializer) c.addInitializer(function () { log('init ' + tag); });
        if (c.kind === 'field') return (x) => { log('field ' + tag); return x; };
      };
    }
    class K { @value('x') x = 1; @value('m') m() {} @value('a') accessor a = 1; @value('y') y = 2; }
    class L { @value('a') accessor a = 1; @value('x') x = 1; @value('m') m() {} }
    class M { x = log('plain field'); @value('m') m() {} @value('a') accessor a = 1; }
    new K(); new L(); new M();
  `,
  'undecorated auto-accessors': `
    class I {
      accessor a = 1;
      static accessor b = 2;
      accessor #c = 3;
      get c() { return this.#c; }
    }
    const i = new I();
    i.a += 10;
    log(i.a, I.b, i.c, Object.getOwnPropertyNames(I.prototype).join(','));
  `,
  'decorated members of a class nested in another class member': `
    class Outer {
      @logged('outer') m() {
        class Inner { @logged('inner') n() {} }
        return Inner;
      }
      x = class { @logged('expr member') k() {} };
    }
    const o = new Outer();
    o.m();
    log(typeof o.x);
  `,
};

test('2022-03 decorators: quarn and Babel print the same logs', { skip }, () => {
  // The output goes on through the private-member and static-block lowering below es2022 too.
  agreeWithPeer(programs, { peer, ours: quarn, run, targets: ['es2022', 'es2015'] });
});

test('2022-03 decorators in a module: exported and default-exported classes', { skip }, async () => {
  const code = `
    function tag(value, c) { c.addInitializer(function () { log('init', this.name); }); }
    export @tag class A { static who() { return A.name; } }
    export default @tag class {}
  `;
  const out = quarn(code, { isModule: true });
  const { lines, namespace } = await runModuleLogged(out);
  lines.push(Object.keys(namespace).sort().join(','));
  lines.push(namespace.A.who());
  assert.equal(lines.join('\n'), ['init A', 'init _default', 'A,default', 'A'].join('\n'), out);
});
