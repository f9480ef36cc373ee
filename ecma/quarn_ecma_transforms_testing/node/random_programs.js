'use strict';
// Seeded random programs for differential checks of the JavaScript
// compressors: each kind of program aims at one family of rewrites (constant
// switches, loop tests, direct eval, BigInt, conversions, comparisons,
// spreads, floating-point chains, kept names, a script's globals, functions
// in blocks, binding orders, `void` in strings, directives), is compiled
// through one or more roads (minifySync with some options, or the transform's
// simplifier) and run in fresh vm contexts beside its input; what they log and
// throw must agree.
//
// Programs only do what a compressor must keep: no timing, no randomness, no
// function source text, no stack or message texts (errors are logged by their
// constructor's name), no `arguments` aliasing, no `.name` or `.length` of a
// function unless the road keeps names, and no unused conversion of an object
// other than through a `Math` call. Every loop is bounded.
const path = require('node:path');
const vm = require('node:vm');

const quarn = require(path.resolve(process.env.QUARN_ADDON || 'build/release/quarn.node'));

// ---- random source (mulberry32: small, and the same on every platform)

function random(seed) {
  let s = seed >>> 0;
  const next = () => {
    s = (s + 0x6d2b79f5) | 0;
    let t = Math.imul(s ^ (s >>> 15), 1 | s);
    t = (t + Math.imul(t ^ (t >>> 7), 61 | t)) ^ t;
    return ((t ^ (t >>> 14)) >>> 0) / 4294967296;
  };
  const r = {
    int: (n) => Math.floor(next() * n),
    pick: (a) => a[r.int(a.length)],
    chance: (p) => next() < p,
    times: (lo, hi, f) => Array.from({ length: lo + r.int(hi - lo + 1) }, (_, i) => f(i)),
  };
  return r;
}

// ---- program trees: a string, an array of parts (all kept), or a list
// whose entries the reducer may drop one by one.

const list = (...items) => ({ list: items });

function render(node) {
  if (typeof node === 'string') return node;
  if (Array.isArray(node)) return node.map(render).join(' ');
  return node.list.map(render).join(' ');
}

// Every (list, index) of the tree, outermost first.
function droppables(node, out = []) {
  if (typeof node === 'string') return out;
  const items = Array.isArray(node) ? node : node.list;
  if (!Array.isArray(node)) items.forEach((_, i) => out.push([node, i]));
  for (const item of items) droppables(item, out);
  return out;
}

// ---- running

function show(v) {
  if (typeof v === 'number') return Object.is(v, -0) ? '-0' : String(v);
  if (typeof v === 'string') return JSON.stringify(v);
  if (typeof v === 'bigint') return `${v}n`;
  if (Array.isArray(v)) return `[${Array.from(v, show).join(',')}]`;
  if (v === null || v === undefined || typeof v === 'boolean') return String(v);
  return typeof v;
}

function errorName(e) {
  if (e !== null && typeof e === 'object' && typeof e.constructor === 'function')
    return e.constructor.name;
  return show(e);
}

// Inputs are bounded by construction; a print that loops is stopped.
const kTimeout = 2000;

// What the program logs, then `threw <Name>` if it throws.
function run(code, timeout) {
  const lines = [];
  const context = vm.createContext({
    log: (...a) => lines.push(a.map(show).join(' ')),
    caught: (e) => lines.push(`caught ${errorName(e)}`),
  });
  try {
    vm.runInContext(code, context, timeout ? { timeout } : {});
  } catch (e) {
    if (e && e.code === 'ERR_SCRIPT_EXECUTION_TIMEOUT') lines.push('timed out');
    else lines.push(`threw ${errorName(e)}`);
  }
  return lines;
}

// ---- roads: how a program is compiled

const compilers = new Map();
function simplifier() {
  if (!compilers.has('simplify')) {
    const options = {
      jsc: { parser: { syntax: 'ecmascript' }, target: 'esnext', transform: { optimizer: { simplify: true } } },
      isModule: false,
    };
    compilers.set('simplify', new quarn.Compiler({ quarn: JSON.stringify(options), extensions: {} }));
  }
  return compilers.get('simplify');
}

// A road is a name: `minify <options>` or `simplify`.
function compile(road, code) {
  if (road === 'simplify') return simplifier().transformSync('/random.js', code).code;
  return quarn.minifySync(road.slice('minify '.length), 'random.js', code).code;
}

