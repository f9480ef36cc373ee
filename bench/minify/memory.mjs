// Peak memory of one whole minify call of typescript.js with each tool's
// defaults: every tool runs in a child process of its own, which loads the
// tool, reads the file, minifies once and reports its peak resident set
// (`process.resourceUsage().maxRSS`) with the peak after loading alone.
//
//   node bench/minify/memory.mjs [file under node_modules]
import { execFileSync } from 'node:child_process';
import path from 'node:path';
import { fileURLToPath } from 'node:url';

const here = path.dirname(fileURLToPath(import.meta.url));
const root = path.resolve(here, '../..');
const addon = path.resolve(process.env.QUARN_ADDON || path.join(root, 'build', 'release', 'quarn.node'));
const rel = process.argv[2] || 'typescript/lib/typescript.js';
const file = path.join(root, 'node_modules', rel);

const calls = {
  quarn: `const q = require(${JSON.stringify(addon)}); const run = (c) => q.minifySync('{}', 'a.js', c).code;`,
  'oxc-minify': `const o = require('oxc-minify'); const run = (c) => o.minifySync('a.js', c).code;`,
  esbuild: `const e = require('esbuild'); const run = (c) => e.transformSync(c, { minify: true, loader: 'js' }).code;`,
};
const body = (setup) => `${setup}
const code = require('fs').readFileSync(${JSON.stringify(file)}, 'utf8');
const loaded = process.resourceUsage().maxRSS;
const out = run(code);
console.log(JSON.stringify({ loaded, peak: process.resourceUsage().maxRSS, out: out.length }));`;

console.log(`${rel}: peak resident set of one whole minify call, in its own process`);
console.log('| tool | peak MiB | after loading MiB | vs quarn |');
console.log('|---|---|---|---|');
const peaks = {};
for (const [name, setup] of Object.entries(calls)) {
  const r = JSON.parse(execFileSync(process.execPath, ['-e', body(setup)], { cwd: root, encoding: 'utf8', maxBuffer: 1 << 26 }));
  peaks[name] = r;
}
for (const [name, r] of Object.entries(peaks))
  console.log(`| ${name} | ${(r.peak / 1024).toFixed(0)} | ${(r.loaded / 1024).toFixed(0)} | ${(r.peak / peaks.quarn.peak).toFixed(2)} |`);
