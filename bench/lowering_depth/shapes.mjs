// transformSync time (and the process's peak memory) of nested shapes lowered
// to es5 from TypeScript, at n, 2n and 4n: the output grows with n, so a ratio
// near 2 per doubling is linear, near 4 quadratic.
//   node bench/lowering_depth/shapes.mjs [--shape NAME] [--n N]
// Needs the release build (scripts/build release); QUARN_ADDON names another.
// Each depth runs in a fresh process, so the peak memory is that depth's.
import { execFileSync } from 'node:child_process';
import { createRequire } from 'node:module';
import path from 'node:path';
import { fileURLToPath } from 'node:url';

const here = fileURLToPath(import.meta.url);
const root = path.resolve(path.dirname(here), '..', '..');
const args = process.argv.slice(2);
const opt = (name, dflt) => (args.includes(name) ? args[args.indexOf(name) + 1] : dflt);
const addonPath = path.resolve(process.env.QUARN_ADDON || path.join(root, 'build', 'release', 'quarn.node'));

const shapes = {
  // Exported namespaces, each in the one around it.
  namespaces: { n: 1000, make: (n) => 'namespace N { export '.repeat(n) + 'const a = 1;' + ' }'.repeat(n) },
  // Each for-of body a for-of over a lexical binding.
  for_of_let: { n: 500, make: (n) => 'for (let i of a) '.repeat(n) + 'f(i);' },
  switch_case: { n: 1000, make: (n) => 'switch (a) { case 1: '.repeat(n) + '}'.repeat(n) },
  if_chain: { n: 2000, make: (n) => 'if (a) '.repeat(n) + 'f();' },
  while_chain: { n: 2000, make: (n) => 'while (a) '.repeat(n) + 'f();' },
};

if (args[0] === '--child') {
  const [, name, n] = args;
  const require = createRequire(import.meta.url);
  const addon = require(addonPath);
  const config = { jsc: { target: 'es5', parser: { syntax: 'typescript' } } };
  const compiler = new addon.Compiler({ quarn: JSON.stringify(config), extensions: {} });
  const make = shapes[name].make;
  compiler.transformSync('warm.ts', make(10));
  const src = make(Number(n));
  const t = process.hrtime.bigint();
  const out = compiler.transformSync('deep.ts', src);
  const ms = Number(process.hrtime.bigint() - t) / 1e6;
  console.log(JSON.stringify({ ms, bytes: out.code.length, rss: process.resourceUsage().maxRSS / 1024 }));
  process.exit(0);
}

const only = opt('--shape', null);
for (const [name, shape] of Object.entries(shapes)) {
  if (only && name !== only) continue;
  const base = Number(opt('--n', shape.n));
  const runs = [];
  for (const n of [base, 2 * base, 4 * base]) {
    const line = execFileSync(process.execPath, [here, '--child', name, String(n)], {
      env: { ...process.env, QUARN_ADDON: addonPath },
      encoding: 'utf8',
    });
    runs.push({ n, ...JSON.parse(line.trim().split('\n').pop()) });
  }
  const ratio = (k) => runs.slice(1).map((r, i) => (r[k] / runs[i][k]).toFixed(1)).join(', ');
  const cells = runs.map((r) => `${r.n}: ${r.ms.toFixed(0)} ms ${r.rss.toFixed(0)} MB`).join(' / ');
  console.log(`${name.padEnd(12)} ${cells}  (time x${ratio('ms')}, memory x${ratio('rss')}, output x${ratio('bytes')} per doubling)`);
}
