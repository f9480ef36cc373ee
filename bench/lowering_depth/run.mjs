// transformSync time of deeply nested shapes lowered for a target, at depths
// 1,000, 2,000 and 4,000: a ratio near 2 per doubling is linear, near 4
// quadratic.
//   node bench/lowering_depth/run.mjs [--target es5] [--shape NAME]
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
const addon = require(process.env.QUARN_ADDON || path.join(root, 'build', 'release', 'quarn.node'));

const rep = (s, n) => s.repeat(n);
const shapes = {
  // Each field's value is a class with a field.
  class_fields: (n) => `x = ${rep('class { x = ', n)}1${rep(' }', n)};`,
  // The same with a private field at every level.
  private_fields: (n) => `x = ${rep('class { #p = 1; x = ', n)}1${rep(' }', n)};`,
  static_blocks: (n) => rep('class A { static { ', n) + rep('} }', n),
  async_try: (n) => `async function f() {${rep('try { await a; ', n)}${rep('} catch (e) {}', n)}}`,
};

const compiler = new addon.Compiler({ quarn: JSON.stringify({ jsc: { target } }), extensions: {} });
for (const [name, make] of Object.entries(shapes)) {
  if (only && name !== only) continue;
  const times = [];
  for (const n of [1000, 2000, 4000]) {
    const src = make(n);
    compiler.transformSync('warm.js', make(10));
    const t = process.hrtime.bigint();
    compiler.transformSync('deep.js', src);
    times.push(Number(process.hrtime.bigint() - t) / 1e6);
  }
  const ratios = times.slice(1).map((t, i) => (t / times[i]).toFixed(1)).join(', ');
  console.log(`${name.padEnd(16)} ${target}: ${times.map((t) => `${t.toFixed(0)} ms`).join(' / ')}  (x${ratios} per doubling)`);
}