const kMinify = 'minify {}';
const kMangle = 'minify {"compress":{"passes":3},"mangle":true}';
const kNoMangle = 'minify {"compress":{},"mangle":false}';
// The top-level keys keep function names only: `keepClassnames` is not read.
const kKeepTop = 'minify {"keepFnames":true}';
const kKeepBoth =
  'minify {"compress":{"keep_fnames":true,"keep_classnames":true},"mangle":{"keep_fnames":true,"keep_classnames":true}}';
const kHoist = 'minify {"compress":{"hoist_funs":true,"hoist_vars":true}}';
// The program owns its top level: only for kinds that read no global they made.
const kTop = 'minify {"toplevel":true}';

// ---- pools

// Texts with lone surrogates, a pair, and code units above and below ASCII.
const kStrings = ['"x1"', '"b"', '"10"', '"9"', '""', '"a,b"', '"a"', '"\\ud800"', '"\\udc00x"',
  '"\\ud83d\\ude00"', '"\\uffff"', '"\\u00e9"', '"[object Object]"', '"1,2"', '" 1"'];

// ---- kinds of program; each takes a random source and gives a tree

// A `const` (or `let`, `var`) that a direct eval reads or writes, in a
// script's top level, a function, an arrow, a block or under a closure.
function evalConst(r) {
  const kind = r.pick(['const', 'const', 'let', 'var']);
  const value = r.pick(['1', '"s"', '[1]', 'null', '0.5']);
  const op = () => r.pick([
    'eval("a = 2");', 'eval("a++");', 'eval("a += 1");', 'eval("log(a)");', 'eval("b = a");',
    'eval("a = a");', 'a = a;', 'a = 3;', 'a++;', '(() => eval("a = 4"))();',
    '(function () { eval("a = 5"); })();', 'eval("var b = 7");', 'log((0, eval)("typeof a"));',
    'eval("let a = 9; log(a)");', 'log(eval("a"));', 'eval("a");', 'eval("{ a = 6; }");',
    '[a] = [8];', '({ a } = { a: 9 });', 'for (a of [1]) ;', 'eval("typeof a") == "number" && log("n");',
  ]);
  const body = [
    `${kind} a = ${value}; var b = 2;`,
    list(...r.times(1, 3, () => [`try { ${op()} } catch (e) { caught(e); }`])),
    'log(a, b);',
  ];
  switch (r.int(5)) {
    case 0: return body;
    case 1: return ['function f() {', body, '} f();'];
    case 2: return ['(() => {', body, '})();'];
    case 3: return ['{', body, '}', 'log(typeof a);'];
    default: return ['function g() { return function () {', body, 'return a; }; } log(g()());'];
  }
}

// A switch on a constant whose cases have tests of several types, bodies that
// declare functions, lexical bindings read across cases, breaks and returns.
function constantSwitch(r, n) {
  const lits = ['2', '"a"', '"2"', 'null', 'void 0', 'true', '0', '-0', 'NaN', '1n', '1 + 1', '"b"', '[]', 'undefined'];
  const disc = r.pick(lits);
  const cases = r.times(1, 5, (i) => i);
  const defaultAt = r.chance(0.5) ? r.int(cases.length + 1) : -1;
  const stmt = (i) => {
    const j = r.int(cases.length);
    return r.pick([
      `log("c${i}");`,
      `function f${i}() { return ${i}; } log("f", f${i}());`,
      `function f${i}() { return ${i}; }`,
      'break;',
      `log("g", typeof f${j}, typeof f${j} == "function" && f${j}());`,
      `let v${i} = ${i}; log(v${i});`,
      `var w${i} = ${i};`,
      `log(typeof v${j});`,
      `return ${i};`,
      `{ function h${i}() { return "h"; } log(h${i}()); }`,
      `if (d) { log("d"); break; }`,
    ]);
  };
  const clauses = [];
  cases.forEach((i) => {
    if (defaultAt === i) clauses.push(['default:', list(...new Set(r.times(0, 3, () => stmt(`d${n}`))))]);
    clauses.push([`case ${r.pick(lits)}:`, list(...new Set(r.times(0, 3, () => stmt(i))))]);
  });
  if (defaultAt === cases.length) clauses.push(['default:', list(...new Set(r.times(0, 3, () => stmt(`d${n}`))))]);
  const head = r.pick([`switch (${disc})`, `var d = ${disc}; switch (d)`, `const d = ${disc}; switch (d)`]);
  const prelude = head.startsWith('switch') ? `var d = ${r.pick(['0', '1'])}; ` : '';
  return [
    `function s${n}() { ${prelude}${head} {`, list(...clauses), '} log("end"); }',
    `try { log(s${n}()); } catch (e) { caught(e); }`,
  ];
}

