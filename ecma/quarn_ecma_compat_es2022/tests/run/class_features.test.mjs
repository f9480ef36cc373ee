// Class fields, private members, static blocks and brand checks compiled for
// es2021 (this lowering alone) and es5 (with the class lowering), run in a
// fresh context and compared with the same program run natively.

import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import test from 'node:test';
import vm from 'node:vm';
import { compiler, require, root } from '../../../quarn_ecma_transforms_testing/node/run.mjs';

const acorn = require('acorn');


function compile(src, target, { isModule = false, assumptions = {} } = {}) {
  const c = compiler({ jsc: { target, assumptions }, isModule });
  return c.transformSync('p.js', src).code;
}

function run(code, isModule = false) {
  const lines = [];
  const ctx = vm.createContext({ log: (...a) => lines.push(a.map(String).join(' ')) });
  try {
    if (isModule) {
      // The module's exports are read back through a global.
      vm.runInContext(code.replace(/export\s*\{\s*(\w+) as default\s*\};?/, 'globalThis.D = $1;'), ctx);
    } else {
      vm.runInContext(code, ctx, { timeout: 5000 });
    }
  } catch (e) {
    lines.push(`threw ${e && e.constructor ? e.constructor.name : typeof e}`);
  }
  return lines.join('\n');
}

const programs = {
  'public fields: define semantics, order, computed keys': `
    let i = 0; const k = () => 'k' + i++;
    class B { set x(v) { log('setter', v); } }
    class A extends B { x = 1; [k()] = i; y = this.x + 1; static s = this.name; static [k()] = 2; }
    const a = new A(); log(JSON.stringify(a), A.s, A.k1, Object.getOwnPropertyDescriptor(a, 'x').enumerable);`,
  'private fields: reads, writes, updates, calls, destructuring': `
    class C { #v = 1; #f = () => this.#v; static #s = 5;
      go(o) { this.#v++; this.#v += 10; [this.#v] = [this.#v * 2]; ({ a: this.#v } = { a: this.#v + 1 });
              for (this.#v of [7]); return [this.#v, this.#f(), C.#s++, C.#s]; }
      static peek(o) { try { return o.#v; } catch (e) { return e.constructor.name; } } }
    log(new C().go(), C.peek({}), C.peek(new C()));`,
  'logical assignment to private members short-circuits': `
    class L { #v = 0; #m() {} get #g() { return 1; } static #s = null; o = { k: 1 };
      run() { this.#v ||= 5; this.#v &&= this.#v + 1; this.#m ||= 1; this.#g ||= 2; L.#s ??= 'set';
              let t = 0; const self = () => (t++, this); self().#v ??= 9;
              return [this.#v, L.#s, t]; } }
    log(new L().run());`,
  'private methods and accessors': `
    class M { #n = 2; #double() { return this.#n * 2; } get #g() { return this.#n; } set #g(v) { this.#n = v; }
      static #sm() { return 'static'; } static get #sg() { return 'sg'; }
      run() { this.#g = 4; const f = this.#double; return [this.#double(), f.call(this), this.#g, M.#sm(), M.#sg]; }
      static bad(o) { try { return o.#double(); } catch (e) { return e.constructor.name; } } }
    log(new M().run(), M.bad({}));`,
  'static blocks, this and new.target in initialisers': `
    class S { static a = 1; static { this.b = this.a + 1; var local = 3; S.c = local; } static d = this.b + 1;
      nt = new.target; f = () => this; }
    const s = new S(); log(S.a, S.b, S.c, S.d, s.nt, s.f() === s, typeof local);`,
  'private-in brand checks': `
    class P { #x; #m() {} static #s; static is(o) { return [#x in o, #m in o, #s in o]; } }
    log(P.is(new P()), P.is({}), P.is(P));`,
  'class expressions make fresh storage on every evaluation': `
    const make = () => class { #v = 1; static has(o) { return #v in o; } get() { return this.#v; } };
    const A = make(), B = make();
    log(A.has(new A()), A.has(new B()), new A().get());`,
  // Static initialisers give `this` and `super` to what nested classes
  // evaluate where they stand, not to their members.
  'this and super of static initialisers around nested classes': `
    class P { static n = 'P'; static who() { return 'P.who'; } }
    class A extends P { static n = 'A';
      static x = class { static n = 'X'; static y = this.n; [this.n] = 1; static s = super.constructor.name; };
      static { this.z = class { static w = this.n; }; this.k = class extends (this.base = class {}, Object) {};
               this.v = class { [super.who()] = 2; }; } }
    log(A.x.y, new A.x().A, A.x.s, A.z.w, typeof A.base, new A.v()['P.who']);`,
  // The inner classes are lowered first; the outer names they read, in
  // their heritage and every kind of member, are still rewritten.
  'nested classes read the private names around them': `
    class O { #x = 1; static #s = 'S'; static f(o) {
      return class extends (o.#x, Object) { #y = o.#x + 1; [o.#x] = O.#s;
        g() { return [this.#y, o.#x, #x in o, class { h = o.#x + 2; }]; } static { this.s = O.#s + o.#x; } }; } }
    const C = O.f(new O()); const r = new C().g(); log(r.slice(0, 3), new r[3]().h, new C()[1], C.s);
    const deep = class { #a = 1; v = class { #b = 2; v = class { w = (o) => [o.#a]; }; }; };
    const d = new deep(); log(new new d.v().v().w(d));`,
  'super in static initialisers and private methods': `
    class B { static who() { return 'B'; } m() { return 'm'; } }
    class D extends B { static w = super.who(); #p() { return super.m(); } run() { return this.#p(); } }
    log(D.w, new D().run());`,
  'optional chains on private members short-circuit the whole chain': `
    class O { #x = 1; #m(a) { return this.#x + a; } get #g() { return 7; } static #s = 3; #o = { k: 4 };
      #f = null;
      static run(o) { return [o?.#x, o?.#m(1), o?.#g, o?.#x.toFixed(1), o?.#o.k, O?.#s, (o?.#x),
                              o?.#o?.k, o?.#f?.(), o?.#m?.(2)]; }
      static call(o) { return [o.#m?.(5), o.#f?.(), o.#o?.k]; }
      static del(o) { return delete o?.#o.k; }
      run() { return [this?.#x, this.#m?.(3), this?.#m(4)]; } }
    const o = new O(); log(O.run(o), O.run(null), O.run(undefined), O.call(o), new O().run(), O.del(o), O.del(null));
    try { O.run({}); } catch (e) { log(e.constructor.name); }`,
  'tagged templates on private members keep their receiver': `
    class T { #n = 2; #tag(s, v) { return s[0] + v * this.#n; } static #st(s) { return this === T; }
      run() { return [this.#tag\`x\${3}\`, T.#st\`\`]; } }
    log(new T().run());`,
  'class name read in a computed key is in its dead zone': `
    try { class A { [A.name] = 1; } } catch (e) { log('caught'); }`,
};

