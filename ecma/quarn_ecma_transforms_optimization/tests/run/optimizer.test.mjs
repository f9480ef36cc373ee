// The optimizer options compiled through the add-on must keep what programs
// do: small programs against their native runs, then real packages (React and
// its server renderer in production and development, lodash-es module by
// module, dayjs) against the originals, file by file through their requires.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import { createRequire } from 'node:module';
import path from 'node:path';
import test from 'node:test';
import vm from 'node:vm';

import { compiler, root, runLogged } from '../../../quarn_ecma_transforms_testing/node/run.mjs';

// `envs` texts are expressions: a string carries its own quotes.
const optimizer = (env) => ({ simplify: true, globals: { envs: { NODE_ENV: JSON.stringify(env) } } });
const scriptCompiler = (env, extra = {}) =>
  compiler({ jsc: { target: 'es2022', transform: { optimizer: optimizer(env), ...extra } }, isModule: false });
const moduleCompiler = (env) =>
  compiler({ jsc: { target: 'es2022', transform: { optimizer: optimizer(env) } }, isModule: true });

function missing(what) {
  if (process.env.CI) throw new Error(`${what} is missing`);
  return true;
}

test('small programs log what they log natively', () => {
  const programs = {
    'NODE_ENV branches': `
      if (process.env.NODE_ENV !== 'production') log('dev'); else log('prod');
      log(process.env.NODE_ENV === 'production' ? 'p' : 'd');`,
    'folded arithmetic, strings and comparisons': `
      log(1 + 2 * 3, 'a' + 1 + 2, 2 ** 10, 7 % -3, -7 % 2, 1 / 3, 5 | 3, ~5, 1 << 31, -1 >>> 28);
      log('abc'.length, 'abc'[1], [1, , 3][1], [4, 5, 6].length, ({ a: 1, a: 2 }).a, typeof [], typeof null);
      log(1 == '1', null == undefined, NaN === NaN, 'a' < 'b', 2 > 10, '2' > '10', [] + 'x', 0.1 + 0.2);
      log(true && 'x', 0 || 'y', null ?? 'z', !'', !{}, void 0, +'12', +'0x1f', -'3');`,
    'dead branches keep var names and side effects': `
      if (false) { var v = 1; function g() { return 2; } } log(typeof v, typeof g);
      function f() { return 1; var after = 2; function hoisted() { return 3; } } log(f());
      while (false) { var w = 1; } log(w);
      do { log('once'); break; log('never'); } while (false);
      for (var i = 0; false; i++) log('never'); log(i);
      var n = 0; if ((n++, true)) log('seq', n);`,
    'switch on constants': `
      switch (2) { case 1: log(1); case 2: log(2); case 3: log(3); break; case 4: log(4); }
      switch ('a') { default: log('d'); case 'b': log('b'); }
      switch (1) { case 1: var s = 'one'; break; case 2: var t = 'two'; }
      log(s, typeof t);
      switch (undefined) { case undefined: log('undefined'); }`,
    'callee this and sequences': `
      var o = { m() { return this === o; } };
      log((0, o.m)(), (1, o.m)(), (true ? o.m : null)(), o.m());
      var a = [1, 2]; log(([a[0], a[1]], a.length));`,
    'unused code goes, used code stays': `
      function unused() { throw new Error('no'); }
      function used() { return helper() + 1; } function helper() { return 41; }
      var x = 1; x = 2; let y = side(); function side() { log('side'); return 0; }
      log(used());`,
    'patterns with undefined defaults': `
      function f(a = undefined, { b = void 0 } = {}) { return [a, b, arguments.length]; }
      log(JSON.stringify(f()), JSON.stringify(f(1, { b: 2 })));`,
  };
  const c = scriptCompiler('production');
  // Natively, the build's environment.
  const setup = ["var process = { env: { NODE_ENV: 'production' } };"];
  for (const [name, code] of Object.entries(programs)) {
    const out = c.transformSync('p.js', code).code;
    assert.equal(runLogged(out, { setup }), runLogged(code, { setup }), `${name}\n--- output:\n${out}`);
  }
});