// A loop whose body opens with `if (...) break` (or continue) reading a
// function the body declares, a lexical name in its dead zone, a `var`, or
// the loop's own counter, with closures over the counter.
function loopTest(r, n) {
  const bound = 1 + r.int(3);
  const t = r.int(3);
  const fn = `function f(x) { log("f", x); return x > ${t}; }`;
  const counting = `function k() { log("k", n); return ++n > ${bound}; }`;
  const leads = [
    ['if (f(i)) break;', fn],
    ['if (f(i)) continue;', fn],
    ['if (!f(i)) break;', fn],
    ['if (v) break;', `let v = i;`],
    ['if (v) continue;', `const v = i;`],
    ['if (!w) break;', `let w = i + 1;`],
    ['if (u) break;', `var u = i;`],
    [`if (i > ${t}) break;`, ''],
    ['if (g(i)) break;', ''],
    ['if (typeof f == "function" && f(i)) break;', fn],
    ['if (f(i) || v) break;', `${fn} let v = 0;`],
    ['if (c) break;', `class c {}`],
  ];
  const [lead, needed] = r.pick(leads);
  const body = list(
    ...new Set(r.times(0, 3, () => r.pick([
      'log("b", i);', 'n += 1;', 'out.push(() => i);', 'if (i == 1) continue;', '{ let v = 5; log(v); }',
      'var z = i;', 'log(typeof v);', `let q = i; out.push(() => q);`,
    ]))));
  const pre = r.chance(0.4) ? 'log("i", i);' : '';
  let loop;
  switch (r.int(8)) {
    case 0: loop = `for (var i = 0; i < 3; i++) { ${pre} ${lead}`; break;
    case 1: loop = `for (let i = 0; i < 3; i++) { ${pre} ${lead}`; break;
    case 2: loop = `for (const i of [0, 1, 2]) { ${pre} ${lead}`; break;
    case 3: loop = `for (var i in [5, 6, 7]) { ${pre} ${lead}`; break;
    case 4: loop = `var i = -1; while (++i < 3) { ${pre} ${lead}`; break;
    case 5: loop = `var i = 0; do { ${pre} ${lead}`; break;
    case 6:
      return [`function l${n}() { var n = 0, out = [];`, 'var i = 0; while (true) { if (k()) break;', body,
        counting, 'i++; }', 'log("done", n, out.map((h) => h()));', '}',
        `try { l${n}(); } catch (e) { caught(e); }`];
    default:
      return [`function l${n}() { var n = 0, out = [];`, 'for (var i = 0; ; i++) { if (k()) break;', body,
        counting, '}', 'log("done", n, out.map((h) => h()));', '}',
        `try { l${n}(); } catch (e) { caught(e); }`];
  }
  const close = loop.includes('do {') ? '} while (++i < 3);' : '}';
  const outer = lead.includes('g(i)') || r.chance(0.2)
    ? `function g(x) { log("g", x); return x > ${t}; } ${r.chance(0.3) ? 'var v = 1, f;' : ''}` : '';
  return [`function l${n}() { var n = 0, out = []; ${outer}`, loop, body, needed, close,
    'log("done", n, typeof i, out.map((h) => h()));', '}', `try { l${n}(); } catch (e) { caught(e); }`];
}

