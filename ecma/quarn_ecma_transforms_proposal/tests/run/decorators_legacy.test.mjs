// Legacy decorators with design-type metadata: TypeScript programs compiled
// through the add-on and by TypeScript's transpileModule
// (experimentalDecorators, emitDecoratorMetadata), both run in fresh contexts
// with reflect-metadata loaded: every program must print the same log.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import test from 'node:test';
import vm from 'node:vm';

import { agreeWithPeer, compiler, describeThrow, optional, optionalPath, require, runLogged } from '../../../quarn_ecma_transforms_testing/node/run.mjs';

const ts = optional('typescript');
const reflectPath = optionalPath('reflect-metadata');
const skip = !ts || !reflectPath ? 'typescript or reflect-metadata is not installed' : false;

function quarn(code, { metadata = true, target = 'es2022', extra = {} } = {}) {
  const c = compiler({
    jsc: {
      target,
      parser: { syntax: 'typescript', decorators: true },
      transform: { legacyDecorator: true, decoratorMetadata: metadata },
    },
    isModule: false,
    ...extra,
  });
  return c.transformSync('input.ts', code).code;
}

function typescript(code, { metadata = true } = {}) {
  return ts.transpileModule(code, {
    compilerOptions: {
      target: ts.ScriptTarget.ES2022,
      module: ts.ModuleKind.CommonJS,
      experimentalDecorators: true,
      emitDecoratorMetadata: metadata,
    },
  }).outputText;
}

// What the programs share: decorators that log what they receive.
const prelude = `
  function nameOf(v) {
    if (v === undefined) return 'undefined';
    if (typeof v === 'function') return v.name || '(anonymous fn)';
    if (Array.isArray(v)) return '[' + v.map(nameOf).join(', ') + ']';
    return typeof v;
  }
  function where(target) {
    return typeof target === 'function' ? 'static ' + target.name : 'proto ' + target.constructor.name;
  }
  function desc(d) {
    if (!d) return String(d);
    return ['value', 'get', 'set', 'writable', 'enumerable', 'configurable']
      .filter((k) => k in d)
      .map((k) => k + '=' + (typeof d[k] === 'function' ? 'fn' : d[k]))
      .join(' ');
  }
  function meta(target, key) {
    const out = [];
    for (const k of ['design:type', 'design:paramtypes', 'design:returntype']) {
      if (key === undefined && k === 'design:type') continue;
      const v = key === undefined ? Reflect.getOwnMetadata(k, target) : Reflect.getOwnMetadata(k, target, key);
      if (v !== undefined) out.push(k.slice(7) + '=' + nameOf(v));
    }
    return out.join(' ');
  }
  function cls(tag) {
    return (c) => { log('class ' + tag + ' ' + c.name + ' ' + meta(c)); };
  }
  function member(tag) {
    return (t, k, d) => { log('member ' + tag + ' ' + where(t) + ' ' + String(k) + ' {' + desc(d) + '} ' + meta(t, k)); };
  }
  function param(tag) {
    return (t, k, i) => { log('param ' + tag + ' ' + where(t) + ' ' + String(k) + ' #' + i); };
  }
`;

function run(code) {
  return runLogged(code, {
    setup: [fs.readFileSync(reflectPath, 'utf8'), prelude],
    threw: (e) => describeThrow(e, { message: true }),
  });
}

