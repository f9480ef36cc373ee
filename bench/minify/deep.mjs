// Long and deep inputs at n, 2n and 4n: one `minifySync` with defaults each,
// the best of a few runs, so that a shape that grows faster than its input
// shows as a ratio well above 2 between columns.
//
//   node bench/minify/deep.mjs [--scale S] [--runs R] [--only TEXT]   (n times S)
import path from 'node:path';
import { createRequire } from 'node:module';
import { fileURLToPath } from 'node:url';
import { shapes, shapeOptions, sizes } from './shapes.mjs';

const here = path.dirname(fileURLToPath(import.meta.url));
const root = path.resolve(here, '../..');
const require = createRequire(path.join(root, 'package.json'));
const quarn = require(path.resolve(process.env.QUARN_ADDON || path.join(root, 'build', 'release', 'quarn.node')));
const main = process.argv[1] === fileURLToPath(import.meta.url);
const args = main ? process.argv.slice(2) : [];
const scale = Number(args[args.indexOf('--scale') + 1]) || 1;
const runs = Number(args[args.indexOf('--runs') + 1]) || 3;
const only = args.includes('--only') ? args[args.indexOf('--only') + 1] : null;

export function deepRows(minify, log = console.log) {
  log('| shape | n | 2n | 4n | ms at n / 2n / 4n | 4n / n |');
  log('|---|---|---|---|---|---|');
  for (const [name, make] of Object.entries(shapes)) {
    if (only && !name.includes(only)) continue;
    const n = sizes[name] * scale;
    const ms = [n, 2 * n, 4 * n].map((k) => {
      const code = make(k);
      let best = Infinity;
      for (let r = 0; r < runs; r++) {
        const t0 = process.hrtime.bigint();
        minify(code, shapeOptions[name]);
        best = Math.min(best, Number(process.hrtime.bigint() - t0) / 1e6);
      }
      return best;
    });
    log(`| ${name} | ${n} | ${2 * n} | ${4 * n} | ${ms.map((x) => x.toFixed(0)).join(' / ')} | ${(ms[2] / ms[0]).toFixed(1)} |`);
  }
}

if (main) deepRows((code, opts = '{}') => quarn.minifySync(opts, 'deep.js', code));
