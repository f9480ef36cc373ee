'use strict';
// Comments inside parentheses the printer drops: after `return`, `throw` and
// `yield`, before a postfix `++`, after an arrow's `async`, a line break would
// end the statement. Each program runs natively and after every road
// (transformSync at each target, minifySync with and without comments); what
// it logs must agree. Fixed rows first, then seeded random programs.
const test = require('node:test');
const assert = require('node:assert/strict');
const vm = require('node:vm');
const acorn = require('acorn');
const quarn = require('./load.js');
const { random } = require('../../../ecma/quarn_ecma_transforms_testing/node/random_programs.js');

const editions = { es5: 5, es2015: 2015, es2017: 2017, esnext: 'latest' };

function roads() {
  const list = [];
  for (const target of Object.keys(editions)) {
    const c = new quarn.Compiler({ quarn: JSON.stringify({ jsc: { target }, isModule: false }), extensions: {} });
    list.push({
      name: target,
      run: (src) => {
        const code = c.transformSync('a.js', src).code;
        acorn.parse(code, { ecmaVersion: editions[target], sourceType: 'script' });
        return code;
      },
      release: () => c.release(),
    });
  }
  for (const options of [{ format: { comments: 'all' } }, { compress: false, mangle: false, format: { comments: 'all' } }, {}])
    list.push({
      name: `minify ${JSON.stringify(options)}`,
      run: (src) => quarn.minifySync(JSON.stringify(options), 'a.js', src).code,
      release: () => {},
    });
  return list;
}

function run(code) {
  const lines = [];
  // A function's text changes with its print: only its kind is logged.
  const show = (v) => (typeof v === 'function' ? 'function' : typeof v === 'object' ? JSON.stringify(v) : String(v));
  const log = (...a) => lines.push(a.map(show).join(' '));
  try {
    vm.runInNewContext(code, { log }, { timeout: 5000 });
  } catch (e) {
    lines.push(`throws ${e && e.constructor ? e.constructor.name : e}`);
  }
  return lines.join('\n');
}

function check(src, list) {
  const want = run(src);
  for (const road of list) {
    let out;
    try {
      out = road.run(src);
    } catch (e) {
      assert.fail(`${road.name}: ${JSON.stringify(src)} fails: ${e.message}`);
    }
    assert.equal(run(out), want, `${road.name}: ${JSON.stringify(src)}\n=> ${JSON.stringify(out)}`);
  }
}

test('a comment inside parentheses keeps a restricted production whole', () => {
  const list = roads();
  try {
    for (const src of [
      'function f(items) { return ( // keep\n items ).filter(Boolean); } log(f([0, 1, 2]));',
      'function f(d) { return ((d.h // c\n ) || clearTimeout)(d.x); } log(f({ h: (x) => x + 1, x: 1 }));',
      'function f() { throw ( // c\n new Error("x") ).name; } try { f(); } catch (e) { log(e); }',
      'function* g() { yield ( // c\n 1 ).toString(); } log(g().next());',
      'var q = 1; ( q // c\n )++; log(q);',
      'var o = { q: 1 }; ( o.q /* c\n */ )--; log(o.q);',
      'var f = async ( // c\n x ) => x; log(typeof f(1).then);',
      'var f = async ( x // c\n ) => x; log(typeof f(1).then);',
      'function f(a) { return ( /* c\n */ a ).length; } log(f([1]));',
    ])
      check(src, list);
  } finally {
    for (const r of list) r.release();
  }
  // The comment stays, inside the parentheses.
  const min = (src) => quarn.minifySync('{"format":{"comments":"all"}}', 'a.js', src).code;
  assert.equal(min('var f = async ( // c\n x ) => x;'), 'var f=async(// c\na)=>a;');
  assert.equal(min('function f(a) { return ( // c\n a ).b; }'), 'function f(n){return(// c\nn.b)}');
});

test('an argument that assigns to a pattern loads in V8', () => {
  const list = roads();
  try {
    for (const src of [
      'var y; function g(a, b) { return [a, b]; } log(g([0], ([y] = [1])), y);',
      'var y, a = 0; function g(a, b) { return b; } log(g(a += 1, ({ y } = { y: 2 })), y);',
      'var y; function g(...r) { return r.length; } log(g([0], ...([y] = [[3]])), y);',
      'var y; function G(a, b) { this.b = b; } log(new G([0], ([y] = [4])).b, y);',
    ])
      check(src, list);
  } finally {
    for (const r of list) r.release();
  }
});

// A comment, or none; most of them end a line.
const comments = ['', '', '// c\n', '/* c\n */', '/* c */', '// a\n/* b */', '/*\n*/ // d\n'];

// Operands built from `o` (an object with a number, a string, a method and an
// array) and `n`, a number, each in parentheses with comments inside.
function operand(r, depth) {
  const c = () => r.pick(comments);
  const paren = (e) => `(${c()} ${e} ${c()})`;
  const leaf = r.pick(['n', 'o.v', 'o.s', 'o.a', '"t"', '2', 'o']);
  if (depth <= 0) return r.int(3) ? leaf : paren(leaf);
  const sub = () => operand(r, depth - 1);
  switch (r.int(11)) {
    case 0: return paren(`${sub()} + ${sub()}`);
    case 1: return `${paren(sub())}.toString()`;
    case 2: return `${paren('o')}.m(${sub()})`;
    case 3: return paren(`${sub()} || ${sub()}`);
    case 4: return paren(`${sub()} ? ${sub()} : ${sub()}`);
    case 5: return `${paren('o.a')}[0]`;
    case 6: return `${paren(`(${c()} x ${c()}) => x`)}(${sub()})`;
    case 7: return paren(`${sub()}, ${sub()}`);
    case 8: return `${paren('String.raw')}\`x\${${sub()}}\``;
    case 9: return `${paren('o')}?.v`;
    default: return paren(leaf);
  }
}

// Places where a line break after the keyword, or before the operator, ends
// the statement.
function program(r) {
  const c = () => r.pick(comments);
  const e = operand(r, 2);
  const prelude = 'var n = 3, o = { v: 1, s: "s", a: [5, 6], m(x) { return [x]; } };\n';
  switch (r.int(6)) {
    case 0: return `${prelude}function f() { return ${e}; }\nlog(f());`;
    case 1: return `${prelude}function f() { throw ${e}; }\ntry { f(); } catch (x) { log(x); }`;
    case 2: return `${prelude}function* g() { yield ${e}; }\nlog(g().next().value);`;
    case 3: return `${prelude}(${c()} ${r.pick(['n', 'o.v', 'o.a[0]'])} ${c()})${r.pick(['++', '--'])};\nlog(n, o);`;
    case 4: return `${prelude}var f = async (${c()} x ${c()}) => ${e};\nf(0).then(log);`;
    default: return `${prelude}var f = (${c()} x ${c()}) => ${e};\nlog(f(0));`;
  }
}

test('random comments inside parentheses', () => {
  const list = roads();
  const r = random(0x51c0de);
  try {
    for (let i = 0; i < 300; ++i) check(program(r), list);
  } finally {
    for (const road of list) road.release();
  }
});