const programs = {
  'class, method, accessor, field and parameter decorators, in TypeScript order': `
    class Dep {}
    @cls('outer') @cls('inner')
    class A {
      @member('field') name: string = 'n';
      constructor(@param('c0') public dep: Dep, @param('c1') label: string) {}
      @member('m1') @member('m2')
      greet(@param('p0') who: string, @param('p1') times?: number): boolean { return true; }
      @member('get') get size(): number { return 1; }
      @member('set') set other(v: number) {}
      @member('async') async load(): Promise<number> { return 1; }
      plain() {}
      // TypeScript applies static members after instance ones: they come last here.
      @member('static field') static count: number;
      @member('static m') static make(a: Dep): Dep { return a; }
    }
    log(new A(new Dep(), 'x').name, A.count);
  `,
  'a class decorator that replaces the class; members see the original': `
    function replace(c) { return class extends c { extra = 1; }; }
    @replace @cls('seen')
    class B {
      @member('m') m(x: number) { return x; }
    }
    log(new B().extra, B.name === 'B' ? 'same name' : 'renamed');
  `,
  'method decorators that return descriptors': `
    function twice(t, k, d) { const f = d.value; return { ...d, value(...a) { return f.apply(this, a) * 2; } }; }
    function frozen(t, k, d) { d.writable = false; return d; }
    class C {
      @twice @twice n(): number { return 3; }
      @frozen f() {}
    }
    const c = new C();
    log(c.n(), Object.getOwnPropertyDescriptor(C.prototype, 'f').writable);
  `,
  'computed keys evaluate once, before the class': `
    let i = 0;
    function key() { log('key', ++i); return 'k' + i; }
    const sym = Symbol('s');
    class D {
      @member('c1') [key()]() {}
      @member('c2') ['lit']() {}
      @member('sym') [sym]() {}
      @member('num') 42() {}
    }
    log(Object.getOwnPropertyNames(D.prototype).join(','));
  `,
  'design types of annotations': `
    enum Num { A, B }
    enum Str { A = 'a', B = 'b' }
    enum Mix { A = 'a', B = 1 }
    interface I { x: number }
    type Alias = string;
    namespace NS { export class Inner {} }
    class Other {}
    class E {
      @member('s') s: string;
      @member('n') n: number;
      @member('b') b: boolean;
      @member('sym') sym: symbol;
      @member('o') o: object;
      @member('any') any: any;
      @member('arr') arr: string[];
      @member('tuple') tuple: [number, string];
      @member('fn') fn: () => void;
      @member('union') union: 'a' | 'b';
      @member('union2') union2: string | number;
      @member('never') nv: number | never;
      @member('lit') lit: 42;
      @member('bool lit') bl: true;
      @member('iface') iface: I;
      @member('class') other: Other;
      @member('qualified') q: NS.Inner;
      @member('date') date: Date;
      @member('promise') p: Promise<number>;
      @member('enum num') en: Num;
      @member('enum str') es: Str;
      @member('enum mix') em: Mix;
      @member('keyof') ko: keyof I;
      @member('void') v: void;
      @member('method') m(c: I, d: number = 1): Str { return Str.A; }
      @member('gen') *g() {}
      @member('no ret') r(x: any) {}
      @member('ret class') rc(): Other { return null; }
    }
  `,
  'class metadata from the constructor, parameter properties included': `
    class Svc {}
    @cls('ctor')
    class F {
      constructor(private readonly svc: Svc, public n: number = 1, @param('p') s?: string) {}
    }
    @cls('no ctor')
    class G {}
    log(new F(new Svc()).n);
  `,
  'a decorated class nested in a method': `
    class Outer {
      make() {
        @cls('nested')
        class Nested {
          @member('n') n(x: string): number { return 1; }
        }
        return Nested;
      }
    }
    new Outer().make();
  `,
  'a decorated class inside a decorated class: its metadata is applied once': `
    function count(t, k) {
      const keys = Reflect.getOwnMetadataKeys(t, k);
      log('keys of ' + String(k) + ': ' + keys.join(','));
    }
    @cls('outer')
    class P {
      constructor(x: number) {
        @cls('inner')
        class Q {
          @count m(a: string): number { return 1; }
          @count f: string;
        }
      }
    }
    new P(1);
  `,
  'a this parameter is not one of the parameter types': `
    class T {
      @member('instance') i(this: T, a: number, @param('b') b: string): void {}
      @member('only this') o(@param('this') this: T) {}
      @member('static') static m(this: void, @param('a') a: string) {}
    }
  `,
  'instance members, then static ones; getters and setters': `
    class R {
      @member('i1') a() {}
      @member('i2') c: number = 1;
      @member('getter') get e(): string { return ''; }
      @member('setter') set f(v: boolean) {}
      @member('s1') static b() {}
      @member('s2') static d: string = 'd';
    }
  `,
};

test('legacy decorators: quarn and TypeScript print the same logs', { skip }, () => {
  // The decorated classes go on to the class lowering below es2015.
  agreeWithPeer(programs, { peer: typescript, ours: quarn, run, targets: ['es2022', 'es5'] });
});

// Auto-accessors, which no engine parses: the decorators apply to the
// storage's getter and setter as to an accessor pair, at every target (no
// design types: TypeScript gives them a field's); each output parses at its
// target.
const accessorPrograms = {
  'decorated auto-accessors beside #p and static {}': `
    let n = 0;
    function key() { log('key', ++n); return 'k' + n; }
    class A {
      @member('x') accessor x: number = 1;
      @member('computed') accessor [key()]: boolean = true;
      @member('string') accessor 'q-r' = 2;
      accessor plain = 3;
      #p = 4;
      read() { return [this.x, this.plain, this.#p, this.k1, this['q-r']].join(); }
      @member('static') static accessor s: string = 's';
      static { log('static block', A.s); }
    }
    const a = new A(); a.x = 5; A.s = 't';
    log(a.read(), A.s, Object.getOwnPropertyNames(A.prototype).join());
  `,
  'a decorator that wraps the pair; an abstract one': `
    function double(t, k, d) { const get = d.get; return { ...d, get() { return get.call(this) * 2; } }; }
    abstract class Base { @member('abstract') abstract accessor z: number; }
    class B extends Base { @double accessor n = 4; z = 0; }
    const b = new B(); b.n = 5; log(b.n);
  `,
};
const accessorEditions = { es5: 5, es2015: 6, es2021: 2021, esnext: 'latest' };

test('decorated auto-accessors: quarn and TypeScript print the same logs', { skip }, () => {
  const acorn = require('acorn');
  for (const [name, code] of Object.entries(accessorPrograms)) {
    const expected = run(typescript(code, { metadata: false }));
    assert.doesNotMatch(expected, /threw/, `${name}: ${expected}`);
    for (const [target, ecmaVersion] of Object.entries(accessorEditions)) {
      const out = quarn(code, { target, metadata: false });
      assert.doesNotThrow(() => acorn.parse(out, { ecmaVersion, sourceType: 'script' }), `${name} (${target})\n${out}`);
      assert.equal(run(out), expected, `${name} (${target})\n${out}`);
    }
  }
});

