'use strict';
// Real packages minified with names mangled, without and with compression,
// run as the originals do on a table of calls each. A package that is not
// installed is skipped (under CI it must be there).
// Covers: src/minifier.cpp, src/pass/mangle_names.cpp, src/pass/mangle_props.cpp
const test = require('node:test');
const assert = require('node:assert/strict');
const fs = require('node:fs');
const path = require('node:path');
const vm = require('node:vm');
const { minifySync } = require('../../../node/binding/tests/load.js');
const { moduleBundle } = require('../../quarn_ecma_transforms_testing/node/module_bundle.js');

const nodeModules = path.join(__dirname, '..', '..', '..', 'node_modules');

function source(rel) {
  const file = path.join(nodeModules, rel);
  if (fs.existsSync(file)) return fs.readFileSync(file, 'utf8');
  if (process.env.CI) throw new Error(`${rel} is not installed`);
  return null;
}

// Loads CommonJS text as a module of its own; `deps` answers its requires.
function load(code, file, deps = {}) {
  const module = { exports: {} };
  const fn = vm.runInThisContext(`(function (exports, require, module, __filename, __dirname) {${code}\n})`, { filename: file });
  const req = (name) => {
    if (name in deps) return deps[name];
    return require(name);
  };
  fn.call(module.exports, module.exports, req, module, file, path.dirname(file));
  return module.exports;
}

// The calls of the table on the original and on the minified package give
// the same results, written as JSON. `rel` names a file under node_modules,
// or is a function giving `{ rel, code }` (null when not installed). With `props`, a third run compresses
// and mangles property names too (the package's own convention for internal
// names as the `regex`). A global build names its `global`, read after it runs.
function agree(rel, calls, { deps = () => ({}), mangle = true, props, global } = {}) {
  return (t) => {
    const built = typeof rel === 'function' ? rel() : null;
    if (typeof rel === 'function') {
      if (!built && process.env.CI) throw new Error('a package of the bundle is not installed');
      rel = built ? built.rel : 'the bundle';
    }
    const code = built ? built.code : typeof rel === 'string' && !built ? source(rel) : null;
    if (code === null) return t.skip(`${rel} is not installed`);
    const exported = (text) => (global ? `${text}\nmodule.exports = ${global};` : text);
    const original = load(exported(code), rel, deps());
    const run = (lib, call) => {
      try {
        return JSON.stringify(call(lib));
      } catch (e) {
        return `threw ${e && e.constructor && e.constructor.name}: ${e && e.message}`;
      }
    };
    const runs = [[false, mangle], [{}, mangle]];
    if (props) runs.push([{}, { ...(mangle === true ? {} : mangle), props }]);
    for (const [compress, how_mangle] of runs) {
      const how = how_mangle.props ? `properties mangled (${JSON.stringify(props)})` : compress ? 'compressed' : 'mangled only';
      const out = minifySync(JSON.stringify({ compress, mangle: how_mangle }), rel, code).code;
      assert.ok(out.length < code.length, `${rel} gets smaller (${how})`);
      const minified = load(exported(out), rel, deps());
      for (const [label, call] of Object.entries(calls))
        assert.equal(run(minified, call), run(original, call), `${rel} (${how}): ${label}`);
    }
  };
}

test('lodash', agree('lodash/lodash.js', {
  chunk: (_) => _.chunk([1, 2, 3, 4, 5], 2),
  merge: (_) => _.merge({ a: [{ b: 2 }] }, { a: [{ c: 3 }] }),
  sortBy: (_) => _.sortBy([{ n: 'b', a: 2 }, { n: 'a', a: 1 }], ['a', 'n']),
  template: (_) => _.template('hello <%= user %>!')({ user: 'fred' }),
  chain: (_) => _.chain([1, 2, 3]).map((x) => x * 2).filter((x) => x > 2).value(),
  camelCase: (_) => [_.camelCase('Foo Bar'), _.kebabCase('fooBar'), _.words('fred, barney')],
  cloneDeep: (_) => _.cloneDeep({ d: new Date(0), r: /x/g, m: [1, { a: 2 }] }),
  memoize: (_) => { const f = _.memoize((x) => x * 3); return [f(2), f(2), f.cache.size]; },
  isEqual: (_) => [_.isEqual({ a: [1, { b: 2 }] }, { a: [1, { b: 2 }] }), _.isEqual([1], [2])],
  groupBy: (_) => _.groupBy([6.1, 4.2, 6.3], Math.floor),
  throws: (_) => _.template('<%= a.b.c %>')({}),
}, { props: { regex: '^_' } }));

