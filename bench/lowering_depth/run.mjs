// transformSync time of deeply nested shapes lowered for a target, at depths
// n, 2n and 4n (n per shape): a ratio near 2 per doubling is linear, near 4
// quadratic. Each time is the best of three runs.
//   node bench/lowering_depth/run.mjs [--target es5] [--shape NAME] [--scale F]
// Needs the release build (scripts/build release); QUARN_ADDON names another.
import { createRequire } from 'node:module';
import path from 'node:path';
import { fileURLToPath } from 'node:url';

const require = createRequire(import.meta.url);
const root = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '..', '..');
const args = process.argv.slice(2);
const opt = (name, dflt) => (args.includes(name) ? args[args.indexOf(name) + 1] : dflt);
const target = opt('--target', 'es5');
const only = opt('--shape', null);
const scale = Number(opt('--scale', '1'));
const addon = require(path.resolve(process.env.QUARN_ADDON || path.join(root, 'build', 'release', 'quarn.node')));

const rep = (s, n) => s.repeat(n);
// [n, make, file name]
const shapes = {
  // Each field's value is a class with a field.
  class_fields: [1000, (n) => `x = ${rep('class { x = ', n)}1${rep(' }', n)};`],
  // The same with a private field at every level.
  private_fields: [1000, (n) => `x = ${rep('class { #p = 1; x = ', n)}1${rep(' }', n)};`],
  static_blocks: [1000, (n) => rep('class A { static { ', n) + rep('} }', n)],
  // One class with n static blocks.
  many_static_blocks: [25000, (n) => `class A { ${rep('static { a(); } ', n)}}`],
  async_try: [1000, (n) => `async function f() {${rep('try { await a; ', n)}${rep('} catch (e) {}', n)}}`],
  // Each catch body holds the next try statement.
  catch_bodies: [1000, (n) => `function f() {${rep('try {} catch (e) { g(); ', n)}${rep('}', n)}}`],
  // One async function at the bottom of n nested functions.
  async_in_nested_fns: [250, (n) => `${rep('function f() { ', n)}async function g() { await 1; }${rep(' }', n)}`],
  // One object rest at the bottom of n nested functions.
  rest_in_nested_fns: [250, (n) => `${rep('function f() { ', n)}const { a, ...r } = o;${rep(' }', n)}`],
  // One default parameter, and one generator, at the bottom of n nested functions.
  // One spread call and one array pattern at the bottom of n nested functions.
  spread_in_nested_fns: [250, (n) => `${rep('function f() { ', n)}g(...a);${rep(' }', n)}`],
  pattern_in_nested_fns: [250, (n) => `${rep('function f() { ', n)}const [a] = o;${rep(' }', n)}`],
  default_param_in_nested_fns: [1000, (n) => `${rep('function f() { ', n)}function g(a = 1) { return a; }${rep(' }', n)}`],
  generator_in_nested_fns: [1000, (n) => `${rep('function f() { ', n)}function* g() { yield 1; }${rep(' }', n)}`],
  // n nested anonymous functions assigned to one name: each is named after it.
  fn_names_nested: [1000, (n) => `${rep('x = function () { ', n)}x;${rep(' };', n)}`],
  // The same with a name of its own at every level.
  fn_names_distinct: [1000, (n) => `${Array.from({ length: n }, (_, i) => `x${i} = function () { `).join('')}x;${rep(' };', n)}`],
  // The same with `a || b`: nothing to lower, the cost of the walks alone.
  or_in_nested_fns: [250, (n) => `${rep('function f() { ', n)}a || b;${rep(' }', n)}`],
  namespaces: [1000, (n) => `${rep('namespace N { export ', n)}const a = 1;${rep(' }', n)}`, 'deep.ts'],
  for_let_of: [250, (n) => `${rep('for (let i of a) ', n)};`],
  // Each for-of body makes a closure over its binding and holds the next loop.
  for_const_of_closures: [250, (n) => `${rep('for (const x of a) { f(() => x); ', n)}${rep('}', n)}`],
  optional_chain: [1000, (n) => `a${rep('?.b', n)};`],
  object_pattern_assign: [1000, (n) => `(${rep('{ a: ', n)}b${rep(' }', n)} = x);`],
  array_pattern_assign: [1000, (n) => `${rep('[', n)}a${rep(']', n)} = x;`],
  // Each class's method declares a class.
  nested_classes: [500, (n) => `${rep('class A { m() { ', n)}return 1;${rep(' } }', n)}`],
  async_arrows: [1000, (n) => `${rep('async () => ', n)}1;`],
  // A class whose static field's value is the next class.
  static_class_values: [1000, (n) => `var C = ${rep('class { static p = ', n)}1${rep('; }', n)};`],
  // Block-bodied async arrows, each declared in the body of the one around it.
  async_arrow_bodies: [1000, (n) => `${rep('const f = async () => { await g(); ', n)}${rep('}', n)}`],
  // Array and object pattern defaults, each holding the next pattern.
  array_pattern_defaults: [1000, (n) => `var ${rep('[a = ', n)}1${rep('] = []', n)};`],
  object_pattern_defaults: [1000, (n) => `var ${rep('{ a = ', n)}1${rep(' } = {}', n)};`],
  // Functions reading new.target, each declared in the one around it.
  nested_new_target: [1000, (n) => `${rep('function f() { new.target; ', n)}${rep('}', n)}`],
  switch_cases: [1000, (n) => `${rep('switch (a) { case 1: ', n)}${rep('}', n)}`],
  ifs: [1000, (n) => `${rep('if (a) ', n)}b;`],
  whiles: [1000, (n) => `${rep('while (a) ', n)}b;`],
};

const compiler = new addon.Compiler({ quarn: JSON.stringify({ jsc: { target } }), extensions: {} });
for (const [name, [base, make, file = 'deep.js']] of Object.entries(shapes)) {
  if (only && !only.split(',').includes(name)) continue;
  const times = [];
  const n0 = Math.max(1, Math.round(base * scale));
  for (const n of [n0, 2 * n0, 4 * n0]) {
    const src = make(n);
    compiler.transformSync(file, make(10));
    // The best of three (one when a run takes seconds): a shared machine's
    // load only ever adds time.
    let best = Infinity;
    for (let r = 0; r < 3 && (r === 0 || best < 2000); r++) {
      const t = process.hrtime.bigint();
      compiler.transformSync(file, src);
      best = Math.min(best, Number(process.hrtime.bigint() - t) / 1e6);
    }
    times.push(best);
  }
  const ratios = times.slice(1).map((t, i) => (t / times[i]).toFixed(1)).join(', ');
  console.log(`${name.padEnd(22)} ${target} n=${n0}: ${times.map((t) => `${t.toFixed(0)} ms`).join(' / ')}  (x${ratios} per doubling)`);
}