// BigInt and Number mixed by operators, in used and unused places.
function bigIntMix(r) {
  const leaves = ['1n', '0n', '2n', '-1n', '10n', '1', '0', '2', '-1', '0.5', '"1"', '"a"', 'true', 'null',
    'undefined', 'NaN', 'x', 'y'];
  const binary = ['+', '-', '*', '/', '%', '**', '&', '|', '^', '<<', '>>', '>>>', '<', '>', '<=', '>=',
    '==', '!=', '===', '!==', '&&', '||', '??'];
  const expr = (d) => {
    const k = d > 1 ? 0 : r.int(6);
    if (k <= 1) return r.pick(leaves);
    if (k === 2) return `${r.pick(['+', '-', '~', '!', 'typeof ', 'void '])}(${expr(d + 1)})`;
    if (k === 3) {
      const f = r.pick(['Math.max', 'Math.abs', 'Number', 'BigInt', 'String', 'Math.floor', 'isNaN', 'BigInt.asIntN']);
      return f === 'BigInt.asIntN' ? `${f}(8, ${expr(d + 1)})` : `${f}(${expr(d + 1)})`;
    }
    return `(${expr(d + 1)}) ${r.pick(binary)} (${expr(d + 1)})`;
  };
  const stmt = () => {
    const e = expr(0);
    return r.pick([`log(${e});`, `${e};`, `void (${e});`, `log((${e}, 1));`, `log([${e}, 1][1]);`, `var z = ${e};`,
      `if (${e}) log("t"); else log("f");`, `log((${e}) ? 1 : 2);`, `log(typeof (${e}));`, `(${e}) && log("y");`]);
  };
  const values = ['1n', '2', '-1n', '"3"', '0', 'true'];
  return ['function b(x, y) {', list(...r.times(1, 4, () => [`try { ${stmt()} } catch (e) { caught(e); }`])), '}',
    list(...r.times(1, 2, () => `b(${r.pick(values)}, ${r.pick(values)});`))];
}

// `Math` calls whose arguments convert objects with `valueOf` (or a Symbol, a
// BigInt, an object whose conversion throws), with the results unused.
function mathConversions(r) {
  const one = ['floor', 'ceil', 'abs', 'round', 'trunc', 'sign', 'sqrt', 'fround', 'clz32', 'log', 'exp', 'cbrt', 'max', 'min'];
  const two = ['max', 'min', 'pow', 'atan2', 'hypot', 'imul'];
  const arg = () => r.pick(['x', 'y', 'x', 'y', '1', '2.5', 'V(3, "i")']);
  const call = () => (r.chance(0.6) ? `Math.${r.pick(one)}(${arg()})` : `Math.${r.pick(two)}(${arg()}, ${arg()})`);
  const stmt = () => r.pick([`${call()};`, `${call()};`, `var t = ${call()};`, `log(${call()});`, `${call()} || log("z");`,
    `void ${call()};`, `(${call()}, ${call()});`, `if (${call()}) {}`, `${call()} ? 1 : 2;`, `[${call()}];`, `-${call()};`]);
  const args = ['V(1, "a")', 'V(2.5, "b")', '3', '"4"', 'Symbol()', '1n', 'null', '{ valueOf() { throw new RangeError("v"); } }',
    '[7]', '{ toString() { log("toString"); return "5"; } }', 'V(-0, "c")'];
  return ['function V(n, tag) { return { valueOf() { log("valueOf", tag); return n; } }; }',
    'function m(x, y) {', list(...r.times(1, 4, stmt)), 'return "r"; }',
    list(...r.times(1, 3, () => `try { log(m(${r.pick(args)}, ${r.pick(args)})); } catch (e) { caught(e); }`))];
}

// Relational and equality operators between arrays, strings (lone surrogates
// among them), numbers and other primitives, as values and as conditions.
function comparisons(r) {
  const arrays = ['[]', '[1]', '[-1, "a"]', '["a"]', '[2]', '[10]', '[9]', '[[1], [2]]', '[null]', '[undefined]',
    '["\\ud800"]', '[1, 2]', '["b", 1]', '[0.5]', '[-0]'];
  const others = ['2', '10', '-1', '0', '-0', 'NaN', 'Infinity', '1e21', '0.1', 'true', 'false', 'null', 'undefined', '{}'];
  const operand = () => (r.chance(0.4) ? r.pick(arrays) : r.chance(0.6) ? r.pick(kStrings) : r.pick(others));
  const op = () => r.pick(['<', '>', '<=', '>=', '<', '>', '==', '!=']);
  const cmp = () => `${operand()} ${op()} ${operand()}`;
  const stmt = () => r.pick([`log(${cmp()});`, `log((${cmp()}) || 5);`, `log((${cmp()}) && "y");`, `log(${cmp()} ? 1 : 2);`,
    `if (${cmp()}) log("t"); else log("f");`, `log(!(${cmp()}));`, `var q = ${cmp()}; log(q);`,
    `log(${cmp()}, ${cmp()});`, `var A = ${r.pick(arrays)}; log(A ${op()} ${operand()});`]);
  return list(...r.times(1, 5, stmt));
}