test('constModules and jsonify through the add-on', async () => {
  const c = compiler({
    jsc: {
      target: 'es2022',
      transform: {
        constModules: { globals: { flags: { DEBUG: 'false', LEVEL: '3' } } },
        optimizer: { simplify: true, jsonify: { minCost: 10 } },
      },
    },
    isModule: true,
  });
  const src = `import { DEBUG, LEVEL as L } from 'flags';
    function f(DEBUG) { return DEBUG; }
    if (DEBUG) log('debug');
    log(L * 2, f('own'), JSON.stringify({ table: [1, 2, 3, { k: 'v' }] }));`;
  const out = c.transformSync('m.js', src).code;
  assert.doesNotMatch(out, /from 'flags'|debug/);
  assert.match(out, /JSON\.parse\(/);
  const lines = [];
  const context = vm.createContext({ log: (...a) => lines.push(a.join(' ')) });
  const m = new vm.SourceTextModule(out, { context });
  await m.link(() => { throw new Error('no imports left'); });
  await m.evaluate();
  assert.deepEqual(lines, ['6 own {"table":[1,2,3,{"k":"v"}]}']);
});

// A CommonJS loader that compiles every file of the packages it loads.
function cjsLoader(compile, env) {
  const cache = new Map();
  const proc = { env: { NODE_ENV: env }, nextTick: process.nextTick, version: process.version };
  const load = (file) => {
    const hit = cache.get(file);
    if (hit) return hit.exports;
    const mod = { exports: {} };
    cache.set(file, mod);
    const source = fs.readFileSync(file, 'utf8');
    const code = compile ? compile(file, source) : source;
    const req = createRequire(file);
    const requireFrom = (spec) => {
      const resolved = req.resolve(spec);
      return path.isAbsolute(resolved) ? load(resolved) : req(spec);
    };
    const fn = new Function('module', 'exports', 'require', 'process', '__filename', '__dirname', code);
    fn(mod, mod.exports, requireFrom, proc, file, path.dirname(file));
    return mod.exports;
  };
  return load;
}

function reactCalls(React, Server) {
  const h = React.createElement;
  const Ctx = React.createContext('none');
  function Counter({ start }) {
    const [n] = React.useState(start);
    const doubled = React.useMemo(() => n * 2, [n]);
    const ctx = React.useContext(Ctx);
    return h('span', { 'data-n': n, title: ctx }, doubled, ' ', React.Children.count([1, 2]));
  }
  class Box extends React.Component {
    render() {
      return h('div', { className: 'box', style: { marginTop: 4, display: 'flex' } }, this.props.children);
    }
  }
  const trees = [
    h('p', null, 'a<b & "c"'),
    h(Box, null, h(Counter, { start: 3 }), h('input', { disabled: true, value: 'v', readOnly: true })),
    h(Ctx.Provider, { value: 'ctx' }, h(Counter, { start: 1 })),
    h(React.Fragment, null, [1, 2, 3].map((i) => h('li', { key: i }, i))),
    h('div', { dangerouslySetInnerHTML: { __html: '<i>raw</i>' } }),
    h('select', { value: 'b', onChange() {} }, h('option', { value: 'a' }, 'A'), h('option', { value: 'b' }, 'B')),
  ];
  const out = [];
  for (const t of trees) out.push(Server.renderToString(t), Server.renderToStaticMarkup(t));
  out.push(typeof Server.version, React.isValidElement(trees[0]), React.Children.toArray(['x', 'y']).length);
  return out;
}

for (const env of ['production', 'development']) {
  test(`react and react-dom's server entry (${env}) render what the originals render`, () => {
    const entry = path.join(root, 'node_modules', 'react-dom', 'server.node.js');
    if (!fs.existsSync(entry)) return missing('node_modules/react-dom');
    const c = scriptCompiler(env);
    const loaded = [];
    const compile = (file, source) => {
      loaded.push(path.basename(file));
      return c.transformSync(file, source).code;
    };
    const run = (loader) => {
      const React = loader(path.join(root, 'node_modules', 'react', 'index.js'));
      return reactCalls(React, loader(entry));
    };
    const silenced = console.error;
    console.error = () => {};
    try {
      const expected = run(cjsLoader(null, env));
      assert.deepEqual(run(cjsLoader(compile, env)), expected);
    } finally {
      console.error = silenced;
    }
    // The branch not taken is gone: the other mode's bundles are never loaded.
    const other = env === 'production' ? /development/ : /production/;
    assert.ok(loaded.length >= 4 && !loaded.some((f) => other.test(f)), loaded.join());
  });
}

for (const env of ['production', 'development']) {
  test(`react-dom's main entry (${env}) loads and answers as the original`, () => {
    const entry = path.join(root, 'node_modules', 'react-dom', 'index.js');
    if (!fs.existsSync(entry)) return missing('node_modules/react-dom');
    const c = scriptCompiler(env);
    const calls = (loader) => {
      const React = loader(path.join(root, 'node_modules', 'react', 'index.js'));
      const ReactDOM = loader(entry);
      const portal = ReactDOM.createPortal(React.createElement('b', null, 'x'), { nodeType: 1 }, 'k');
      return [Object.keys(ReactDOM).sort(), ReactDOM.version, portal.key, String(portal.$$typeof),
              ReactDOM.flushSync(() => 7), typeof ReactDOM.unstable_batchedUpdates(() => 1)];
    };
    const silenced = console.error;
    console.error = () => {};
    try {
      const expected = calls(cjsLoader(null, env));
      assert.deepEqual(calls(cjsLoader((f, s) => c.transformSync(f, s).code, env)), expected);
    } finally {
      console.error = silenced;
    }
  });
}

test('the NODE_ENV branch of an entry point is decided at compile time', () => {
  const entry = path.join(root, 'node_modules', 'react', 'index.js');
  if (!fs.existsSync(entry)) return missing('node_modules/react');
  const out = scriptCompiler('production').transformSync(entry, fs.readFileSync(entry, 'utf8')).code;
  assert.match(out, /react\.production\.min\.js/);
  assert.doesNotMatch(out, /react\.development\.js|process\.env/);
});

test('dayjs answers as the original', () => {
  const entry = path.join(root, 'node_modules', 'dayjs', 'dayjs.min.js');
  if (!fs.existsSync(entry)) return missing('node_modules/dayjs');
  const c = scriptCompiler('production');
  const calls = (dayjs) => {
    const d = dayjs('2024-01-31T10:20:30.456');
    return [
      d.add(1, 'month').format('YYYY-MM-DD HH:mm:ss.SSS'),
      d.subtract(3, 'day').format('ddd, MMM D YYYY'),
      d.startOf('week').format(), d.endOf('month').date(), d.diff(dayjs('2023-12-25'), 'day'),
      d.isBefore(dayjs('2024-02-01')), d.daysInMonth(), d.day(), d.valueOf() - dayjs('2024-01-01').valueOf(),
      dayjs('invalid').isValid(), d.set('hour', 23).hour(), d.toJSON() === d.toISOString(),
      dayjs(0).unix(), d.format('[Q]Q YY A a h hh m mm s ss Z ZZ').length,
    ];
  };
  const expected = calls(cjsLoader(null, 'production')(entry));
  assert.deepEqual(calls(cjsLoader((f, s) => c.transformSync(f, s).code, 'production')(entry)), expected);
});

// lodash-es module by module, in a context of its own per variant.
async function loadLodash(compile) {
  const dir = path.join(root, 'node_modules', 'lodash-es');
  const context = vm.createContext({});
  const modules = new Map();
  const get = (file) => {
    let m = modules.get(file);
    if (m) return m;
    const source = fs.readFileSync(file, 'utf8');
    m = new vm.SourceTextModule(compile ? compile(file, source) : source, { context, identifier: file });
    modules.set(file, m);
    return m;
  };
  const main = get(path.join(dir, 'lodash.js'));
  await main.link((spec, from) => get(path.resolve(path.dirname(from.identifier), spec)));
  await main.evaluate();
  return main.namespace;
}

test('lodash-es compiled module by module answers as the original', async () => {
  if (!fs.existsSync(path.join(root, 'node_modules', 'lodash-es'))) return missing('node_modules/lodash-es');
  const c = moduleCompiler('production');
  const calls = (_) => JSON.stringify([
    _.chunk([1, 2, 3, 4, 5], 2), _.groupBy([6.1, 4.2, 6.3], Math.floor), _.sortBy([{ a: 3 }, { a: 1 }], 'a'),
    _.merge({ a: [{ b: 2 }] }, { a: [{ c: 3 }] }), _.cloneDeep({ x: [1, { y: 2 }] }), _.camelCase('Foo Bar-baz'),
    _.kebabCase('fooBar'), _.uniq([2, 1, 2]), _.flattenDeep([1, [2, [3, [4]]]]), _.get({ a: { b: [0, 7] } }, 'a.b[1]'),
    _.set({}, 'x.y[0].z', 1), _.isEqual({ a: [1, 2] }, { a: [1, 2] }), _.range(0, 20, 5), _.partition([1, 2, 3], (n) => n % 2),
    _.zip(['a', 'b'], [1, 2]), _.words('fred, barney, & pebbles'), _.escape('<a href="x">'), _.truncate('hi-diddly-ho', { length: 8 }),
    _.template('hello <%= user %>!')({ user: 'fred' }), _.pick({ a: 1, b: 2 }, ['a']), _.debounce(() => 1, 10).cancel(),
    _.padStart('5', 3, '0'), _.sum([1, 2, 3]), _.maxBy([{ n: 1 }, { n: 5 }], 'n'), _.intersection([2, 1], [2, 3]),
    _.toPairs({ a: 1 }), _.invert({ a: 'x' }), _.countBy(['one', 'two', 'three'], 'length'), _.isPlainObject([]),
    _.memoize((n) => n * 2)(4), _.curry((a, b, c) => a + b + c)(1)(2)(3), _.VERSION,
  ]);
  const expected = calls(await loadLodash(null));
  assert.equal(calls(await loadLodash((f, s) => c.transformSync(f, s).code)), expected);
});

// The same file compiled in one process by many compilers gives one output,
// whatever the cache state or the order (the process-wide caches keep no
// file's positions).
test('cached global values do not carry one file into another', () => {
  const make = () =>
    compiler({
      sourceMaps: true,
      jsc: { target: 'es2022', transform: { optimizer: { globals: { vars: { FLAG: 'a.b.c' }, envs: { MODE: '"x"' } } } } },
    });
  const first = make().transformSync('first.js', '\n\n\n// pad\nuse(FLAG, process.env.MODE);');
  const second = make().transformSync('second.js', 'use(FLAG, process.env.MODE);');
  const alone = compiler({ sourceMaps: true, jsc: { target: 'es2022' } })
    .transformSync('second.js', 'use(a.b.c, "x");');
  assert.equal(second.code, alone.code);
  const sources = (m) => JSON.parse(m).sources;
  assert.deepEqual(sources(second.map), sources(alone.map));
  assert.match(first.code, /use\(a\.b\.c, "x"\)/);
});
