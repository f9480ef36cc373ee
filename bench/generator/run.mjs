// Lowering time of generators against the number of yields: one generator
// with N yields spread over loops, try blocks, conditionals, calls and array
// literals, compiled through the add-on for es5 and for esnext (no generator
// lowering: parse, the chain's other members and print). The difference is
// the generator pass's share; per yield it must stay flat as N grows. Prints
// one JSON line per size and the ratio of the largest to the smallest.
//
//   node bench/generator/run.mjs [ROUNDS]
import { createRequire } from 'node:module';
import path from 'node:path';
import { fileURLToPath } from 'node:url';

const root = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../..');
const require = createRequire(path.join(root, 'package.json'));
const addon = require(process.env.QUARN_ADDON || path.join(root, 'build', 'release', 'quarn.node'));
const rounds = Number(process.argv[2] || 5);

function source(n) {
  const parts = ['function* g(a) { var s = 0;'];
  for (let i = 0; i < n; i += 8) {
    parts.push(
      `for (var i${i} = 0; i${i} < a; i${i}++) { s += yield i${i}; }`,
      `try { s = f(s, yield s); } catch (e${i}) { yield e${i}; } finally { s++; }`,
      `s = a ? yield 1 : [s, yield 2];`,
      `while (s < a) { if (yield s) break; s++; }`,
      `s = o.m(1, yield s) || (yield 3);`,
    );
  }
  parts.push('return s; }');
  return parts.join('\n');
}

function best(compiler, code) {
  let t = Infinity;
  for (let r = 0; r < rounds; r++) {
    const t0 = process.hrtime.bigint();
    compiler.transformSync('bench.js', code);
    t = Math.min(t, Number(process.hrtime.bigint() - t0) / 1e6);
  }
  return t;
}

const make = (target) =>
  new addon.Compiler({ quarn: JSON.stringify({ jsc: { target }, isModule: false }), extensions: {} });
const es5 = make('es5');
const esnext = make('esnext');
const results = [];
for (const n of [1000, 2000, 4000, 8000, 16000]) {
  const code = source(n);
  const yields = (code.match(/\byield\b/g) || []).length;
  const lowered = best(es5, code);
  const plain = best(esnext, code);
  const row = { yields, es5_ms: +lowered.toFixed(2), esnext_ms: +plain.toFixed(2),
                lowering_us_per_yield: +((1000 * (lowered - plain)) / yields).toFixed(3) };
  results.push(row);
  console.log(JSON.stringify(row));
}
const first = results[0], last = results[results.length - 1];
console.log(JSON.stringify({
  per_yield_growth: +(last.lowering_us_per_yield / first.lowering_us_per_yield).toFixed(2),
  yields_growth: last.yields / first.yields,
}));
