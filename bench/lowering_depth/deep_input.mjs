// transformSync time of deeply nested input at depths n, 2n and 4n (4,000,
// 8,000 and 16,000 unless --n says otherwise), on a worker thread with Node's
// default worker stack, once lowered to es5 and once with only `jsc.parser`
// set. Each compilation runs in a child process, so that one that kills the
// process is reported as such ("killed by SIGSEGV") and the others still run.
//   node bench/lowering_depth/deep_input.mjs [--n 4000] [--shape NAME] [--main]
// --main compiles on the main thread instead. Needs the release build
// (scripts/build release); QUARN_ADDON names another.
import { spawnSync } from 'node:child_process';
import path from 'node:path';
import { fileURLToPath } from 'node:url';

const root = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '..', '..');
const args = process.argv.slice(2);
const opt = (name, dflt) => (args.includes(name) ? args[args.indexOf(name) + 1] : dflt);
const base = Number(opt('--n', 4000));
const only = opt('--shape', null);
const onMain = args.includes('--main');
const addon = path.resolve(process.env.QUARN_ADDON || path.join(root, 'build', 'release', 'quarn.node'));

const shapes = {
  nested_await: "'async function f() { await '.repeat(n) + '1' + '; }'.repeat(n)",
  nested_classes: "'class A { m() { '.repeat(n) + 'return 1;' + ' } }'.repeat(n)",
  nested_array_pattern: "'['.repeat(n) + 'a' + ']'.repeat(n) + ' = x;'",
};
const configs = {
  es5: { jsc: { target: 'es5' } },
  parser: { jsc: { parser: { syntax: 'ecmascript' } } },
};

function child(shape, config, n) {
  const job = `
    const q = require(${JSON.stringify(addon)});
    const n = ${n};
    const src = ${shapes[shape]};
    const c = new q.Compiler({ quarn: ${JSON.stringify(JSON.stringify(configs[config]))}, extensions: {} });
    const t = process.hrtime.bigint();
    let r;
    try { c.transformSync('/deep.js', src); r = (Number(process.hrtime.bigint() - t) / 1e6).toFixed(0) + ' ms'; }
    catch (e) { r = 'error: ' + String(e.message).split('\\n')[0].slice(0, 80); }
    r;`;
  const runner = onMain
    ? `console.log(eval(${JSON.stringify(job)}));`
    : `const { Worker } = require('node:worker_threads');
       const w = new Worker(${JSON.stringify(`require('node:worker_threads').parentPort.postMessage(eval(${JSON.stringify(job)}))`)}, { eval: true });
       w.on('message', (m) => console.log(m));`;
  const r = spawnSync(process.execPath, ['-e', runner], { encoding: 'utf8' });
  if (r.signal) return `killed by ${r.signal}`;
  if (r.status !== 0) return `exit ${r.status}: ${(r.stderr || '').trim().split('\n').pop()}`;
  return r.stdout.trim();
}

console.log(`depths ${base} / ${2 * base} / ${4 * base}, ${onMain ? 'main thread' : 'worker thread'}`);
for (const shape of Object.keys(shapes)) {
  if (only && shape !== only) continue;
  for (const config of Object.keys(configs)) {
    const results = [base, 2 * base, 4 * base].map((n) => child(shape, config, n));
    console.log(`${shape.padEnd(22)} ${config.padEnd(7)} ${results.join(' / ')}`);
  }
}