// String spreads in array literals (and calls), printed through the
// conversions that join arrays.
function stringSpreads(r) {
  const strs = ['"ab"', '""', '"a"', '"\\ud83d\\ude00x"', '"\\ud800a"', '"\\u00e9"', '"1,2"', '"abc"'];
  const elems = ['3.5', 'false', 'null', 'undefined', '"x"', '[1, 2]', '0', '-0', '[]'];
  const elem = () => (r.chance(0.5) ? `...${r.pick(strs)}` : r.chance(0.2) ? `...[${r.pick(elems)}, ${r.pick(elems)}]` : r.pick(elems));
  const arr = () => `[${r.times(1, 4, elem).join(', ')}]`;
  const use = () => r.pick([`${arr()} + ""`, `${arr()} + 1`, '`${' + arr() + '}`', `${arr()}.length`, `${arr()}.join("|")`,
    `${arr()}[${r.int(3)}]`, `String(${arr()})`, `${arr()} == "a,b"`, `JSON.stringify(${arr()})`,
    `Math.max(...${r.pick(['"123"', '"19"', '""'])})`, `n(...${r.pick(strs)})`, `[...${arr()}].reverse() + ""`,
    `"" + [...${r.pick(strs)}, ...${r.pick(strs)}]`, `${arr()} < "b"`]);
  return ['function n() { return Array.from(arguments).join("-") + "/" + arguments.length; }',
    list(...r.times(1, 4, () => `log(${use()});`))];
}

// Chains of `*` (and `/`, `+`, `-`) over an unknown operand and constants
// whose products round differently when regrouped.
function floatChains(r) {
  const consts = ['24', '60', '60', '365.2425', '0.1', '10', '1e308', '3', '7', '0.5', '-1', '-0', '1e-300', '3.3', '2', '1000',
    '4', '0.25', '1.1'];
  const term = () => (r.chance(0.3) ? 'x' : r.chance(0.15) ? 'y' : r.pick(consts));
  const chain = () => {
    const ops = r.chance(0.7) ? ['*'] : ['*', '*', '/', '+', '-'];
    const parts = r.times(2, 4, term);
    if (!parts.includes('x')) parts.splice(r.int(parts.length + 1), 0, 'x');
    let text = parts[0];
    for (const p of parts.slice(1)) {
      const o = r.pick(ops);
      text = r.chance(0.15) ? `${text} ${o} (${p} ${r.pick(ops)} ${r.pick(consts)})` : `${text} ${o} ${p}`;
    }
    return text;
  };
  const inputs = ['2 * 365.2425', '3', '0', '-0', 'NaN', 'Infinity', '1e308', '0.1', '"3"', '2 ** 53 + 2', '-7.5', '1 / 3',
    'true', 'null', '[2]', '5e-324', '1e-308', '2', '86400', '"a"'];
  const fns = r.times(1, 3, (i) => `function p${i}(x, y) { return ${chain()}; }`);
  const calls = list(...r.times(1, 4, () => {
    const i = r.int(fns.length);
    return `log(p${i}(${r.pick(inputs)}, ${r.pick(inputs)}));`;
  }));
  return [fns.join(' '), calls];
}

// Names of functions and classes, read through `.name`; only for roads that
// keep names (without `classes`, functions only).
function keptNames(r, n, classes = true) {
  const decls = [
    ['function foo() {}', 'foo'], ['var bar = function () {};', 'bar'], ['var baz = () => {};', 'baz'],
    ['let qux = class {};', 'qux'], ['class K {}', 'K'], ['var cls = class {};', 'cls'],
    ['var inner = function named() {};', 'inner'], ['const arrow = async () => {};', 'arrow'],
    ['var [pat = () => {}] = [];', 'pat'], ['var { obj = class {} } = {};', 'obj'],
    ['var dflt; ({ dflt = function () {} } = {});', 'dflt'], ['var asg; asg = function () {};', 'asg'],
    ['var gen = function* () {};', 'gen'], ['let o = { m() {}, p: () => {}, q: function () {} };', 'o.m, o.p, o.q'],
    ['class S { static s() {} }', 'S, S.s'], ['var bound = function () {}.bind(null);', 'bound'],
    ['function h(fn = function () {}) { return fn; } var hp = h();', 'hp'],
    ['var alias = function () {}; var alias2 = alias;', 'alias2'], ['var nested = { k: class {} }.k;', 'nested'],
    ['var [[deep = () => 0]] = [[]];', 'deep'],
  ];
  const pool = classes ? decls : decls.filter(([decl]) => !/\bclass\b/.test(decl));
  const picked = [...new Set(r.times(1, 4, () => r.pick(pool)))];
  const body = list(...picked.map(([decl, read]) => {
    const reads = `log(${read.split(', ').map((x) => `${x}.name`).join(', ')});`;
    return r.chance(0.5) ? `{ ${decl} ${reads} }` : `${decl} ${reads}`;
  }));
  return r.chance(0.5)
    ? [`function w${n}() {`, body, `} w${n}();`]
    : [`(function () {`, body, `})();`];
}

