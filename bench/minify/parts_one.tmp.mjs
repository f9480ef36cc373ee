import path from 'node:path';
import zlib from 'node:zlib';
import { createRequire } from 'node:module';
import { corpusFiles } from './corpus.mjs';
const require = createRequire(import.meta.url);
const q = require(path.resolve(process.argv[2]));
const rounds = Number(process.argv[3]) || 3;
const files = corpusFiles();
const res = {};
for (const f of files) res[f.rel] = { t: [] };
for (let r = 0; r < rounds; r++)
  for (const f of files) {
    const t0 = process.hrtime.bigint();
    const out = q.minifySync('{}', f.rel, f.code).code;
    res[f.rel].t.push(Number(process.hrtime.bigint() - t0) / 1e6);
    res[f.rel].gz = zlib.gzipSync(out, { level: 9 }).length;
  }
console.log(JSON.stringify(res));
