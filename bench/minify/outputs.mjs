// One line per minify call (file, options, digest of the output or the
// error): run it with two add-ons and diff the listings to check that a
// change leaves every output byte-identical.
//
//   QUARN_ADDON=... node bench/minify/outputs.mjs [--test262 DIR] > listing.txt
import crypto from 'node:crypto';
import fs from 'node:fs';
import path from 'node:path';
import { createRequire } from 'node:module';
import { fileURLToPath } from 'node:url';
import { corpusFiles } from './corpus.mjs';
import { shapes } from './shapes.mjs';

const here = path.dirname(fileURLToPath(import.meta.url));
const root = path.resolve(here, '../..');
const require = createRequire(path.join(root, 'package.json'));
const quarn = require(path.resolve(process.env.QUARN_ADDON || path.join(root, 'build', 'release', 'quarn.node')));
const args = process.argv.slice(2);
const t262 = args.includes('--test262') ? args[args.indexOf('--test262') + 1] : null;

const optionSets = [
  '{}',
  '{"compress":{},"mangle":false}',
  '{"compress":{"passes":1},"mangle":false}',
  '{"compress":{"unsafe":true,"passes":3},"mangle":true,"module":true}',
];
const digest = (s) => crypto.createHash('sha256').update(s).digest('hex').slice(0, 16);
const run = (opts, name, code) => {
  try {
    const r = quarn.minifySync(opts, name, code);
    return digest(r.code);
  } catch (e) {
    return 'error ' + digest(String(e && e.message));
  }
};
for (const { rel, code } of corpusFiles())
  for (const o of optionSets) console.log(`${rel} ${o} ${run(o, rel, code)}`);
for (const [name, make] of Object.entries(shapes))
  for (const n of [100, 1000]) console.log(`shape ${name} ${n} ${run('{}', 'deep.js', make(n))}`);
if (t262) {
  const walk = (dir) => {
    for (const e of fs.readdirSync(dir, { withFileTypes: true }).sort((a, b) => (a.name < b.name ? -1 : 1))) {
      const p = path.join(dir, e.name);
      if (e.isDirectory()) walk(p);
      else if (e.name.endsWith('.js') && !e.name.includes('_FIXTURE')) {
        const code = fs.readFileSync(p, 'utf8');
        const module = code.includes('flags: [module]') || code.includes('flags: [module,');
        const opts = module ? '{"module":true}' : '{}';
        console.log(`${path.relative(t262, p)} ${run(opts, e.name, code)}`);
      }
    }
  };
  walk(t262);
}
