// Classes, super, new.target and object super compiled through the add-on
// with jsc.target es5 must behave as the input does natively: each program
// prints a log that both runs must agree on. Then real class-heavy code:
// three.js math and the react-dom server renderer.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import test from 'node:test';
import vm from 'node:vm';

import {
  compiler as compilerFor,
  require,
  root,
  runLogged as run,
} from '../../../quarn_ecma_transforms_testing/node/run.mjs';

function compiler(jsc = {}, extra = {}) {
  return compilerFor({ jsc: { target: 'es5', ...jsc }, isModule: false, ...extra });
}

const programs = {
  'methods, accessors and statics': `
    class A { constructor(x) { this.x = x; } get y() { return this.x + 1; } set y(v) { this.x = v; }
              m() { return this.y; } static s() { return 's' + this.name; } ['c' + 1]() { return 'computed'; } }
    const a = new A(1); a.y = 5; log(a.m(), A.s(), a.c1(), Object.keys(A.prototype).length, typeof A);
    log(Object.getOwnPropertyDescriptor(A.prototype, 'm').enumerable);`,
  'derived constructors and super calls': `
    class B { constructor(v) { this.v = v; } who() { return 'B' + this.v; } static k() { return 'kB'; } }
    class C extends B { constructor() { super(7); this.w = this.v * 2; }
                        who() { return 'C/' + super.who(); } static k() { return 'kC/' + super.k(); } }
    class D extends C {}
    const d = new D(); log(d.who(), d.w, D.k(), d instanceof B, Object.getPrototypeOf(D) === C);`,
  'class call without new and this before super': `
    class A {} try { A(); } catch (e) { log('call', e.constructor.name); }
    class B extends A { constructor() { this.x = 1; super(); } }
    try { new B(); } catch (e) { log('tdz', e.constructor.name); }`,
  'return override and conditional super': `
    class A { constructor() { this.a = 1; } }
    class B extends A { constructor() { super(); return { o: 1 }; } }
    class C extends A { constructor(f) { if (f) super(); else return { none: true }; } }
    log(JSON.stringify(new B()), JSON.stringify(new C(true)), JSON.stringify(new C(false)));`,
  'super properties: set, update, computed, arrows': `
    class A { get g() { return this.base || 10; } m(a, b) { return a + b; } }
    A.prototype.p = 1;
    class B extends A { t() { super.q = 5; super.p += 2; const k = 'p'; super[k]++; return [this.q, this.p, super.g,
                             (() => super.m(1, 2))(), super.m.apply(this, [3, 4])]; }
                        u() { return super.m(...arguments); } }
    const b = new B(); log(b.t().join(), b.u(5, 6), A.prototype.p);`,
  'extending natives': `
    class E extends Error { constructor(m) { super(m); this.name = 'E'; } }
    class L extends Array { sum() { return this.reduce((a, b) => a + b, 0); } }
    const e = new E('boom'); const l = new L(); l.push(1, 2, 3);
    log(e instanceof E, e instanceof Error, e.message, l.sum(), l.length, Array.isArray(l));`,
  'class expressions, names and inner bindings': `
    var A = class {}; const o = { K: class {} }; let N = class Named { static me() { return Named; } };
    class Self { static get() { return Self; } } const S = Self;
    log(A.name, o.K.name, N.name, N.me() === N, S.get() === S);`,
  'new.target': `
    function F() { return new.target === F; }
    class P { constructor() { this.t = new.target; } }
    class Q extends P {}
    const arrow = function () { return (() => new.target)(); };
    log(new F(), F(), new Q().t === Q, new P().t === P, typeof arrow(), new arrow() === undefined);`,
  'object super': `
    const base = { hi() { return 'base hi ' + this.n; }, v: 1 };
    const o = { __proto__: base, n: 2, hi() { return 'o/' + super.hi(); }, bump() { super.v += 10; return this.v; },
                get up() { return super.v; } };
    log(o.hi(), o.bump(), base.v, o.up);`,
  'generators, async and accessors in classes': `
    class G { *it() { yield 1; yield 2; } static *s() { yield 3; } }
    log([...new G().it()].join(), [...G.s()].join());`,
  'computed keys from distinct bindings stay apart': `
    let k1 = 'x', k2 = 'y'; class C { [k1]() { return 1; } [k2]() { return 2; } }
    let k = 'p'; let D; { let j = k; { let k = 'q'; D = class { [j]() { return 3; } [k]() { return 4; } }; } }
    class E { get [k1]() { return 5; } set [k1](v) { this.v = v; } static [k2]() { return 6; } }
    const e = new E(); e.x = 7;
    log(new C().x(), new C().y(), new D().p(), new D().q(), e.x, e.v, E.y(), Object.getOwnPropertyNames(C.prototype).join());`,
};

