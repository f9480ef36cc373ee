// transformSync of every TypeScript source of rxjs through the add-on, against
// oxc-transform's and esbuild's transformSync, in one Node process and run.
//   node bench/addon/run.mjs [--rounds N] [--maps] [--tsx] [--package NAME|DIR] [--target es5|es2015|...]
// --target lowers to that edition in every tool (default esnext).
//   node bench/addon/run.mjs --first-call [--first-file F] [--target T] [--package ...]
// times, for each tool in a fresh process, its set-up (loading the add-on and
// making a compiler), its first call (the package's first file, or F) and the
// same file again.
//   node bench/addon/run.mjs --memory FILE [--target T]
// compiles FILE (JavaScript, e.g. node_modules/typescript/lib/typescript.js)
// once per tool, each in a fresh process, and prints the peak resident set
// before and after the call.
// --tsx takes the .tsx files instead, with the automatic JSX runtime.
// Every tool's outputs must parse as JavaScript (acorn), so all of them did
// the same work: types stripped, TypeScript-only constructs lowered.
// Needs the release build (scripts/build release) and the npm peers (scripts/setup).
import { spawnSync } from 'node:child_process';
import { createRequire } from 'node:module';
import fs from 'node:fs';
import path from 'node:path';
import { fileURLToPath } from 'node:url';

const require = createRequire(import.meta.url);
const root = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '..', '..');
const args = process.argv.slice(2);
const at = args.indexOf('--rounds');
const rounds = at >= 0 ? Math.max(1, Number(args[at + 1]) || 1) : 10;
const maps = args.includes('--maps');
const pkgAt = args.indexOf('--package');
const pkg = pkgAt >= 0 ? args[pkgAt + 1] : 'rxjs';
const tsx = args.includes('--tsx');
const targetAt = args.indexOf('--target');
const target = targetAt >= 0 ? args[targetAt + 1] : 'esnext';

// QUARN_ADDON may name several builds, comma-separated: each is timed in this
// run (as quarn, quarn#2, ...), so a change is compared side by side.
const addons = (process.env.QUARN_ADDON || path.join(root, 'build', 'release', 'quarn.node')).split(',');
const oxc = require('oxc-transform');
const esbuild = require('esbuild');
const acorn = require('acorn');

function tsFiles(dir, out = []) {
  for (const entry of fs.readdirSync(dir, { withFileTypes: true })) {
    const p = path.join(dir, entry.name);
    if (entry.isDirectory()) tsFiles(p, out);
    else if (tsx ? entry.name.endsWith('.tsx') : entry.name.endsWith('.ts') && !entry.name.endsWith('.d.ts')) out.push(p);
  }
  return out;
}

// `--js FILE`: one JavaScript file (typescript.js) instead of a package's sources.
const jsAt = args.indexOf('--js');
const jsFile = jsAt >= 0 ? path.resolve(args[jsAt + 1]) : null;
const files = (jsFile ? [jsFile] : tsFiles(path.isAbsolute(pkg) ? pkg : path.join(root, 'node_modules', pkg)).sort()).map((p) => ({ path: p, code: fs.readFileSync(p, 'utf8') }));
const bytes = files.reduce((n, f) => n + Buffer.byteLength(f.code), 0);

// One tool in this process: `--child NAME x`.
const childAt = args.indexOf('--child');
const memoryAt = args.indexOf('--memory');
const memoryFile = memoryAt >= 0 ? path.resolve(args[memoryAt + 1]) : null;
const oneTool = childAt >= 0 || memoryFile || args.includes('--first-call');

// Options are read once, outside the per-file path.
const compilers = oneTool ? [] : addons.map((addon) => new (require(addon).Compiler)({
  quarn: JSON.stringify({
    sourceMaps: maps,
    jsc: { parser: { syntax: jsFile ? 'ecmascript' : 'typescript', tsx }, target, ...(tsx && { transform: { react: { runtime: 'automatic' } } }) },
  }),
  extensions: {},
}));
const oxcOptions = { sourcemap: maps, ...(!jsFile && { typescript: {} }), ...(target !== 'esnext' && { target }), ...(tsx && { jsx: { runtime: 'automatic' } }) };
const esbuildOptions = { loader: jsFile ? 'js' : tsx ? 'tsx' : 'ts', sourcemap: maps ? 'external' : false, target, ...(tsx && { jsx: 'automatic' }) };

