// minifyCssSync against lightningcss's transform({minify: true}) over the
// frameworks' stylesheets, in one Node process and run.
//   node bench/css/minify.mjs [--rounds N]
// Prints the time of each and the output bytes over all the files.
// Needs the release build and the npm peers (scripts/setup).
import { createRequire } from 'node:module';
import fs from 'node:fs';
import path from 'node:path';
import { fileURLToPath } from 'node:url';

const require = createRequire(import.meta.url);
const root = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '..', '..');
const args = process.argv.slice(2);
const at = args.indexOf('--rounds');
const rounds = at >= 0 ? Math.max(1, Number(args[at + 1]) || 1) : 20;

const quarn = require(process.env.QUARN_ADDON || path.join(root, 'build', 'release', 'quarn.node'));
const lightningcss = require('lightningcss');

const files = [...require('../../tools/css_corpus.json'), 'bootstrap/dist/css/bootstrap.min.css'].map((f) => ({ name: f, code: fs.readFileSync(path.join(root, 'node_modules', f), 'utf8') }));
const bytes = files.reduce((n, f) => n + Buffer.byteLength(f.code), 0);

const tools = {
  quarn: (f) => quarn.minifyCssSync(f.name, f.code, { sourceMap: false }).code.length,
  lightningcss: (f) =>
    lightningcss.transform({ filename: f.name, code: Buffer.from(f.code), minify: true }).code.length,
};

const best = {};
const size = {};
for (const [name, run] of Object.entries(tools)) {
  size[name] = 0;
  for (const f of files) size[name] += run(f);  // warm up
  best[name] = Infinity;
  for (let r = 0; r < rounds; r++) {
    const t0 = process.hrtime.bigint();
    for (const f of files) run(f);
    best[name] = Math.min(best[name], Number(process.hrtime.bigint() - t0) / 1e6);
  }
}
for (const [name, ms] of Object.entries(best))
  console.log(`${name.padEnd(13)} ${ms.toFixed(1).padStart(8)} ms  ${(bytes / 1048576 / (ms / 1000)).toFixed(1)} MiB/s`);
console.log(`quarn / lightningcss time: ${(best.quarn / best.lightningcss).toFixed(3)} (${files.length} files, ${(bytes / 1048576).toFixed(2)} MiB, best of ${rounds})`);
console.log(`output bytes: quarn ${size.quarn}, lightningcss ${size.lightningcss} (${(size.quarn / size.lightningcss).toFixed(4)})`);