// A script's global `var`s written from functions, and blocks at its top
// level holding `let`, `var` and functions, read back through `globalThis`
// (code out of the minifier's sight).
function scriptGlobals(r, n) {
  const g = `g${n}`;
  const value = () => r.pick(['1', '"s"', '{ a: 1 }', '[2]', 'v', 'null']);
  const pieces = [
    () => [`var ${g} = ${r.pick(['0', '{}', 'undefined'])};`, `function set${n}(v) { ${g} = ${value()}; }`,
      r.chance(0.7) ? `set${n}(${r.pick(['5', '"t"'])});` : ''],
    () => [`var ${g};`, `function init${n}() { ${g} = ${value()}; return ${r.chance(0.5) ? g : '0'}; }`,
      `${r.chance(0.5) ? 'log(' : '('}init${n}());`],
    () => [`{ let f = ${r.int(3)}; var ${g} = ${value().replace('v', 'f')};`,
      r.chance(0.5) ? `function b${n}() { return ${g}; }` : '', 'log(f, f); }'],
    () => [`{ function ${g}() { return ${r.chance(0.5) ? g : '1'}; }`, r.chance(0.5) ? 'let q = 2; log(q, q);' : 'log(1);', '}'],
    () => [`switch (${r.int(2)}) { case 0: var ${g} = 3; case 1: function k${n}() {} let z = 1; log(z, z); }`],
    () => [`for (var ${g} = 0; ${g} < 2; ${g}++) { let z = ${g}; log(z, z); }`],
    () => [`var ${g} = 1; (function () { ${g}++; })();`],
  ];
  const reads = `log(typeof globalThis.${g}, typeof globalThis.k${n}, JSON.stringify(globalThis.${g}));`;
  return [r.pick(pieces)(), reads];
}

// Plain, async and generator functions declared in blocks and switch cases
// (only plain ones reach the function around them in sloppy code), read
// after their block, beside globals or outer bindings of the same name.
function blockFunctions(r, n) {
  const kind = () => r.pick(['function', 'function', 'async function', 'function*', 'async function*']);
  const decl = (name) => `${kind()} ${name}() { return 1; }`;
  const read = (name) => r.pick([`log(typeof ${name});`, `log(${name} === undefined, typeof ${name});`,
    `try { log(typeof ${name}, ${name}.constructor.name); } catch (e) { caught(e); }`]);
  const inner = r.pick([
    `{ ${decl('h')} ${r.chance(0.5) ? read('h') : ''} }`,
    `switch (${r.int(3)}) { case 1: ${decl('h')} ${r.chance(0.5) ? 'break;' : ''} case 2: log("c"); }`,
    `if (${r.pick(['0', '1'])}) { ${decl('h')} }`,
    `{ ${decl('h')} { ${decl('h')} } }`,
    `{ let t = 1; { ${decl('h')} } log(t, t); }`,
    `try { ${decl('h')} } finally { log("f"); }`,
  ]);
  const outer = r.pick(['', 'var h = 5;', 'let h = 6;', 'function h() { return 0; }']);
  const body = [outer.startsWith('let') ? '' : outer, inner, `try { ${read('h')} } catch (e) { caught(e); }`];
  switch (r.int(3)) {
    case 0: return [`function w${n}() {`, body, `} w${n}();`];
    case 1: return ['globalThis.h = 7;', body];
    default: return [`(() => { ${outer.startsWith('let') ? outer : ''}`, body, '})();'];
  }
}

