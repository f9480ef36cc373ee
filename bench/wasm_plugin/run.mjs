// What a WebAssembly plugin adds to a compilation: transformSync of real
// files without a plugin, with the echo plugin (archive out, instance,
// call, archive in) and with two of them, in one process, interleaved.
//   node bench/wasm_plugin/run.mjs [--rounds N] [--package NAME]
// QUARN_ADDON names the add-on (default build/release/quarn.node) and
// QUARN_TEST_PLUGINS the folder of the built test plugins (default
// build/release/wasm_test_plugins).
import fs from 'node:fs';
import path from 'node:path';
import { createRequire } from 'node:module';
import { fileURLToPath } from 'node:url';

const repo = path.join(path.dirname(fileURLToPath(import.meta.url)), '..', '..');
const require = createRequire(import.meta.url);
const arg = (name, fallback) => {
  const i = process.argv.indexOf(name);
  return i >= 0 ? process.argv[i + 1] : fallback;
};
const rounds = Number(arg('--rounds', 5));
const pkg = arg('--package', 'rxjs');
const addon = path.resolve(process.env.QUARN_ADDON || path.join(repo, 'build/release/quarn.node'));
const plugins = path.resolve(process.env.QUARN_TEST_PLUGINS || path.join(repo, 'build/release/wasm_test_plugins'));
const { Compiler } = require(addon);

function files(dir, out = []) {
  for (const e of fs.readdirSync(dir, { withFileTypes: true })) {
    const p = path.join(dir, e.name);
    if (e.isDirectory()) files(p, out);
    else if (e.name.endsWith('.ts') && !e.name.endsWith('.d.ts')) out.push(p);
  }
  return out;
}
const root = path.join(repo, 'node_modules', pkg, pkg === 'rxjs' ? 'src' : '');
const inputs = files(root).sort().map((p) => ({ p, code: fs.readFileSync(p, 'utf8') }));
const bytes = inputs.reduce((n, f) => n + Buffer.byteLength(f.code), 0);
const echo = [path.join(plugins, 'echo.wasm'), {}];
const make = (list) => new Compiler({
  quarn: JSON.stringify({ jsc: { parser: { syntax: 'typescript' }, target: 'es2020', experimental: list ? { plugins: list } : {} } }),
  extensions: {},
});
const setups = { none: make(null), one: make([echo]), two: make([echo, echo]) };
const times = Object.fromEntries(Object.keys(setups).map((k) => [k, []]));
for (let r = 0; r < rounds + 1; r++) {
  for (const [name, c] of Object.entries(setups)) {
    const t0 = process.hrtime.bigint();
    for (const f of inputs) c.transformSync(f.p, f.code);
    const ms = Number(process.hrtime.bigint() - t0) / 1e6;
    if (r > 0) times[name].push(ms);  // the first round warms up
  }
}
const median = (a) => [...a].sort((x, y) => x - y)[a.length >> 1];
const base = median(times.none);
console.log(`${inputs.length} files, ${(bytes / 1048576).toFixed(2)} MiB, ${rounds} rounds (medians)`);
for (const [name, t] of Object.entries(times)) {
  const m = median(t);
  const added = (m - base) / inputs.length;
  console.log(`${name.padEnd(5)} ${m.toFixed(1).padStart(8)} ms  ${(m / inputs.length).toFixed(3)} ms/file` +
    (name === 'none' ? '' : `  +${(added * 1000).toFixed(0)} us/file  x${(m / base).toFixed(2)} of the compile`));
}
