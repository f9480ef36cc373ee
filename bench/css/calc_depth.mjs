// Deep calc() in minifyCssSync: the time for n, 2n and 4n levels of each
// shape, and the ratio of 4n to n (linear work gives about 4).
//   node bench/css/calc_depth.mjs [--n N] [--rounds R] [--map]
// QUARN_ADDON names the add-on (default: the release build).
import { createRequire } from 'node:module';
import path from 'node:path';
import { fileURLToPath } from 'node:url';

const require = createRequire(import.meta.url);
const root = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '..', '..');
const args = process.argv.slice(2);
const option = (name, fallback) => {
  const at = args.indexOf(name);
  return at >= 0 ? Math.max(1, Number(args[at + 1]) || fallback) : fallback;
};
const n = option('--n', 4000);
const rounds = option('--rounds', 5);
const sourceMap = args.includes('--map');
const quarn = require(process.env.QUARN_ADDON || path.join(root, 'build', 'release', 'quarn.node'));

const shapes = {
  'calc(1px + ': (k) => `a{width:${'calc(1px + '.repeat(k)}1px${')'.repeat(k)}}`,
  'calc(1px + (': (k) => `a{width:calc(${'1px + ('.repeat(k)}1px${')'.repeat(k)})}`,
  'calc(var(--a) + ': (k) => `a{width:${'calc(var(--a) + '.repeat(k)}1px${')'.repeat(k)}}`,
  'calc(1px * ': (k) => `a{width:${'calc(2 * '.repeat(k)}1px${')'.repeat(k)}}`,
  'calc(1px - (': (k) => `a{width:calc(${'1px - ('.repeat(k)}1px${')'.repeat(k)})}`,
};

function best(code) {
  let ms = Infinity;
  for (let r = 0; r < rounds; r++) {
    const t0 = process.hrtime.bigint();
    quarn.minifyCssSync('a.css', code, { sourceMap });
    ms = Math.min(ms, Number(process.hrtime.bigint() - t0) / 1e6);
  }
  return ms;
}

console.log(`minifyCssSync, best of ${rounds}, source map ${sourceMap ? 'on' : 'off'}`);
for (const [name, make] of Object.entries(shapes)) {
  best(make(n / 4));  // warm up
  let t;
  try {
    t = [n, 2 * n, 4 * n].map((k) => best(make(k)));
  } catch (e) {
    console.log(`${name.padEnd(18)} ${e.message}`);
    continue;
  }
  console.log(`${name.padEnd(18)} ${[n, 2 * n, 4 * n].map((k, i) => `${k}: ${t[i].toFixed(1)} ms`).join('  ')}  4n/n ${(t[2] / t[0]).toFixed(2)}`);
}