test('three', agree('three/build/three.cjs', {
  vector: (T) => new T.Vector3(1, 2, 3).applyMatrix4(new T.Matrix4().makeRotationY(Math.PI / 3)).toArray(),
  quaternion: (T) => new T.Quaternion().setFromEuler(new T.Euler(0.1, 0.2, 0.3)).toArray(),
  box: (T) => new T.Box3().setFromPoints([new T.Vector3(1, 5, 2), new T.Vector3(-1, 0, 9)]).getSize(new T.Vector3()).toArray(),
  geometry: (T) => { const g = new T.BoxGeometry(1, 2, 3, 2, 2, 2); g.computeBoundingSphere(); return [g.attributes.position.count, g.boundingSphere.radius, g.index.count]; },
  color: (T) => [new T.Color('hotpink').getHexString(), new T.Color(0.2, 0.4, 0.6).getStyle()],
  curve: (T) => new T.CatmullRomCurve3([new T.Vector3(0, 0, 0), new T.Vector3(1, 2, 0), new T.Vector3(3, 1, 1)]).getPoints(4).map((p) => p.toArray()),
  scene: (T) => { const s = new T.Scene(); const m = new T.Mesh(new T.SphereGeometry(1), new T.MeshBasicMaterial()); m.position.set(1, 2, 3); s.add(m); s.updateMatrixWorld(); return m.matrixWorld.elements; },
}, { props: { regex: '^_' } }));

test('d3', agree('d3/dist/d3.js', {
  scale: (d3) => { const s = d3.scaleLinear().domain([0, 10]).range([0, 100]).nice(); return [s(2.5), s.invert(50), s.ticks(5)]; },
  format: (d3) => [d3.format('.2f')(3.14159), d3.format(',')(1234567), d3.format('.1%')(0.123)],
  arrays: (d3) => [d3.extent([3, 1, 7]), d3.mean([1, 2, 3, 4]), d3.bisect([1, 2, 3, 4], 2.5), d3.range(0, 1, 0.25)],
  group: (d3) => [...d3.rollup([{ k: 'a', v: 1 }, { k: 'b', v: 2 }, { k: 'a', v: 3 }], (v) => d3.sum(v, (d) => d.v), (d) => d.k)],
  shape: (d3) => d3.line()([[0, 0], [1, 1], [2, 0]]),
  color: (d3) => [d3.rgb('steelblue').toString(), d3.interpolateRgb('red', 'blue')(0.5), d3.hsl('#abc').toString()],
  time: (d3) => d3.timeFormat('%Y-%m-%d')(new Date(Date.UTC(2020, 1, 29, 12))),
  hierarchy: (d3) => d3.hierarchy({ c: [{ c: [{}, {}] }, {}] }, (d) => d.c).leaves().length,
}, { props: { regex: '^_' } }));

// The internal names react-dom shares with the react package keep their text.
function reactShared() {
  const code = source('react/cjs/react.development.js') || '';
  return [...new Set(code.match(/(?<=\.)_[\w$]+/g))];
}

test('react-dom server rendering', agree('react-dom/cjs/react-dom-server-legacy.browser.development.js', {
  render: (R) => {
    const React = require(path.join(nodeModules, 'react'));
    const h = React.createElement;
    function List({ items }) {
      const [state] = React.useState(items.length);
      return h('ul', { className: 'list', 'data-n': state }, items.map((x) => h('li', { key: x }, x, h('b', null, ' & <', x))));
    }
    return R.renderToString(h('div', { style: { marginTop: 2 } }, h(List, { items: ['a', 'b'] }), h(React.Fragment, null, 'tail')));
  },
  static: (R) => R.renderToStaticMarkup(require(path.join(nodeModules, 'react')).createElement('input', { defaultValue: 'x', disabled: true })),
}, { props: { regex: '^_', reserved: reactShared() } }));

