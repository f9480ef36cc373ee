// quarn ÷ lightningcss (a peer), in-process on both sides, one stylesheet at a
// time: parse + readable print against `transform({minify: false})`, and
// parse + minify + minified print against `transform({minify: true})`.
// Best of N rounds; lower ratios are faster for quarn. Pin to one core:
//   taskset -c 14 node bench/css/compare.mjs [--bench PATH] [--rounds N] [FILE...]
// With no FILE it reads bootstrap, bulma, fontawesome, uikit and the full
// tailwind build that tailwind_full.mjs writes.
import { execFileSync } from 'node:child_process';
import { existsSync, readFileSync } from 'node:fs';
import { createRequire } from 'node:module';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';

const root = join(dirname(fileURLToPath(import.meta.url)), '../..');
const require = createRequire(import.meta.url);
const lightning = require('lightningcss');
const args = process.argv.slice(2);
const opt = (name, dflt) => {
  const at = args.indexOf(name);
  if (at < 0) return dflt;
  const v = args[at + 1];
  args.splice(at, 2);
  return v;
};
const bench = opt('--bench', process.env.QUARN_CSS_BENCH || join(root, 'build/bench/bench/css/quarn_css_bench'));
const rounds = Number(opt('--rounds', '10'));
const nm = join(root, 'node_modules');
const files = args.length ? args : [
  join(nm, 'bootstrap/dist/css/bootstrap.css'), join(nm, 'bulma/css/bulma.css'),
  join(nm, '@fortawesome/fontawesome-free/css/all.css'), join(nm, 'uikit/dist/css/uikit.css'),
  join(root, 'build/tailwind-full.css'),
];

function best(f) {
  let b = Infinity;
  for (let i = 0; i < rounds; i++) {
    const t = process.hrtime.bigint();
    f();
    b = Math.min(b, Number(process.hrtime.bigint() - t) / 1e6);
  }
  return b;
}

for (const file of files) {
  if (!existsSync(file)) {
    console.log(`${file}: missing`);
    continue;
  }
  const code = readFileSync(file);
  const q = JSON.parse(execFileSync(bench, [file, String(rounds)], { encoding: 'utf8' }));
  const plain = best(() => lightning.transform({ filename: 'a.css', code, minify: false }));
  const mini = best(() => lightning.transform({ filename: 'a.css', code, minify: true }));
  console.log(
    `${file.replace(root + '/', '')} (${(q.bytes / 1024).toFixed(0)} KiB): ` +
      `parse+print ${q.roundtrip_ms.toFixed(1)} / ${plain.toFixed(1)} ms = ${(q.roundtrip_ms / plain).toFixed(2)}, ` +
      `minify ${q.minify_ms.toFixed(1)} / ${mini.toFixed(1)} ms = ${(q.minify_ms / mini).toFixed(2)}, ` +
      `arena ${(q.arena_bytes / 1048576).toFixed(1)} MiB (${(q.arena_bytes / q.bytes).toFixed(1)}x)`);
}