test('lowered programs behave as the originals', () => {
  const c = compiler();
  for (const [name, src] of Object.entries(programs)) {
    const expected = run(src);
    const out = c.transformSync('p.js', src).code;
    assert.ok(!/\bclass\b/.test(out.replace(/"[^"]*"|'[^']*'/g, '')), `${name}: a class is left\n${out}`);
    assert.equal(run(out), expected, `${name}\n${out}`);
  }
});

// Decorated members get their keys hoisted into temporaries that print alike.
test('hoisted computed keys of decorated methods keep both methods and no pure annotation', () => {
  const src = `var calls = []; function k(s) { calls.push(s); return s; }
    function d1(m) { calls.push('d1'); return m; } function d2(m) { calls.push('d2'); return m; }
    class F { @d1 [k('a')]() { return 1; } @d2 ['b']() { return 2; } }
    log(new F().a(), new F().b(), calls.join());`;
  const out = compiler({
    parser: { syntax: 'ecmascript', decorators: true },
    transform: { decoratorVersion: '2022-03' },
  }).transformSync('p.js', src).code;
  assert.equal(run(out), '1 2 a,d1,d2', out);
  assert.doesNotMatch(out, /__PURE__\*\/\s*k\(/, out);
});

test('the assumptions reach the class lowering', () => {
  const src = `class A { m() {} } class B extends A { constructor() { super(); } m() { return super.m(); } }`;
  const loose = compiler({
    assumptions: { noClassCalls: true, setClassMethods: true, superIsCallableConstructor: true,
                   constantSuper: true },
  }).transformSync('a.js', src).code;
  assert.match(loose, /_proto\.m = function m/);
  assert.match(loose, /A\.call\(this\) \|\| this/);
  assert.match(loose, /A\.prototype\.m\.call\(this\)/);
  assert.doesNotMatch(loose, /_class_call_check\(this/);
  assert.equal(run(loose + '; log(new B().m() === undefined)'), 'true');
});

test('targets: es2015 and later keep classes, es3 and es5 lower them', () => {
  const src = 'class A { m() { return new.target; } }';
  for (const target of ['es2015', 'es2016', 'es2020', 'es2022', 'esnext'])
    assert.match(compiler({ target }).transformSync('a.js', src).code, /class A/, target);
  for (const target of ['es3', 'es5'])
    assert.doesNotMatch(compiler({ target }).transformSync('a.js', src).code, /class A/, target);
  // No jsc.target: es5.
  const dflt = compilerFor({ isModule: false });
  assert.doesNotMatch(dflt.transformSync('a.js', src).code, /class A/);
});

test('a class declaration call carries a pure annotation; modules export the lowered class as var', () => {
  const c = compiler({}, { isModule: true });
  const out = c.transformSync('m.js', 'export default class { m() {} }\nexport class B extends A {}').code;
  assert.match(out, /var _default = \/\*#__PURE__\*\/ function\(\)/);
  assert.match(out, /export \{\s*_default as default\s*\}/);
  assert.match(out, /export var B = \/\*#__PURE__\*\/ function\(A\)/);
});

test('TypeScript classes: parameter properties and types go before the lowering', () => {
  const c = compilerFor({ jsc: { target: 'es5', parser: { syntax: 'typescript' } }, isModule: false });
  const src = `class P<T> implements I { constructor(private a: T, public b = 2) {} get(): T { return this.a; } }
               class Q extends P<number> { constructor() { super(4); } sum(): number { return this.get() + this.b; } }
               log(new Q().sum());`;
  assert.equal(run(c.transformSync('a.ts', src).code), '6');
});

// ---- real code

function missing(what) {
  if (process.env.CI) assert.fail(`${what} is missing`);
  return true;
}

test('three.js math modules compiled to es5 compute what the originals compute', async (t) => {
  const srcDir = path.join(root, 'node_modules', 'three', 'src');
  if (!fs.existsSync(srcDir)) return missing('node_modules/three') && t.skip('no three');
  const out = fs.mkdtempSync(path.join(os.tmpdir(), 'quarn-three-'));
  const c = compiler({}, { isModule: true });
  // The math folder compiled; what it imports from elsewhere copied.
  fs.cpSync(srcDir, path.join(out, 'src'), { recursive: true });
  fs.writeFileSync(path.join(out, 'package.json'), '{"type":"module"}');
  let classes = 0;
  for (const name of fs.readdirSync(path.join(srcDir, 'math'))) {
    if (!name.endsWith('.js')) continue;
    const file = path.join(srcDir, 'math', name);
    const code = fs.readFileSync(file, 'utf8');
    classes += (code.match(/^class /gm) || []).length;
    const compiled = c.transformSync(file, code).code;
    assert.doesNotMatch(compiled, /^class /m, name);
    fs.writeFileSync(path.join(out, 'src', 'math', name), compiled);
  }
  assert.ok(classes >= 15, `only ${classes} classes`);
  const probe = async (dir) => {
    const m = async (n) => import(path.join(dir, 'math', `${n}.js`));
    const { Vector3 } = await m('Vector3');
    const { Matrix4 } = await m('Matrix4');
    const { Quaternion } = await m('Quaternion');
    const { Euler } = await m('Euler');
    const { Box3 } = await m('Box3');
    const { Color } = await m('Color');
    const { Sphere } = await m('Sphere');
    const { Ray } = await m('Ray');
    const { Plane } = await m('Plane');
    const q = new Quaternion().setFromEuler(new Euler(0.3, 0.5, 0.7));
    const mat = new Matrix4().compose(new Vector3(1, 2, 3), q, new Vector3(2, 2, 2));
    const v = new Vector3(1, -2, 0.5).applyMatrix4(mat).normalize();
    const box = new Box3().setFromPoints([new Vector3(0, 0, 0), new Vector3(1, 5, -2), v]);
    const s = box.getBoundingSphere(new Sphere());
    const ray = new Ray(new Vector3(), new Vector3(1, 1, 1).normalize());
    const hit = ray.intersectPlane(new Plane(new Vector3(0, 1, 0), -3), new Vector3());
    const col = new Color(0x336699).offsetHSL(0.1, 0.2, -0.1);
    return JSON.stringify([mat.toArray(), v.toArray(), box.min, box.max, s.radius, hit, col.getHexString(),
                           mat.clone().invert().determinant(), q.clone().invert().toArray()]);
  };
  assert.equal(await probe(path.join(out, 'src')), await probe(srcDir));
  fs.rmSync(out, { recursive: true, force: true });
});

test('the react-dom server renderer compiled to es5 renders what the original renders', async (t) => {
  const file = path.join(root, 'node_modules', 'react-dom', 'cjs', 'react-dom-server-legacy.node.development.js');
  if (!fs.existsSync(file)) return missing('node_modules/react-dom') && t.skip('no react-dom');
  const c = compiler();
  const compiled = c.transformSync(file, fs.readFileSync(file, 'utf8')).code;
  const out = fs.mkdtempSync(path.join(os.tmpdir(), 'quarn-rds-'));
  const target = path.join(out, 'server.js');
  fs.writeFileSync(target, compiled);
  const React = require('react');
  const load = (f) => {
    const mod = { exports: {} };
    const fn = new Function('module', 'exports', 'require', 'process', fs.readFileSync(f, 'utf8'));
    fn(mod, mod.exports, require, process);
    return mod.exports;
  };
  class Box extends React.Component {
    render() { return React.createElement('div', { className: 'b' }, this.props.children, ' ', this.props.n); }
  }
  const tree = React.createElement('section', null,
    React.createElement(Box, { n: 3 }, React.createElement('b', null, 'x<y')),
    React.createElement('ul', null, [1, 2, 3].map((i) => React.createElement('li', { key: i }, i))));
  const a = load(file).renderToString(tree);
  const b = load(target).renderToString(tree);
  assert.equal(b, a);
  fs.rmSync(out, { recursive: true, force: true });
});

// rxjs's TypeScript sources, compiled module by module with their classes
// (and the fields the class-properties member lowers first) taken to es5,
// against the package's own CommonJS build. Release build only: 200 modules.
test('rxjs compiled from TypeScript with its classes lowered behaves as its own build', {
  skip: process.env.QUARN_SANITIZED === '1' && 'release build only',
}, async (t) => {
  const src = path.join(root, 'node_modules', 'rxjs', 'src');
  if (!fs.existsSync(src)) return missing('node_modules/rxjs') && t.skip('no rxjs');
  const c = compilerFor({ jsc: { target: 'es5', parser: { syntax: 'typescript' } }, isModule: true });
  const ctx = vm.createContext({ console, setTimeout, clearTimeout, setInterval, clearInterval });
  const modules = new Map();
  let lowered = 0;
  const load = (file) => {
    let m = modules.get(file);
    if (m) return m;
    const code = c.transformSync(file, fs.readFileSync(file, 'utf8')).code;
    if (/\bclass\s+\w+/.test(fs.readFileSync(file, 'utf8'))) {
      assert.doesNotMatch(code, /^\s*(export )?class /m, file);
      lowered++;
    }
    m = new vm.SourceTextModule(code, { context: ctx, identifier: file });
    modules.set(file, m);
    return m;
  };
  const resolve = (spec, from) => {
    const base = path.resolve(path.dirname(from), spec);
    for (const f of [`${base}.ts`, path.join(base, 'index.ts')]) if (fs.existsSync(f)) return f;
    throw new Error(`cannot resolve ${spec} from ${from}`);
  };
  const probe = `
    import { of } from './internal/observable/of';
    import { from } from './internal/observable/from';
    import { merge } from './internal/observable/merge';
    import { concat } from './internal/observable/concat';
    import { zip } from './internal/observable/zip';
    import { throwError } from './internal/observable/throwError';
    import { EMPTY } from './internal/observable/empty';
    import { Subject } from './internal/Subject';
    import { BehaviorSubject } from './internal/BehaviorSubject';
    import { ReplaySubject } from './internal/ReplaySubject';
    import { map } from './internal/operators/map';
    import { filter } from './internal/operators/filter';
    import { scan } from './internal/operators/scan';
    import { take } from './internal/operators/take';
    import { catchError } from './internal/operators/catchError';
    import { toArray } from './internal/operators/toArray';
    import { mergeMap } from './internal/operators/mergeMap';
    import { reduce } from './internal/operators/reduce';
    import { distinctUntilChanged } from './internal/operators/distinctUntilChanged';
    const log = [];
    of(1, 2, 3, 4).pipe(map((x) => x * 2), filter((x) => x > 2), scan((a, b) => a + b, 0)).subscribe((v) => log.push(v));
    const s = new Subject(); s.pipe(distinctUntilChanged()).subscribe((v) => log.push('s' + v)); s.next(1); s.next(1); s.next(2); s.complete();
    const b = new BehaviorSubject(7); b.subscribe((v) => log.push('b' + v)); b.next(8); log.push(b.getValue());
    const r = new ReplaySubject(2); r.next(1); r.next(2); r.next(3); r.subscribe((v) => log.push('r' + v));
    concat(of('a'), of('b')).pipe(toArray()).subscribe((v) => log.push(v.join('')));
    zip(of(1, 2), of('x', 'y')).subscribe((v) => log.push(v.join(':')));
    throwError(() => new Error('e1')).pipe(catchError((e) => of(e.message, e instanceof Error))).subscribe((v) => log.push(v));
    from([1, 2, 3]).pipe(mergeMap((x) => of(x, x * 10)), reduce((a, b) => a + b, 0)).subscribe((v) => log.push(v));
    merge(of(1), EMPTY).pipe(take(1)).subscribe({ next: (v) => log.push('m' + v), complete: () => log.push('done') });
    globalThis.result = JSON.stringify(log);`;
  const probeFile = path.join(src, 'internal', '..', '__probe__.ts');
  const root_ = new vm.SourceTextModule(c.transformSync(probeFile, probe).code, { context: ctx, identifier: probeFile });
  await root_.link((spec, ref) => load(resolve(spec, ref.identifier)));
  await root_.evaluate();
  assert.ok(lowered >= 8, `only ${lowered} modules with classes`);

  // The same probe against rxjs's own CommonJS build.
  const rx = require('rxjs');
  const ops = require('rxjs/operators');
  const native = vm.createContext({ rx, ops });
  const cjsProbe = probe
    .replace(/import \{([^}]*)\} from '\.\/internal\/operators\/[^']*';/g, 'const {$1} = ops;')
    .replace(/import \{([^}]*)\} from '[^']*';/g, 'const {$1} = rx;');
  vm.runInContext(cjsProbe, native);
  assert.equal(vm.runInContext('result', ctx), vm.runInContext('result', native));
});
