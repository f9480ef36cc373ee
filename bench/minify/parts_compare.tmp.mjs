import path from 'node:path';
import zlib from 'node:zlib';
import { createRequire } from 'node:module';
import { corpusFiles } from './corpus.mjs';
const require = createRequire(import.meta.url);
const [beforePath, afterPath, roundsArg] = process.argv.slice(2);
const before = require(path.resolve(beforePath));
const after = require(path.resolve(afterPath));
const rounds = Number(roundsArg) || 3;
const files = corpusFiles();
const gz = (s) => zlib.gzipSync(s, { level: 9 }).length;
const tools = { before, after };
const times = { before: {}, after: {} };
const sizes = { before: {}, after: {} };
for (const f of files) { times.before[f.rel] = []; times.after[f.rel] = []; }
for (let r = 0; r < rounds; r++) {
  const order = r % 2 ? ['after', 'before'] : ['before', 'after'];
  for (const f of files) for (const k of order) {
    const t0 = process.hrtime.bigint();
    const out = tools[k].minifySync('{}', f.rel, f.code).code;
    times[k][f.rel].push(Number(process.hrtime.bigint() - t0) / 1e6);
    sizes[k][f.rel] = gz(out);
  }
}
const med = (a) => [...a].sort((x, y) => x - y)[Math.floor(a.length / 2)];
console.log('| file | gzip before | gzip after | diff | ms before | ms after |');
console.log('|---|---|---|---|---|---|');
let tb = 0, ta = 0, sb = 0, sa = 0;
for (const f of files) {
  const b = med(times.before[f.rel]), a = med(times.after[f.rel]);
  tb += b; ta += a; sb += sizes.before[f.rel]; sa += sizes.after[f.rel];
  console.log(`| ${f.rel} | ${sizes.before[f.rel]} | ${sizes.after[f.rel]} | ${sizes.after[f.rel] - sizes.before[f.rel]} | ${b.toFixed(0)} | ${a.toFixed(0)} |`);
}
console.log(`| all | ${sb} | ${sa} | ${sa - sb} | ${tb.toFixed(0)} | ${ta.toFixed(0)} |`);