// Orders a value or a name must keep: a `delete` of a member before a `var`'s
// initializer, closures before `for (let|const ... in/of ...)` naming its
// binding, `const` loop heads with closures and writes in the body, defaults
// reading later parameters, and parameters named like global values.
function bindingOrders(r, n) {
  const pieces = [
    () => [`function d${n}() { try { delete o.${r.pick(['p', 'q'])}; } catch (e) { caught(e); }`,
      `var o = ${r.pick(['0', '"s"', '{ p: 1 }', 'null', '1n'])}; log(typeof o); } d${n}();`],
    () => {
      const head = r.pick(['const', 'let']);
      const loop = r.pick([`for (${head} a in { k: 1 })`, `for (${head} a of [3])`, `for (${head} [a] of [[4]])`]);
      return [`var fs = []; var a = { q: 1 };`, r.pick(['log(a.q);', 'fs.push(() => a);', 'a.q++;', 'g(a);']),
        `${loop} { log(a); fs.push(() => a); }`, 'log(fs.map((h) => typeof h()));'];
    },
    () => [`var fs = []; for (var m = 0; m < 2; m++) { fs.push(function () { return m; });`,
      `for (${r.pick(['const', 'let'])} m ${r.pick(['in {}', 'of []', 'in { z: 1 }'])}) { log(m); } }`,
      'log(fs.map((h) => h()));'],
    () => {
      const right = r.pick(['[() => i, 2]', '[1, 2]', '[2, () => i]']);
      const write = r.pick(['i++', 'i = 3', 'i += 1', 'log(i)']);
      return [`var fs = []; for (const i of ${right}) fs.push(() => ${write});`,
        'for (const h of fs) try { log(h()); } catch (e) { caught(e); }'];
    },
    () => {
      const later = r.pick(['...i', 'i', '[i]', '{ i }']);
      const dflt = r.pick(['i', 'i[0]', 'typeof i', '() => i']);
      const first = r.pick([`x = ${dflt}`, `{ x = ${dflt} } = {}`, `[x = ${dflt}] = []`]);
      return [`var i = [9]; try { (function (y, ${first}, ${later}) { log(typeof x); })(0); } catch (e) { caught(e); }`,
        `try { ((${first}, ${later}) => log(typeof x))(); } catch (e) { caught(e); }`];
    },
    () => {
      const name = r.pick(['undefined', 'NaN', 'Infinity']);
      const use = r.pick([`typeof ${name} == "undefined"`, `${name} === ${name}`, `${name} !== ${name}`, `-${name}`,
        `${name} > 1e308`, `"a" + ${name}`, `\`\${${name}}\``, `!${name}`, `${name} instanceof Object`,
        `[${name}].indexOf(${name})`, `${name} ? 1 : 2`, `${name} == null`]);
      const arg = r.pick(['1n', '3', '"x"', 'null', '0', '{}']);
      return r.chance(0.5)
        ? [`function p${n}(${name}) { log(${use}); } p${n}(${arg});`]
        : [`function p${n}() { var ${name} = ${arg}; log(${use}); } p${n}();`,
          `function s${n}(${name}) { switch (${name}) { case ${name}: log("same"); } } s${n}(${arg});`];
    },
  ];
  return [`function g(v) { log("g", typeof v); return v; }`, list(...r.times(1, 3, () => r.pick(pieces)()))];
}

// `void` of code that runs, inside a concatenation or a template.
function voidInStrings(r) {
  const effect = () => r.pick(['log("side")', 'g()', 'x++', 'o.p']);
  const use = () => r.pick([`"a" + void ${effect()}`, `void ${effect()} + "b"`, '`a${void ' + effect() + '}`',
    '`${void ' + effect() + '}b`', `"" + void 0`, `[void ${effect()}] + ""`]);
  return ['var x = 0, o = { get p() { log("get"); return 1; } }; function g() { log("g"); }',
    list(...r.times(1, 3, () => `log(${use()});`)), 'log(x);'];
}

// Directives before code that the hoisting options move: functions declared
// after calls, `var`s after the `let`s they read, in the script and in
// functions.
function directives(r, n) {
  const mode = `function mode() { return this === undefined ? "strict" : "sloppy"; }`;
  const body = () => list(
    r.pick(['log(mode());', 'log(m2());', '']),
    r.pick([`let k = ${r.int(3)}; var b = k; log(b);`, `var b = ${r.int(3)}; let k = b; log(k);`,
      'let k = g(1); var b = g(2); log(k, b);', '']),
    r.pick(['function m2() { return typeof this; }', 'var v = 1; function m2() { return v; }']),
  );
  const use = r.pick(['"use strict";', '"use strict"; "other";', "'use strict';", '']);
  return r.chance(0.5)
    ? [use, `function g(v) { log("g", v); return v; } ${mode}`, body()]
    : [`function g(v) { log("g", v); return v; } ${mode}`, `function w${n}() {`, use, body(), `} w${n}();`];
}

