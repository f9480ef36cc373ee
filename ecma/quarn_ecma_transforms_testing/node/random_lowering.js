'use strict';
// Seeded random scripts for differential checks of the lowering: scopes the
// lowering must keep apart where names meet. Each program mixes `eval` and
// `with` in blocks and loops, sloppy block functions at the top and in loops
// (declared twice, in switches), functions and vars named like parameters
// beside defaults that close over them, closures in loops made before and
// after a `let`/`const`, for heads beside an object rest, and async arrows in
// blocks. A program is compiled for a target, its output parsed at the
// target's edition and run in a fresh vm context beside its input: the logs
// must agree.
//
// Programs use no timing, randomness, function source text or messages;
// every loop is bounded.
const path = require('node:path');
const vm = require('node:vm');
const { random } = require('./random_programs.js');

const quarn = require(path.resolve(process.env.QUARN_ADDON || 'build/release/quarn.node'));

const targets = {
  es5: { config: { jsc: { target: 'es5' }, isModule: false }, edition: 5 },
  es2015: { config: { jsc: { target: 'es2015' }, isModule: false }, edition: 2015 },
  'ie 11': { config: { env: { targets: 'ie 11' }, isModule: false }, edition: 5 },
};

// ---- fragments: each a statement list over the names of `names`

const names = ['a', 'b', 'x'];

function value(r) {
  return r.pick(['1', '2', '"s"', 'null', '[3]']);
}

// What an eval's text does with a name (or nothing). A `const` turned `var`
// takes an assignment the lowering cannot see: only others are assigned.
function evalText(r, n, assignable) {
  const texts = ['""', `"${n}"`, `"typeof ${n}"`, '"0"'];
  if (assignable) texts.push(`"${n} = 7"`);
  return r.pick(texts);
}

// A block statement that may use eval or `with` (`with` only sloppy).
function scopeUse(r, n, strict, assignable = true) {
  const uses = [`log(typeof eval(${evalText(r, n, assignable)}));`, `eval(${evalText(r, n, assignable)});`];
  if (!strict) uses.push(`with ({}) log(typeof ${n});`, 'with ({}) 0;');
  if (!strict && assignable) uses.push(`with ({ ${n}: 5 }) ${n} = 0;`);
  return r.pick(uses);
}

// A block binding and whether it may be assigned.
function blockBinding(r, n) {
  return r.pick([[`let ${n} = ${value(r)};`, true], [`const ${n} = ${value(r)};`, false], [`class ${n} {}`, true]]);
}

