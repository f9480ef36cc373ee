// The JavaScript minifier against its peers, in one Node process: gzip size
// of name-mangling-only output (quarn `compress: false`, terser
// `compress: false`, esbuild `minifyIdentifiers` with whitespace removal),
// gzip size of each tool's whole minify call with its defaults, the time of
// long and deep inputs at n, 2n and 4n, and the time of a whole minify call
// of each tool (quarn `minifySync` with
// its defaults, terser `minify_sync`, esbuild `transformSync({minify:true})`,
// oxc-minify `minifySync`) over real packages.
//
//   node bench/minify/run.mjs [--rounds N] [--sizes-only] [--times-only] [--tools a,b]
import path from 'node:path';
import zlib from 'node:zlib';
import { createRequire } from 'node:module';
import { fileURLToPath } from 'node:url';
import { corpusFiles } from './corpus.mjs';
import { deepRows } from './deep.mjs';

const here = path.dirname(fileURLToPath(import.meta.url));
const root = path.resolve(here, '../..');
const require = createRequire(path.join(root, 'package.json'));
const addonFile = process.env.QUARN_ADDON || path.join(root, 'build', 'release', 'quarn.node');
const quarn = require(path.resolve(addonFile));
const terser = require('terser');
const esbuild = require('esbuild');
const oxc = require('oxc-minify');

const args = process.argv.slice(2);
const rounds = Number(args[args.indexOf('--rounds') + 1]) || 5;
const sizesOnly = args.includes('--sizes-only');
const timesOnly = args.includes('--times-only');
const only = args.includes('--tools') ? args[args.indexOf('--tools') + 1].split(',') : null;

const files = corpusFiles();

const gz = (s) => zlib.gzipSync(s, { level: 9 }).length;
const mangleOnly = {
  quarn: (f) => quarn.minifySync('{"compress":false,"mangle":true}', f.rel, f.code).code,
  terser: (f) => terser.minify_sync(f.code, { compress: false, mangle: true }).code,
  esbuild: (f) => esbuild.transformSync(f.code, { minifyIdentifiers: true, minifyWhitespace: true, loader: 'js' }).code,
};
const whole = {
  quarn: (f) => quarn.minifySync('{}', f.rel, f.code).code,
  terser: (f) => terser.minify_sync(f.code).code,
  esbuild: (f) => esbuild.transformSync(f.code, { minify: true, loader: 'js' }).code,
  'oxc-minify': (f) => oxc.minifySync(f.rel, f.code).code,
};

if (!timesOnly) sizes();
// The size tables and the deep shapes.
function sizes() {
  console.log('| file | input | quarn gzip | terser gzip | esbuild gzip | quarn / terser | quarn / esbuild |');
  console.log('|---|---|---|---|---|---|---|');
  const total = { in: 0, quarn: 0, terser: 0, esbuild: 0 };
  for (const f of files) {
    const s = Object.fromEntries(Object.entries(mangleOnly).map(([k, fn]) => [k, gz(fn(f))]));
    total.in += gz(f.code);
    for (const k of Object.keys(s)) total[k] += s[k];
    console.log(`| ${f.rel} | ${gz(f.code)} | ${s.quarn} | ${s.terser} | ${s.esbuild} | ${(s.quarn / s.terser).toFixed(3)} | ${(s.quarn / s.esbuild).toFixed(3)} |`);
  }
  console.log(`| all | ${total.in} | ${total.quarn} | ${total.terser} | ${total.esbuild} | ${(total.quarn / total.terser).toFixed(3)} | ${(total.quarn / total.esbuild).toFixed(3)} |`);

  // Compressed and mangled: each tool's whole minify call with its defaults.
  console.log('\n| file | quarn gzip | terser gzip | esbuild gzip | oxc-minify gzip | quarn / terser | quarn / esbuild | quarn / oxc |');
  console.log('|---|---|---|---|---|---|---|---|');
  const wholeTotal = Object.fromEntries(Object.keys(whole).map((k) => [k, 0]));
  const ratios = (s) => [s.terser, s.esbuild, s['oxc-minify']].map((v) => (s.quarn / v).toFixed(3)).join(' | ');
  for (const f of files) {
    const s = Object.fromEntries(Object.entries(whole).map(([k, fn]) => [k, gz(fn(f))]));
    for (const k of Object.keys(s)) wholeTotal[k] += s[k];
    console.log(`| ${f.rel} | ${s.quarn} | ${s.terser} | ${s.esbuild} | ${s['oxc-minify']} | ${ratios(s)} |`);
  }
  const w = wholeTotal;
  console.log(`| all | ${w.quarn} | ${w.terser} | ${w.esbuild} | ${w['oxc-minify']} | ${ratios(w)} |`);

  // Deep and long input at n, 2n and 4n: the time grows about linearly.
  console.log('');
  deepRows((code) => quarn.minifySync('{}', 'deep.js', code));
}
if (sizesOnly) process.exit(0);

// Rounds interleave the tools and turn their order; the median round counts.
const names = Object.keys(whole).filter((k) => k === 'quarn' || !only || only.includes(k));
const times = Object.fromEntries(names.map((k) => [k, []]));
// By tool, by file: the time of each round.
const fileTimes = Object.fromEntries(names.map((k) => [k, files.map(() => [])]));
for (let r = 0; r < rounds; r++) {
  const order = names.map((_, i) => names[(i + r) % names.length]);
  for (const k of order) {
    let sum = 0;
    files.forEach((f, i) => {
      const t0 = process.hrtime.bigint();
      whole[k](f);
      const ms = Number(process.hrtime.bigint() - t0) / 1e6;
      fileTimes[k][i].push(ms);
      sum += ms;
    });
    times[k].push(sum);
  }
}
const median = (a) => [...a].sort((x, y) => x - y)[Math.floor(a.length / 2)];
const bytes = files.reduce((n, f) => n + Buffer.byteLength(f.code), 0);
console.log(`\n${files.length} files, ${(bytes / 1048576).toFixed(1)} MiB, ${rounds} rounds (median)`);
console.log('| tool | ms | MiB/s | vs quarn |');
console.log('|---|---|---|---|');
const q = median(times.quarn);
for (const k of names) {
  const m = median(times[k]);
  console.log(`| ${k} | ${m.toFixed(0)} | ${(bytes / 1048576 / (m / 1000)).toFixed(1)} | ${(m / q).toFixed(2)} |`);
}
console.log(`\n| file | ${names.map((k) => `${k} ms`).join(' | ')} | ${names.slice(1).map((k) => `quarn / ${k}`).join(' | ')} |`);
console.log(`|---|${names.map(() => '---|').join('')}${names.slice(1).map(() => '---|').join('')}`);
files.forEach((f, i) => {
  const m = names.map((k) => median(fileTimes[k][i]));
  console.log(`| ${f.rel} | ${m.map((v) => v.toFixed(1)).join(' | ')} | ${m.slice(1).map((v) => (m[0] / v).toFixed(2)).join(' | ')} |`);
});