// A few pieces of the others in one function: the rewrites meet.
function mixed(r, n) {
  const pieces = [evalConst, constantSwitch, loopTest, bigIntMix, comparisons, stringSpreads, floatChains];
  return list(...r.times(2, 3, (i) => r.pick(pieces)(r, `${n}_${i}`)));
}

// The roads of each kind. The simplifier takes only the kinds whose values
// convert nothing: its purity rules count some conversions (of a declared
// name, of BigInt operands) as free.
const kinds = {
  'eval const': { make: evalConst, roads: [kMinify, kNoMangle] },
  'constant switch': { make: constantSwitch, roads: [kMinify, kNoMangle] },
  'loop test': { make: loopTest, roads: [kMinify, kMangle] },
  'bigint and number': { make: bigIntMix, roads: [kMinify, kNoMangle] },
  'math conversions': { make: mathConversions, roads: [kMinify, kMangle] },
  comparisons: { make: comparisons, roads: [kMinify, 'simplify'] },
  'string spreads': { make: stringSpreads, roads: [kMinify, 'simplify'] },
  'float chains': { make: floatChains, roads: [kMinify, 'simplify'] },
  'kept names': { make: keptNames, roads: [kKeepBoth] },
  'kept function names': { make: (r, n) => keptNames(r, n, false), roads: [kKeepTop] },
  mixed: { make: mixed, roads: [kMinify, kMangle, kHoist] },
  'script globals': { make: scriptGlobals, roads: [kMinify, kNoMangle, kHoist] },
  'block functions': { make: blockFunctions, roads: [kMinify, kHoist, kTop] },
  'binding orders': { make: bindingOrders, roads: [kMinify, kMangle, kTop] },
  'void in strings': { make: voidInStrings, roads: [kMinify, kTop] },
  directives: { make: directives, roads: [kHoist, kTop] },
};

// ---- checking

const same = (a, b) => a.length === b.length && a.every((x, i) => x === b[i]);

// Whether a run of the input can be compared: it compiles (a generated
// program may repeat a lexical name).
const comparable = (expected) => !expected.includes('threw SyntaxError');

// The difference of `code` on `road` ({ out, expected, actual }), or null.
function difference(road, code, expected = run(code, kTimeout)) {
  if (!comparable(expected)) return null;
  let out;
  try {
    out = compile(road, code);
  } catch (e) {
    return { out: `(compiling threw ${String(e && e.message).split('\n')[0]})`, expected, actual: [] };
  }
  const actual = run(out, kTimeout);
  return same(actual, expected) ? null : { out, expected, actual };
}

// Drops list entries while the difference stays.
function reduce(road, tree, prefix, budget = 400) {
  let progress = true;
  while (progress && budget > 0) {
    progress = false;
    for (const [node, i] of droppables(tree)) {
      if (budget-- <= 0) break;
      const [item] = node.list.splice(i, 1);
      if (difference(road, prefix + render(tree))) {
        progress = true;
        break;
      }
      node.list.splice(i, 0, item);
    }
  }
  return tree;
}

function report(kind, seed, index, road, prefix, tree) {
  const original = prefix + render(tree);
  reduce(road, tree, prefix);
  const code = prefix + render(tree);
  const d = difference(road, code) || difference(road, original);
  return [
    `${kind}: seed ${seed}, program ${index}, ${road}${prefix ? ', strict' : ''}` +
      ` (reduced from ${original.length} to ${code.length} characters)`,
    `input:    ${code}`,
    `output:   ${d.out}`,
    `input logs:  ${JSON.stringify(d.expected)}`,
    `output logs: ${JSON.stringify(d.actual)}`,
  ].join('\n');
}

// Runs `count` programs of `kind` from `seed`; gives the reports of the
// programs that differ (at most `limit`).
function check(kind, seed, count, limit = 1) {
  const { make, roads } = kinds[kind];
  const r = random(seed);
  const failures = [];
  for (let i = 0; i < count && failures.length < limit; i++) {
    const tree = make(r, i);
    const prefix = r.chance(0.25) ? '"use strict"; ' : '';
    const code = prefix + render(tree);
    const expected = run(code);
    if (!comparable(expected)) continue;
    const road = roads.find((road) => difference(road, code, expected));
    if (road) failures.push(report(kind, seed, i, road, prefix, tree));
  }
  return failures;
}

module.exports = { kinds, random, render, run, compile, difference, check };