for (const target of ['es2021', 'es5']) {
  for (const [name, src] of Object.entries(programs)) {
    test(`${target}: ${name}`, () => {
      const expected = run(src);
      const out = compile(src, target);
      if (target === 'es2021') assert.doesNotMatch(out, /\.#\w|#\w+ in |static\s*\{/);
      assert.equal(run(out), expected);
    });
  }
  // Each assumption that shapes private members, on every program it does
  // not change the meaning of.
  for (const assumptions of [{ privateFieldsAsProperties: true }, { pureGetters: true }, { noDocumentAll: true }]) {
    const key = Object.keys(assumptions)[0];
    test(`${target}: ${key}`, () => {
      for (const [name, src] of Object.entries(programs)) {
        const out = compile(src, target, { assumptions });
        if (target === 'es2021') assert.doesNotMatch(out, /\.#\w|#\w+ in |static\s*\{/, name);
        assert.equal(run(out), run(src), `${name}\n${out}`);
      }
    });
  }
  test(`${target}: privateFieldsAsProperties keeps the members off enumeration`, () => {
    const src = `class K { #x = 1; #m() {} static #s = 2; x = 3;
      static keys(o) { return [Object.keys(o), JSON.stringify(o), Object.keys(K), #x in o, #m in o, #x in {}]; } }
      log(K.keys(new K()));`;
    const out = compile(src, target, { assumptions: { privateFieldsAsProperties: true } });
    assert.match(out, /_class_private_field_loose_key/);
    assert.doesNotMatch(out, /WeakMap|WeakSet/);
    assert.equal(run(out), run(src));
  });
  test(`${target}: setPublicClassFields assigns`, () => {
    const src = `class B { set x(v) { log('setter', v); } } class A extends B { x = 1; } new A();`;
    const out = compile(src, target, { assumptions: { setPublicClassFields: true } });
    assert.equal(run(out), 'setter 1');
  });
  // TypeScript's choice between defining and assigning fields reaches this
  // lowering: a base-class setter runs only when fields are assigned.
  test(`${target}: useDefineForClassFields`, () => {
    const src = `class B { set x(v: number) { log('setter', v); } }
      class A extends B { x: number = 1; constructor(public y: number) { super(); } }
      const a = new A(2); log(Object.keys(a).join());`;
    const ts = (define) =>
      compiler({
        jsc: { target, parser: { syntax: 'typescript' }, transform: { useDefineForClassFields: define } },
        isModule: false,
      }).transformSync('a.ts', src).code;
    // TypeScript itself, run natively, is the oracle of define semantics.
    const typescript = require('typescript');
    const native = typescript.transpileModule(src, {
      compilerOptions: { target: typescript.ScriptTarget.ES2022, useDefineForClassFields: true },
    }).outputText;
    assert.equal(run(ts(true)), run(native));
    // Assigned, the initialiser goes through the base-class setter.
    assert.match(run(ts(false)), /^setter 1$/m);
    assert.notEqual(run(ts(true)), run(ts(false)));
  });
  // An anonymous default-exported class gets its brand storage like a named one.
  test(`${target}: brand check of a default-exported class`, () => {
    const src = `export default class { #x; #m() {} static has(o) { return [#x in o, #m in o]; } }`;
    const out = compile(src, target, { isModule: true });
    const lines = [];
    const ctx = vm.createContext({ log: (...a) => lines.push(a.join(' ')) });
    vm.runInContext(out.replace(/export\s*\{\s*(\w+) as default\s*\};?/, 'globalThis.D = $1;'), ctx);
    vm.runInContext('log(D.has(new D()), D.has({}))', ctx);
    assert.equal(lines.join('\n'), 'true,true false,false');
  });
}

// No engine runs auto-accessors yet, whatever the target: each row's oracle
// is the same program with the storage, getter and setter written out.
// Every output parses at its target.
const accessorPrograms = {
  'literal keys, private and static': {
    body: (x, y, s) => `class A { ${x} m() { return 2; } static gy() { return A.#y; } ${y} ${s} }
      const a = new A(); a.x += 5; A.gy(); log(a.x, a.s, A.gy(), a.m(), Object.getOwnPropertyNames(A.prototype).join());
      class B extends A { get x() { return super.x * 10; } } log(new B().x);`,
    accessors: ['accessor x = 1;', 'static accessor #y = 2;', 'accessor "s" = 3;'],
    written: ['#x1 = 1; get x() { return this.#x1; } set x(v) { this.#x1 = v; }',
      'static #y1 = 2; static get #y() { return this.#y1; } static set #y(v) { this.#y1 = v; }',
      '#s1 = 3; get "s"() { return this.#s1; } set "s"(v) { this.#s1 = v; }'],
  },
  // Evaluated once, in class-definition order, and converted to a key once.
  'computed keys that are not literals': {
    body: (a, s, o) => `let t1, t2, t3; const order = [];
      const k = (n) => (order.push(n), n);
      const key = { toString() { order.push('conv'); return 'obj'; } };
      class A { [k('m1')]() { return 1; } ${a} ${s} ${o} [k('m2')]() {} }
      const a = new A(); a.a += 5; a.obj += 1; A.s = 7;
      log(order.join(), a.a, a.obj, A.s, Object.getOwnPropertyNames(A.prototype).join(), Object.keys(a).length);`,
    accessors: ["accessor [k('a')] = 1;", "static accessor [k('s')] = 2;", 'accessor [key] = 3;'],
    written: ["#a1 = 1; get [t1 = k('a')]() { return this.#a1; } set [t1](v) { this.#a1 = v; }",
      "static #s1 = 2; static get [t2 = k('s')]() { return this.#s1; } static set [t2](v) { this.#s1 = v; }",
      '#o1 = 3; get [t3 = String(key)]() { return this.#o1; } set [t3](v) { this.#o1 = v; }'],
  },
  // Private fields and static blocks beside them are lowered with them;
  // key temporaries are declared where every class expression reads them
  // (an arrow's value, a parameter default, a generator's yield).
  'beside #p and static {}, in expressions, parameters and generators': {
    body: (n, it, y, x) => `let t1, t2, t3;
      const make = (name) => class { ${n} #p = 2; static { log('static', typeof this.prototype.m); } m() { return this.#p; } };
      const A = make('ab'), B = make('cde');
      log(new A().ab, new B().cde, new A().m(), 'ab' in B.prototype);
      function f(C = class { ${it} }) { return new C()[Symbol.iterator]; }
      function* g() { return class { ${y} }; }
      const gen = g(); gen.next(); const G = gen.next('gk').value;
      class D { #__x_1 = 'mine'; ${x} mine() { return this.#__x_1; } }
      log(f(), new G().gk, new D().x, new D().mine());`,
    accessors: ['accessor [name] = name.length;', 'accessor [Symbol.iterator] = 4;', "accessor [yield 'y'] = 5;",
      'accessor x = 1;'],
    written: ['#n1 = name.length; get [t1 = name]() { return this.#n1; } set [t1](v) { this.#n1 = v; }',
      '#i1 = 4; get [t2 = Symbol.iterator]() { return this.#i1; } set [t2](v) { this.#i1 = v; }',
      "#g1 = 5; get [t3 = yield 'y']() { return this.#g1; } set [t3](v) { this.#g1 = v; }",
      '#x1 = 1; get x() { return this.#x1; } set x(v) { this.#x1 = v; }'],
  },
};
const accessorEditions = { es5: 5, es2015: 6, es2021: 2021, es2022: 2022, esnext: 'latest' };
for (const [target, ecmaVersion] of Object.entries(accessorEditions)) {
  test(`${target}: auto-accessors become a private field with a getter and a setter`, () => {
    for (const [name, { body, accessors, written }] of Object.entries(accessorPrograms)) {
      const expected = run(body(...written));
      assert.doesNotMatch(expected, /threw/, `${name}: ${expected}`);
      for (const syntax of ['typescript', 'ecmascript']) {
        const out = compiler({ jsc: { target, parser: { syntax, autoAccessors: true } }, isModule: false })
          .transformSync(syntax === 'typescript' ? 'a.ts' : 'a.js', body(...accessors)).code;
        const where = `${name} (${syntax})\n${out}`;
        assert.doesNotThrow(() => acorn.parse(out, { ecmaVersion, sourceType: 'script' }), where);
        assert.equal(run(out), expected, where);
      }
    }
  });
}

// test262's `accessor` followed by a line break: a field named accessor, then
// the next field, at every target.
test('test262: accessor and a line break make two fields', (t) => {
  const suite = path.join(root, '..', 'shared', 'test262');
  const files = ['statements', 'expressions'].map((kind) =>
    path.join(suite, 'test', 'language', kind, 'class', 'elements', 'field-definition-accessor-no-line-terminator.js'));
  if (!files.every((f) => fs.existsSync(f))) return t.skip('the shared half of test262 has none');
  const harness = ['assert.js', 'sta.js'].map((h) => fs.readFileSync(path.join(suite, 'harness', h), 'utf8'));
  for (const file of files) {
    const src = fs.readFileSync(file, 'utf8');
    for (const [target, ecmaVersion] of Object.entries(accessorEditions)) {
      for (const strict of [false, true]) {
        const code = (strict ? '"use strict";\n' : '') + src;
        const out = compiler({ jsc: { target, parser: { syntax: 'ecmascript', autoAccessors: true } }, isModule: false })
          .transformSync('t.js', code).code;
        assert.doesNotThrow(() => acorn.parse(out, { ecmaVersion, sourceType: 'script' }), out);
        const ctx = vm.createContext({ print: () => {} });
        for (const h of harness) vm.runInContext(h, ctx);
        assert.doesNotThrow(() => vm.runInContext(out, ctx), `${file} at ${target}${strict ? ', strict' : ''}`);
      }
    }
  }
});

// Real code: puppeteer-core's utilities (private fields, private methods,
// static class expressions holding private members, `?.` on them) compiled
// from its TypeScript sources for es2015, against the package's own CommonJS
// build, with the same probe.
test('puppeteer-core utilities with #private members compiled to es2015 behave as its own build', async (t) => {
  const pkg = path.join(root, 'node_modules', 'puppeteer-core');
  const src = path.join(pkg, 'src');
  if (!fs.existsSync(src)) {
    if (process.env.CI) assert.fail('node_modules/puppeteer-core is missing');
    return t.skip('no puppeteer-core');
  }
  const files = {
    Deferred: 'util/Deferred', Mutex: 'util/Mutex', disposable: 'util/disposable',
    TaskQueue: 'common/TaskQueue', TimeoutSettings: 'common/TimeoutSettings', Errors: 'common/Errors',
  };
  const probe = `async (M) => {
    const log = [];
    const { Deferred } = M.Deferred;
    const d = Deferred.create(); log.push(d.finished(), d.resolved()); d.resolve(5);
    log.push(d.finished(), d.resolved(), d.value(), await d.valueOrThrow());
    const r = Deferred.create(); r.reject(new Error('no'));
    try { await r.valueOrThrow(); } catch (e) { log.push('rejected ' + e.message); }
    const late = Deferred.create({ message: 'late', timeout: 5 });
    try { await late.valueOrThrow(); } catch (e) { log.push(e.name, e.message, e instanceof M.Errors.TimeoutError); }
    log.push(await Deferred.race([new Promise((res) => setTimeout(() => res('slow'), 30)), Promise.resolve('fast')]));
    const m = new M.Mutex.Mutex(); const order = [];
    const g1 = await m.acquire(() => order.push('released a'));
    const second = m.acquire().then((g) => { order.push('b'); g[M.disposable.disposeSymbol](); });
    order.push('a'); g1[M.disposable.disposeSymbol](); await second;
    const g3 = await m.acquire(); order.push('c'); g3[M.disposable.disposeSymbol]();
    log.push(order.join());
    const { DisposableStackPolyfill, AsyncDisposableStackPolyfill } = M.disposable;
    const s = new DisposableStackPolyfill(); const seen = [];
    s.defer(() => seen.push('defer')); s.use({ [M.disposable.disposeSymbol]: () => seen.push('use') });
    s.adopt(7, (v) => seen.push('adopt ' + v));
    const moved = s.move(); log.push(s.disposed, moved.disposed); moved.dispose(); log.push(moved.disposed, seen.join());
    const bad = new DisposableStackPolyfill(); bad.defer(() => { throw new Error('x'); }); bad.defer(() => { throw new Error('y'); });
    try { bad.dispose(); } catch (e) { log.push(e.name, e.error && e.error.message, e.suppressed && e.suppressed.message); }
    const as = new AsyncDisposableStackPolyfill(); as.defer(async () => seen.push('async'));
    await as.disposeAsync(); log.push(as.disposed, seen.at(-1));
    const q = new M.TaskQueue.TaskQueue(); const tasks = [];
    await Promise.all([q.postTask(async () => { await new Promise((res) => setTimeout(res, 5)); tasks.push(1); }),
      q.postTask(async () => { tasks.push(2); throw new Error('t'); }).catch((e) => tasks.push(e.message)),
      q.postTask(async () => tasks.push(3))]);
    log.push(tasks.join());
    const ts = new M.TimeoutSettings.TimeoutSettings(); log.push(ts.timeout(), ts.navigationTimeout());
    ts.setDefaultTimeout(100); log.push(ts.timeout(), ts.navigationTimeout()); ts.setDefaultNavigationTimeout(50);
    log.push(ts.navigationTimeout());
    const pe = new M.Errors.TargetCloseError('closed');
    log.push(pe.name, pe instanceof M.Errors.ProtocolError, pe instanceof Error, pe.message);
    return JSON.stringify(log);
  }`;

  const c = compiler({ jsc: { target: 'es2015', parser: { syntax: 'typescript' } }, isModule: true });
  const ctx = vm.createContext({ setTimeout, clearTimeout, console });
  const modules = new Map();
  let lowered = 0;
  const load = (file) => {
    let mod = modules.get(file);
    if (mod) return mod;
    const ts = fs.readFileSync(file, 'utf8');
    const code = c.transformSync(file, ts).code;
    const uncommented = (text) => text.replace(/\/\/.*|\/\*[\s\S]*?\*\//g, '');
    if (/#\w+/.test(uncommented(ts))) {
      assert.doesNotMatch(uncommented(code), /[.\s]#\w|#\w+ in /, file);
      lowered++;
    }
    mod = new vm.SourceTextModule(code, { context: ctx, identifier: file });
    modules.set(file, mod);
    return mod;
  };
  const resolve = (spec, from) => path.resolve(path.dirname(from), spec.replace(/\.js$/, '.ts'));
  const entryFile = path.join(src, '__probe__.ts');
  const entry = new vm.SourceTextModule(
    Object.entries(files).map(([k, f]) => `import * as ${k} from './${f}.js';`).join('\n') +
      `\nglobalThis.M = { ${Object.keys(files).join(', ')} };`,
    { context: ctx, identifier: entryFile });
  await entry.link((spec, ref) => load(resolve(spec, ref.identifier)));
  await entry.evaluate();
  assert.ok(lowered >= 6, `only ${lowered} modules with private members`);
  const compiled = await vm.runInContext(`(${probe})(M)`, ctx);

  const native = {};
  for (const [k, f] of Object.entries(files)) native[k] = require(path.join(pkg, 'lib', 'cjs', 'puppeteer', `${f}.js`));
  const expected = await new Function(`return ${probe}`)()(native);
  assert.equal(compiled, expected);
});