test("vue's global build", agree('vue/dist/vue.global.js', {
  computed: (V) => {
    const r = V.reactive({ a: 1, list: [1, 2] });
    const c = V.computed(() => r.a * 2 + r.list.length);
    r.a = 5;
    r.list.push(3);
    return c.value;
  },
  watch: (V) => {
    const x = V.ref(1);
    const seen = [];
    V.watchEffect(() => seen.push(x.value), { flush: 'sync' });
    x.value = 2;
    x.value = 3;
    return seen;
  },
  compile: (V) => V.compile('<div :id="a" @click="b">{{ c }}<span v-for="i in 3" :key="i">{{ i }}</span><p v-if="d">x</p></div>').toString(),
  helpers: (V) => [V.normalizeClass(['a', { b: true, c: false }]), V.normalizeStyle([{ color: 'red' }, 'font-size: 2px']), V.toDisplayString({ a: [1] })],
  vnode: (V) => {
    const n = V.h('div', { id: 'x', class: ['a', { b: true }] }, [V.h('span', 'hi')]);
    return [n.type, n.props, n.children.length, n.shapeFlag];
  },
}, { global: 'Vue' }));

test('moment', agree('moment/moment.js', {
  format: (m) => m.utc('2020-02-29T12:34:56Z').add(1, 'year').format('YYYY-MM-DD HH:mm:ss dddd'),
  diff: (m) => [m.utc('2021-03-01').diff(m.utc('2020-01-15'), 'days'), m.duration(3725, 'seconds').humanize()],
  parse: (m) => [m.utc('12/25/2019', 'MM/DD/YYYY').toISOString(), m.utc('not a date', 'YYYY-MM-DD', true).isValid()],
  locale: (m) => m.utc('2020-06-01').startOf('week').format('LLLL'),
}));

test('typescript.js', agree('typescript/lib/typescript.js', {
  transpile: (ts) => ts.transpileModule('enum E { A = 1, B } export const f = (x: number): E => x as E; class C<T> { constructor(private t: T) {} }', { compilerOptions: { target: ts.ScriptTarget.ES5, module: ts.ModuleKind.CommonJS } }).outputText,
  diagnostics: (ts) => {
    const host = ts.createCompilerHost({});
    const files = { 'a.ts': 'const x: number = "no"; export {}' };
    host.getSourceFile = (name, v) => (files[name] !== undefined ? ts.createSourceFile(name, files[name], v) : undefined);
    host.fileExists = (n) => n in files;
    host.readFile = (n) => files[n];
    const program = ts.createProgram(['a.ts'], { noLib: true, types: [] }, host);
    return ts.getPreEmitDiagnostics(program).map((d) => ts.flattenDiagnosticMessageText(d.messageText, '\n'));
  },
  printer: (ts) => ts.createPrinter().printFile(ts.createSourceFile('b.ts', 'let  a=1;function  f(){return a}', ts.ScriptTarget.Latest)),
}, { props: { regex: '^_' } }));

test('lodash with top-level names mangled as a module would be', agree('lodash/lodash.js', {
  chunk: (_) => _.chunk([1, 2, 3, 4, 5], 2),
  debounceExists: (_) => typeof _.debounce,
}, { mangle: { topLevel: true } }));

