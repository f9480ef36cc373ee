'use strict';
// Browser queries through `env`: every output parses at the newest edition
// all of the query's browsers support, and runs in Node with the input's log.
const test = require('node:test');
const assert = require('node:assert/strict');
const path = require('node:path');
const { spawnSync } = require('node:child_process');
const acorn = require(require.resolve('acorn', { paths: [path.join(__dirname, '..', '..', '..')] }));

// First version of each browser with all the syntax of an edition (regex
// lookbehind aside: nothing here uses it). Android past 4.4 counts as chrome.
const firstVersions = {
  2015: { chrome: 51, edge: 15, firefox: 54, safari: 10, ios: 10, opera: 38, samsung: 5 },
  2016: { chrome: 52, edge: 15, firefox: 54, safari: 10.1, ios: 10.3, opera: 39, samsung: 6 },
  2017: { chrome: 58, edge: 16, firefox: 54, safari: 11, ios: 11, opera: 45, samsung: 7 },
  2018: { chrome: 64, edge: 79, firefox: 78, safari: 12, ios: 12, opera: 51, samsung: 9 },
  2019: { chrome: 66, edge: 79, firefox: 78, safari: 12, ios: 12, opera: 53, samsung: 9 },
  2020: { chrome: 80, edge: 80, firefox: 78, safari: 13.1, ios: 13.4, opera: 67, samsung: 13 },
  2021: { chrome: 85, edge: 85, firefox: 79, safari: 14, ios: 14, opera: 71, samsung: 14 },
  2022: { chrome: 94, edge: 94, firefox: 93, safari: 16.4, ios: 16.4, opera: 80, samsung: 17 },
};