// TypeScript leaves decorators on class expressions alone; quarn applies them
// through a sequence that yields the decorated class.
test('decorated class expressions run their decorators', { skip }, () => {
  const code = `
    const H = @cls('expr') class {
      @member('m') m() {}
    };
    const K = @cls('named expr') class Named {
      @member('m') m(x: string): Named { return this; }
      static self() { return Named; }
    };
    log(K.name, K.self() === K);
    function wrap(c) { return class Wrapped extends c {}; }
    const W = @wrap class Base {};
    log(W.name, Object.getPrototypeOf(W).name);
  `;
  assert.equal(
    run(quarn(code)),
    [
      'member m proto _class m {value=fn writable=true enumerable=false configurable=true} type=Function paramtypes=[]',
      'class expr _class ',
      'member m proto Named m {value=fn writable=true enumerable=false configurable=true} type=Function paramtypes=[String] returntype=Object',
      'class named expr Named ',
      'Named true',
      'Wrapped Base',
    ].join('\n'),
  );
});

// Types imported from other modules: the metadata keeps their imports alive
// (TypeScript keeps them too); type-only imports describe as Object.
test('metadata of imported types in CommonJS output', { skip }, () => {
  const code = `
    import { Dep } from './dep';
    import type { T } from './t';
    import { Only } from './only';
    import * as ns from './ns';
    @cls('imports')
    export class A {
      constructor(d: Dep, t: T, o: Only[]) {}
      @member('x') x: Only;
      @member('q') q: ns.Inner;
    }
  `;
  const modules = {
    './dep': { Dep: class Dep {} },
    './only': { Only: class Only {} },
    './ns': { Inner: class Inner {} },
  };
  const cjs = (out) => {
    const lines = [];
    const ctx = vm.createContext({ log: (...a) => lines.push(a.map(String).join(' ')) });
    vm.runInContext(fs.readFileSync(reflectPath, 'utf8'), ctx);
    vm.runInContext(prelude, ctx);
    const fn = vm.runInContext(`(function (require, exports, module) {${out}\n})`, ctx);
    const module = { exports: {} };
    fn((id) => {
      if (!(id in modules)) throw new Error('no module ' + id);
      return modules[id];
    }, module.exports, module);
    return lines.join('\n');
  };
  const out = compiler({
    jsc: {
      target: 'es2022',
      parser: { syntax: 'typescript', decorators: true },
      transform: { legacyDecorator: true, decoratorMetadata: true },
    },
    module: { type: 'commonjs' },
  }).transformSync('input.ts', code).code;
  const expected = cjs(typescript(code));
  assert.equal(cjs(out), expected, out);
  assert.match(expected, /paramtypes=\[Dep, Object, Array\]/);
});

test('legacy decorators without metadata', { skip }, () => {
  for (const [name, code] of Object.entries(programs)) {
    assert.equal(run(quarn(code, { metadata: false })), run(typescript(code, { metadata: false })), name);
  }
});

test('decorator options through the add-on', () => {
  const es = (transform) =>
    compiler({ jsc: { target: 'es2022', parser: { syntax: 'ecmascript', decorators: true, autoAccessors: true }, transform } });
  assert.throws(() => es({ decoratorMetadata: true }).transformSync('a.js', '@d class A {}'),
    /not implemented: emitting decorator metadata while using new proposal/);
  assert.throws(() => es({ decoratorVersion: '2023-11' }).transformSync('a.js', '@d class A {}'),
    /not yet implemented: 2023-11 decorator/);
  assert.match(es({ legacyDecorator: true }).transformSync('a.js', '@d class A {}').code, /_ts_decorate/);
  assert.equal(es({}).transformSync('a.js', 'class A {}').code.trim(), 'class A {\n}');
  // 2022-03 wins over legacyDecorator.
  assert.match(es({ decoratorVersion: '2022-03', legacyDecorator: true }).transformSync('a.js', '@d class A {}').code,
    /_apply_decs_2203_r/);
  const tsc = (transform) =>
    compiler({ jsc: { parser: { syntax: 'typescript', decorators: true }, transform } });
  // A private auto-accessor has no legacy rule: its decorators would stay
  // as written, which no engine runs.
  for (const [c, file] of [[es({ legacyDecorator: true }), 'a.js'], [tsc({}), 'a.ts']])
    assert.throws(() => c.transformSync(file, 'class A { @d accessor #x = 1; }'),
      /cannot lower the decorated auto-accessor `#x`/);
  // TypeScript input always takes the legacy form, metadata included.
  assert.match(tsc({ legacyDecorator: false }).transformSync('a.ts', '@d class A {}').code, /_ts_decorate/);
  assert.match(tsc({ decoratorMetadata: true }).transformSync('a.ts', '@d class A { @p x: string; }').code,
    /_ts_metadata\("design:type", String\)/);
});