function makeTool(name) {
  if (name.startsWith('quarn')) {
    const i = name === 'quarn' ? 0 : Number(name.slice(6)) - 1;
    const syntax = memoryFile || jsFile ? 'ecmascript' : 'typescript';
    const c = new (require(addons[i]).Compiler)({
      quarn: JSON.stringify({
        sourceMaps: maps,
        jsc: { parser: { syntax, tsx }, target, ...(tsx && { transform: { react: { runtime: 'automatic' } } }) },
      }),
      extensions: {},
    });
    return (f) => c.transformSync(f.path, f.code).code;
  }
  if (name === 'oxc-transform') {
    const o = memoryFile ? { ...oxcOptions, typescript: undefined } : oxcOptions;
    return (f) => oxc.transformSync(f.path, f.code, o).code;
  }
  const loader = memoryFile ? 'js' : esbuildOptions.loader;
  return (f) => esbuild.transformSync(f.code, { ...esbuildOptions, loader, sourcefile: f.path }).code;
}
if (childAt >= 0) {
  const [name, kind] = [args[childAt + 1], args[childAt + 2]];
  const firstAt = args.indexOf('--first-file');
  const one = memoryFile || (firstAt >= 0 && path.resolve(args[firstAt + 1]));
  const f = one ? { path: one, code: fs.readFileSync(one, 'utf8') } : files[0];
  const rss0 = process.resourceUsage().maxRSS;
  const t0 = process.hrtime.bigint();
  const fn = makeTool(name);
  const t1 = process.hrtime.bigint();
  fn(f);
  const t2 = process.hrtime.bigint();
  const rss1 = process.resourceUsage().maxRSS;
  fn(f);
  const t3 = process.hrtime.bigint();
  const ms = (a, b) => Number(b - a) / 1e6;
  console.log(JSON.stringify({ name, kind, setup: ms(t0, t1), first: ms(t1, t2), second: ms(t2, t3), rss0, rss1 }));
  process.exit(0);
}
if (args.includes('--first-call') || memoryFile) {
  const names = [...addons.map((_, i) => (i ? `quarn#${i + 1}` : 'quarn')), 'oxc-transform', 'esbuild'];
  const passOn = args.filter((a, i) => a !== '--first-call' && args[i - 1] !== '--child');
  for (let r = 0; r < (memoryFile ? 1 : 3); r++) {
    for (const name of names) {
      const out = spawnSync(process.execPath, [fileURLToPath(import.meta.url), ...passOn, '--child', name, 'x'], {
        encoding: 'utf8',
        env: { ...process.env, GLIBC_TUNABLES: process.env.GLIBC_TUNABLES || 'glibc.rtld.optional_static_tls=65536' },
      });
      const line = out.stdout.trim().split('\n').pop();
      try {
        const m = JSON.parse(line);
        if (memoryFile)
          console.log(`${name.padEnd(14)} peak RSS ${(m.rss0 / 1024).toFixed(1)} MiB before, ${(m.rss1 / 1024).toFixed(1)} MiB after one call (${(m.first).toFixed(1)} ms)`);
        else
          console.log(`${name.padEnd(14)} set-up ${m.setup.toFixed(2)} ms  first call ${m.first.toFixed(2)} ms  second ${m.second.toFixed(2)} ms  (${path.basename(args.includes('--first-file') ? args[args.indexOf('--first-file') + 1] : files[0].path)})`);
      } catch {
        console.log(`${name}: ${out.stderr.trim().split('\n').pop()}`);
      }
    }
  }
  process.exit(0);
}

const tools = {
  ...Object.fromEntries(compilers.map((c, i) => [i ? `quarn#${i + 1}` : 'quarn', (f) => c.transformSync(f.path, f.code).code])),
  'oxc-transform': (f) => oxc.transformSync(f.path, f.code, oxcOptions).code,
  esbuild: (f) => esbuild.transformSync(f.code, { ...esbuildOptions, sourcefile: f.path }).code,
};

function round(fn) {
  let out = 0;
  const t0 = process.hrtime.bigint();
  for (const f of files) out += fn(f).length;
  return [Number(process.hrtime.bigint() - t0) / 1e6, out];
}

// Each tool is checked and warmed up, then the rounds interleave the tools, so
// a load on the machine falls on all of them alike.
const timed = [];
for (const [name, fn] of Object.entries(tools)) {
  let failed = 0;
  let notJs = 0;
  for (const f of files) {
    let code;
    try {
      code = fn(f);
    } catch {
      failed++;
      continue;
    }
    try {
      acorn.parse(code, { ecmaVersion: 'latest', sourceType: 'module' });
    } catch {
      notJs++;
    }
  }
  if (failed) {
    console.log(`${name}: ${failed} of ${files.length} files fail; left out`);
    continue;
  }
  if (notJs) console.log(`${name}: ${notJs} of ${files.length} outputs are not JavaScript`);
  round(fn);  // warm-up
  timed.push({ name, fn, times: [], outBytes: 0 });
}
// The order turns each round: a tool run right after another pays for the
// garbage that one left (esbuild's most of all), so no tool may always follow
// the same one.
for (let i = 0; i < rounds; i++) {
  for (let k = 0; k < timed.length; k++) {
    const t = timed[(i + k) % timed.length];
    const [ms, out] = round(t.fn);
    t.times.push(ms);
    t.outBytes = out;
  }
}
const results = {};
for (const t of timed) {
  t.times.sort((a, b) => a - b);
  results[t.name] = { best: t.times[0], median: t.times[Math.floor(t.times.length / 2)], outBytes: t.outBytes };
}

console.log(`${files.length} files, ${(bytes / 1048576).toFixed(2)} MiB, ${rounds} rounds, source maps ${maps ? 'on' : 'off'}`);
const base = results.quarn;
for (const [name, r] of Object.entries(results)) {
  const rate = bytes / 1048576 / (r.median / 1000);
  const ratio = base ? ` ${(r.median / base.median).toFixed(2)}x quarn's time` : '';
  console.log(`${name.padEnd(14)} median ${r.median.toFixed(1)} ms  best ${r.best.toFixed(1)} ms  ${rate.toFixed(1)} MiB/s  output ${r.outBytes} bytes${ratio}`);
}
for (const c of compilers) c.release();