// Later syntax a target may have before its whole edition: an output may keep
// it where all the query's browsers have it. Each is found in the tree acorn
// gives at the feature's edition.
const laterSyntax = {
  'object rest and spread': {
    edition: 2018, first: { chrome: 60, edge: 79, firefox: 55, safari: 11.1, ios: 11.3, opera: 47, samsung: 8 },
    found: (n) => (n.type === 'RestElement' && n.parentType === 'ObjectPattern') || (n.type === 'SpreadElement' && n.parentType === 'ObjectExpression'),
  },
  'async iteration': {
    edition: 2018, first: { chrome: 63, edge: 79, firefox: 57, safari: 12, ios: 12, opera: 50, samsung: 8 },
    found: (n) => (n.async && n.generator) || (n.type === 'ForOfStatement' && n.await),
  },
  'regular expression dotAll, named groups, lookbehind, property escapes': {
    edition: 2018, first: { chrome: 64, edge: 79, firefox: 78, safari: 16.4, ios: 16.4, opera: 51, samsung: 9 },
    found: (n) => n.regex && (n.regex.flags.includes('s') || /\(\?<|\\[pPk]/.test(n.regex.pattern)),
  },
  'optional catch binding': {
    edition: 2019, first: { chrome: 66, edge: 79, firefox: 58, safari: 11.1, ios: 11.3, opera: 53, samsung: 9 },
    found: (n) => n.type === 'CatchClause' && !n.param,
  },
};

const has = (targets, first) => Object.entries(targets).every(([name, v]) => {
  const f = first[name === 'android' && v >= 37 ? 'chrome' : name];
  return f !== undefined && v >= f;
});

function walk(node, parentType, visit) {
  if (Array.isArray(node)) return node.forEach((n) => walk(n, parentType, visit));
  if (!node || typeof node.type !== 'string') return;
  visit(Object.assign(node, { parentType }));
  for (const [k, v] of Object.entries(node)) if (k !== 'parentType' && v && typeof v === 'object') walk(v, node.type, visit);
}

// The regular-expression flag "d" (match indices, es2022).
const indicesFirst = { chrome: 90, edge: 90, firefox: 88, safari: 15, ios: 15, opera: 76, samsung: 15 };

// Acorn takes the flag "d" only from es2022 on: where all the query's
// browsers have it, it is cut out of the literals before the edition's parse.
function withoutKnownFlags(code, targets) {
  if (!has(targets, indicesFirst)) return code;
  let tree;
  try {
    tree = acorn.parse(code, { ecmaVersion: 'latest', sourceType: 'script' });
  } catch {
    return code;
  }
  const cuts = [];
  walk(tree, null, (n) => {
    if (n.regex && n.regex.flags.includes('d')) cuts.push(n.end - n.regex.flags.length + n.regex.flags.indexOf('d'));
  });
  for (const at of cuts.sort((a, b) => b - a)) code = code.slice(0, at) + code.slice(at + 1);
  return code;
}

// Parses at the query's edition; past it, only with the later syntax its
// browsers have.
function check(code, ecmaVersion, targets) {
  code = withoutKnownFlags(code, targets);
  try {
    acorn.parse(code, { ecmaVersion, sourceType: 'script' });
    return null;
  } catch (e) {
    const allowed = Object.entries(laterSyntax).filter(([, f]) => f.edition > ecmaVersion && has(targets, f.first));
    if (!allowed.length || ecmaVersion >= 2019) return `${e.message} at es${ecmaVersion}`;
    let tree;
    try {
      tree = acorn.parse(code, { ecmaVersion: 2019, sourceType: 'script' });
    } catch (e2) {
      return `${e.message} at es${ecmaVersion}, ${e2.message} at es2019`;
    }
    const kept = new Set();
    walk(tree, null, (n) => {
      for (const [name, f] of Object.entries(laterSyntax)) if (f.edition > ecmaVersion && f.found(n)) kept.add(name);
    });
    const lacking = [...kept].filter((name) => !has(targets, laterSyntax[name].first));
    // Acorn past the edition takes nothing else of those editions' syntax
    // than the features listed.
    return lacking.length ? `keeps ${lacking.join(', ')} (es${ecmaVersion})` : null;
  }
}

// The targets a query resolves to, as the add-on's debug print names them.
function resolveTargets(queries) {
  const script = `const { Compiler } = require(${JSON.stringify(path.join(__dirname, 'load.js'))});
    for (const targets of ${JSON.stringify(queries)})
      new Compiler({ quarn: JSON.stringify({ env: { targets, debug: true } }), extensions: {} }).transformSync('a.js', '');`;
  const r = spawnSync(process.execPath, ['-e', script], { encoding: 'utf8', env: process.env });
  const lines = r.stdout.split('\n').filter((l) => l.startsWith('Targets: '));
  assert.equal(lines.length, queries.length, r.stderr);
  return lines.map((l) => Object.fromEntries([...l.matchAll(/(\w+): Some\(Version \{ major: (\d+), minor: (\d+)/g)]
    .map(([, name, major, minor]) => [name, Number(`${major}.${minor}`)])));
}

function edition(targets) {
  let best = 5;
  for (const [year, firsts] of Object.entries(firstVersions)) {
    if (!has(targets, firsts)) break;
    best = Number(year);
  }
  return best;
}

// Each program logs what it computes; run natively, it gives the expected log.
const programs = {
  classes: `class A { x = 1; #p = 2; static s = 3; static #q = 4; static { this.t = A.#q + 1; }
      #m() { return this.#p; } get p() { return this.#m(); } static has(o) { return #p in o; } }
    class B extends A { y = this.x + 1; constructor() { super(); this.z = super.p; } }
    const b = new B(); log(b.x, b.y, b.z, b.p, A.s, A.t, A.has(b), A.has({}));`,
  async: `async function f(x) { const v = await Promise.resolve(x); return v * 2; }
    const g = async ({ a }, [b] = [2]) => (await f(a)) + b;
    async function* gen() { yield 1; yield await Promise.resolve(2); }
    (async () => { const out = []; for await (const v of gen()) out.push(v); log(await g({ a: 3 }), out.join()); })();`,
  generators: `function* g([a, b] = [1, 2], { c = 3 } = {}) { yield a; yield* [b, c]; }
    const o = { *m(...r) { yield r.length; } };
    log([...g()].join(), [...g([4, 5], { c: 6 })].join(), [...o.m(1, 2)].join());`,
  destructuring: `const { a = 1, b: { c } = { c: 2 }, ...rest } = { d: 4, e: 5 };
    const [x, , y = 3, ...zs] = [1, 2, undefined, 4, 5];
    const [...[p, q]] = [7, 8];
    function f({ m, ...n } = {}, [k] = [9]) { return [m, Object.keys(n).join(), k].join('/'); }
    for (const [key, { v = 0 } = {}] of [['u', { v: 1 }], ['w']]) log(key, v);
    log(a, c, Object.keys(rest).join(), x, y, zs.join(), p, q, f({ m: 1, o: 2, r: 3 }));`,
  spread: `function f(...a) { return a.length; }
    const arr = [1, ...[2, 3], ...'ab']; const obj = { ...{ a: 1 }, b: 2, ...null };
    log(f(...arr, 4), arr.join(), JSON.stringify(obj), Math.max(...arr.slice(0, 3)));`,
  operators: `const o = { a: { b: () => 5 }, n: null };
    let u = null, v = 0, w = 1; u ??= 2; v ||= 3; w &&= 4;
    log(o?.a?.b(), o.n?.x, o.z?.[0], o.a.b?.(), o.q?.(), delete o?.n, null ?? 'd', 0 ?? 'e',
      u, v, w, 2 ** 10, (-2) ** 2, 1_000_000, 0xff_ff);`,
  templates: `const tag = (s, ...v) => s.raw.join('|') + v.join(',');
    const n = 3; log(\`a\${n}b\${n * 2}\`, tag\`x\${1}\\n\${2}\`, \`multi
line\`);`,
  closures: `const fs = []; for (let i = 0; i < 3; i++) fs.push(() => i);
    const gs = []; for (const k of ['a', 'b']) gs.push(() => k);
    const hs = []; for (const k in { p: 1, q: 2 }) { let j = k + '!'; hs.push(() => j); }
    log(fs.map((f) => f()).join(), gs.map((g) => g()).join(), hs.map((h) => h()).join());`,
  regexes: `const m = /(?<year>\\d{4})-(?<mo>\\d\\d)/u.exec('on 2024-05');
    log(m.groups.year, m.groups.mo, /a.b/s.test('a\\nb'), /x/y.sticky, /\\u{1F600}/u.test('\\u{1F600}'),
      'aXbx'.replace(/x/gi, '-'), /a/d.exec('xa').indices[0]);`,
  misc: `let r; try { throw 1; } catch { r = 'caught'; }
    const obj = { ['k' + 1]: 1, m() { return 2; }, get g() { return 3; } };
    const arrow = (a, b = a + 1) => ({ a, b });
    label: for (const x of [1, 2]) { if (x) continue label; }
    log(r, obj.k1, obj.m(), obj.g, JSON.stringify(arrow(1)), typeof Symbol.iterator, (function () { return new.target === undefined; })());`,
};

const queries = ['chrome 40', 'chrome 60', 'chrome 80', 'chrome 90', 'chrome 100', 'firefox 60',
  'safari 10', 'safari 12', 'safari 14', 'ie 11', 'defaults'];

function compile(src, targets) {
  const { Compiler } = require('./load.js');
  const c = new Compiler({ quarn: JSON.stringify({ env: { targets }, isModule: false }), extensions: {} });
  return c.transformSync('p.js', src).code;
}

function run(code) {
  const vm = require('node:vm');
  const out = [];
  const ctx = vm.createContext({ log: (...a) => out.push(a.join(' ')), Promise, console });
  vm.runInContext(code, ctx);
  return new Promise((resolve) => setTimeout(() => resolve(out.join('\n')), 20));
}

test('each query: output parses at its edition and runs', async () => {
  const resolved = resolveTargets(queries);
  const editions = Object.fromEntries(queries.map((q, i) => [q, edition(resolved[i])]));
  const targetsOf = Object.fromEntries(queries.map((q, i) => [q, resolved[i]]));
  console.log('# editions', JSON.stringify(editions));
  const failures = [];
  for (const [name, src] of Object.entries(programs)) {
    const expected = await run(src);
    assert.notEqual(expected, '', name);
    for (const q of queries) {
      const ecmaVersion = editions[q];
      let code;
      try {
        code = compile(src, q);
      } catch (e) {
        failures.push(`${q} ${name}: ${e.message}`);
        continue;
      }
      const bad = check(code, ecmaVersion, targetsOf[q]);
      if (bad) {
        failures.push(`${q} ${name}: ${bad}`);
        continue;
      }
      const got = await run(code).catch((e) => `threw ${e}`);
      if (got !== expected) failures.push(`${q} ${name}: ran to ${JSON.stringify(got)}, want ${JSON.stringify(expected)}`);
    }
  }
  assert.deepEqual(failures, []);
});