// A bundle of lodash's and date-fns's modules, one function each in a table.
test('a bundle of modules', agree(moduleBundle, {
  exports: (B) => Object.entries(B).map(([k, f]) => `${k}/${typeof f}/${f.length}`),
  lodash: (B) => [
    B['lodash.chunk']([1, 2, 3, 4, 5], 2),
    B['lodash.merge']({ a: [{ b: 2 }] }, { a: [{ c: 3 }] }),
    B['lodash.sortBy']([{ n: 'b', a: 2 }, { n: 'a', a: 1 }], ['a', 'n']),
    B['lodash.groupBy']([6.1, 4.2, 6.3], Math.floor),
    B['lodash.isEqual']({ a: [1, { b: 2 }], s: new Set([1]) }, { a: [1, { b: 2 }], s: new Set([1]) }),
    B['lodash.cloneDeep']({ d: new Date(0), r: /x/g, m: new Map([[1, { a: 2 }]]) }),
    [B['lodash.camelCase']('Foo Bar'), B['lodash.kebabCase']('fooBar'), B['lodash.words']('fred, barney'), B['lodash.escape']('<a&"')],
  ],
  functions: (B) => {
    const f = B['lodash.memoize']((x) => x * 3);
    const g = B['lodash.curry']((a, b, c) => a + b * c);
    const h = B['lodash.flow']([B['lodash.add'].bind(null, 1), (x) => x * 2]);
    return [f(2), f(2), f.cache.size, g(1)(2)(3), g(1, 2)(4), h(3), B['lodash.partial']((a, b) => a - b, 10)(3)];
  },
  template: (B) => B['lodash.template']('<% _.each(xs, function(x) { %><i><%- x %></i><% }); %>', { imports: { _: { each: B['lodash.each'], escape: B['lodash.escape'] } } })({ xs: ['a', '<b>'] }),
  dates: (B) => {
    const d = new Date(Date.UTC(2020, 1, 29, 12, 30));
    return [
      B['dateFns.format'](B['dateFns.addDays'](d, 3), "yyyy-MM-dd'T'HH:mm EEEE do"),
      B['dateFns.differenceInCalendarDays'](new Date(2021, 2, 1), new Date(2020, 0, 15)),
      B['dateFns.formatDistance'](new Date(2020, 0, 1), new Date(2020, 5, 1), { addSuffix: true }),
      B['dateFns.eachDayOfInterval']({ start: new Date(2020, 0, 30), end: new Date(2020, 1, 2) }).map((x) => x.getDate()),
      B['dateFns.intervalToDuration']({ start: new Date(2020, 0, 1), end: new Date(2021, 3, 5, 6) }),
      B['dateFns.parse']('12/25/2019 10:05', 'MM/dd/yyyy HH:mm', new Date(0)).getTime() - new Date(2019, 11, 25, 10, 5).getTime(),
      B['dateFns.isValid'](B['dateFns.parseISO']('2020-13-01')),
      B['dateFns.formatDuration']({ years: 2, days: 5 }),
    ];
  },
  throws: (B) => B['dateFns.format'](new Date(NaN), 'yyyy'),
  // Every function that does not read the clock, random numbers, timers or a counter,
  // on a few arguments: most modules run, not only the ones called above.
  // A lodash wrapper shows its value: its own keys are internal, mangled
  // with the properties.
  sweep: (B) => {
    const unsteady = /now|today|tomorrow|yesterday|random|shuffle|sample|isPast|isFuture|isThis|defer|delay|debounce|throttle|uniqueId|mixin/i;
    const lodashArgs = () => [[[3, 1, [2, 1]], 1], ['a-b cD', 2], [{ a: 1, b: [2, { c: 3 }] }, 'b[1].c'],
      [[4, 2, 8, 6, 2], (x) => x > 3], [[[1, 'b'], [3]], 2, 3], [{ a: [1] }, { a: [2], b: 2 }], [7.25, 2]];
    const d = () => new Date(Date.UTC(2020, 1, 29, 12, 30));
    const dateArgs = () => [[d(), 3], [d(), new Date(Date.UTC(2021, 6, 4, 23))], [d(), { years: 1, days: 2 }],
      [d(), "yyyy-MM-dd'T'HH:mm:ss EEE wo"], [new Date(Date.UTC(1999, 11, 31, 23, 59)), -40]];
    const show = (v) => (v instanceof Date ? `date ${v.getTime()}` : typeof v === 'function' ? `function ${v.length}`
      : v instanceof B['lodash.wrapperLodash'] ? { wrapped: v.value() } : v);
    return Object.entries(B).filter(([k]) => !unsteady.test(k)).map(([k, f]) =>
      (k.startsWith('lodash.') ? lodashArgs : dateArgs)().map((args) => {
        try {
          return JSON.stringify(show(f(...args)));
        } catch (e) {
          return `${k} threw ${e.constructor.name}`;
        }
      }));
  },
}, { props: { regex: '^_' } }));