const fragments = {
  evalBlock(r, strict) {
    const n = r.pick(names);
    const outer = r.pick([`var ${n} = ${value(r)};`, '', `let ${n} = ${value(r)};`]);
    const [binding, assignable] = blockBinding(r, n);
    const inner = `{ ${binding} ${scopeUse(r, n, strict, assignable)} log(typeof ${n}); }`;
    const fn = r.chance(0.5);
    const body = `${outer} ${inner} log(${outer ? n : `typeof ${n}`});`;
    return fn ? `(function () { ${body} })();` : `{ ${body} }`;
  },
  evalLoop(r, strict) {
    const n = r.pick(names);
    const counted = r.chance(0.5);
    const head = counted ? `let ${n} = 0; ${n} < 3; ${n}++` : `const ${n} of [0, 1, 2]`;
    const [binding, assignable] = blockBinding(r, 'q');
    const parts = r.times(1, 3, () =>
      r.pick([
        `fs.push(function () { return ${n}; });`,
        scopeUse(r, n, strict, counted),
        `{ ${binding} ${scopeUse(r, 'q', strict, assignable)} }`,
        `if (fs.length > 4) break;`,
        `if (fs.length === 1) continue;`,
      ]),
    );
    const fn = `f${r.int(1000)}`;
    return `var fs = []; function ${fn}() { let ${n} = 9; for (${head}) { ${parts.join(' ')} } ` +
      `${scopeUse(r, n, strict)} return ${n}; } ` +
      `log(${fn}(), fs.length, fs.map(function (g) { return g(); }).join());`;
  },
  blockFunctions(r, strict) {
    const n = r.pick(['h', 'k']);
    const forms = [
      `{ function ${n}() { return 1; } } log(typeof ${n}, typeof globalThis.${n});`,
      `for (let i = 0; i < 2; i++) { fs.push(function () { return i; }); { function ${n}() { return i; } } } log(typeof ${n});`,
      `{ function ${n}(p) { return 1; } function ${n}() { return 2; } log(${n}()); } log(typeof ${n});`,
      `switch (${r.int(2)}) { case 0: { function ${n}(a) { return 'a'; } } default: function ${n}() { return 'd'; } } log(typeof ${n});`,
      `function ${n}() { return 0; } { function ${n}() { return 3; } } log(${n}(), globalThis.${n}());`,
      `eval(); { function ${n}() {} for (let ${n} in { p: 1 }) log(${n}); }`,
      `(function () { { function ${n}() { return 4; } } log(typeof ${n}); })();`,
    ];
    return `var fs = []; ${r.pick(forms)}`;
  },
  paramNames(r) {
    const p = r.pick(['x', 'y']);
    const param = r.pick([`${p} = 0`, `{ ${p} } = {}`, `[${p}] = []`]);
    const other = r.pick([`g = function () { return ${p}; }`, `g = () => typeof ${p}`, 'g = 1']);
    const body = r.pick([
      `function ${p}() { return 1; } log(typeof ${p});`,
      `var ${p} = 2; log(typeof g === 'function' ? g() : g, ${p});`,
      `var ${p}; log(${p}); ${p} = 3; log(typeof g === 'function' ? g() : g);`,
    ]);
    const kind = r.pick(['function', 'function*']);
    const call = kind === 'function' ? '(5)' : '(5).next()';
    return `(${kind} (${param}, ${other}) { ${body} })${call};`;
  },
  loopClosures(r) {
    const head = r.pick(['let i = 0; i < 3; i++', 'const i of [0, 1, 2]', 'let i in { p: 0, q: 1 }']);
    const decl = r.pick(['let', 'const']);
    const before = r.chance(0.5);
    const push = 'fs.push(function () { return b; });';
    const d = `${decl} b = String(i) + 'v';`;
    return `var fs = []; for (${head}) { ${before ? push + ' ' + d : d + ' ' + push} } log(fs.map(function (f) { return f(); }).join());`;
  },
  forHeadRest(r) {
    const kind = r.pick(['of [1, 2]', 'in { p: 1, q: 2 }']);
    return r.pick([
      `for (var y ${kind}) { var { ...i } = { a: y }; } log(y, JSON.stringify(i));`,
      `for (var y ${kind}) { var { ...i } = { a: 1 }, z = i; } log(y, z.a);`,
    ]);
  },
  asyncArguments(r) {
    return r.pick([
      '{ let f = async () => arguments; log(typeof f); }',
      'if (1) { let f = async () => typeof arguments; f().then(log); }',
      'function w() { { let f = async () => arguments[0]; return f(); } } w("w").then(log);',
    ]);
  },
};

function program(r, strict, kinds = Object.keys(fragments)) {
  // At the script's top: a block function there is the global's.
  const parts = r.times(1, 3, () => fragments[r.pick(kinds)](r, strict));
  return (strict ? '"use strict"; ' : '') + parts.join('\n');
}

// ---- running

// What a script logs in a fresh context, with its promise jobs run.
async function run(code) {
  const lines = [];
  const show = (v) => (typeof v === 'string' ? JSON.stringify(v) : String(v));
  const context = vm.createContext({ log: (...a) => lines.push(a.map(show).join(' ')) });
  try {
    vm.runInContext(code, context, { timeout: 1000 });
  } catch (e) {
    lines.push(e && e.code === 'ERR_SCRIPT_EXECUTION_TIMEOUT' ? 'timed out' : `threw ${e && e.constructor && e.constructor.name}`);
  }
  await new Promise((resolve) => setImmediate(resolve));
  return lines.join('\n');
}

const compilers = new Map();
function compile(target, code) {
  if (!compilers.has(target))
    compilers.set(target, new quarn.Compiler({ quarn: JSON.stringify(targets[target].config), extensions: {} }));
  return compilers.get(target).transformSync('/random.js', code).code;
}

// Checks `count` programs from `seed` at every target, sloppy and strict;
// returns the first disagreements (at most `limit`), each with what to
// reproduce it by.
// `kinds` narrows the fragments to some of `fragments`' names.
async function check(seed, count, { limit = 3, acorn, kinds } = {}) {
  const found = [];
  for (let i = 0; i < count && found.length < limit; i++) {
    const r = random(seed + i);
    const strict = r.chance(0.3);
    const src = program(r, strict, kinds);
    const expected = await run(src);
    if (/threw SyntaxError/.test(expected)) continue;
    for (const target of Object.keys(targets)) {
      let out;
      try {
        out = compile(target, src);
        acorn.parse(out, { ecmaVersion: targets[target].edition, sourceType: 'script' });
      } catch (e) {
        found.push({ seed: seed + i, target, src, out, why: `${e.message}` });
        break;
      }
      const got = await run(out);
      if (got !== expected) {
        found.push({ seed: seed + i, target, src, out, why: `logged\n${got}\nnatively\n${expected}` });
        break;
      }
    }
  }
  return found;
}

module.exports = { targets, fragments, program, run, compile, check };
