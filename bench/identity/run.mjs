// Byte identity of two builds of the add-on: every input compiled by both in
// one process, at each configuration, code and source map compared byte for
// byte (a failure compares by its message).
//   node bench/identity/run.mjs [--base A.node] [--new B.node] [--corpus NAME,...]
//                               [--config NAME,...] [--no-maps] [--show N] [--effect DIR] [--tsx DIR]
// Corpora: rxjs (node_modules/rxjs/src, TypeScript), effect (node_modules/effect/src or
// --effect DIR, effect@3 installed with `npm install --no-save` in a scratch folder),
// typescript (node_modules/typescript/lib/typescript.js), tsx (the .tsx files under --tsx DIR,
// such as @blueprintjs/core's src, with the automatic JSX runtime), test262 (the shared suite's
// test/language), tables (the string literals of the lowering passes' test tables).
// Configurations: es3, es5, es2015, es2019, es2020, esnext, chrome40 (`env.targets`).
// Defaults: base /work/main/build/dev/quarn.node, new build/dev/quarn.node.
// Exit status 1 when any output differs.
import { spawnSync } from 'node:child_process';
import { createRequire } from 'node:module';
import fs from 'node:fs';
import path from 'node:path';
import { fileURLToPath } from 'node:url';

const self = fileURLToPath(import.meta.url);
const root = path.resolve(path.dirname(self), '..', '..');

// Two builds in one process each want their thread-locals in the static TLS
// block; glibc leaves too little of it for a loaded library without this.
if (!process.env.GLIBC_TUNABLES) {
  const r = spawnSync(process.execPath, [self, ...process.argv.slice(2)], {
    stdio: 'inherit',
    env: { ...process.env, GLIBC_TUNABLES: 'glibc.rtld.optional_static_tls=65536' },
  });
  process.exit(r.status ?? 1);
}

const require = createRequire(path.join(root, 'package.json'));
const args = process.argv.slice(2);
const opt = (name, dflt) => {
  const at = args.indexOf(name);
  return at >= 0 ? args[at + 1] : dflt;
};
const basePath = path.resolve(opt('--base', '/work/main/build/dev/quarn.node'));
const newPath = path.resolve(opt('--new', path.join(root, 'build', 'dev', 'quarn.node')));
const maps = !args.includes('--no-maps');
const show = Number(opt('--show', '5'));

const configs = {
  es3: { jsc: { target: 'es3' } },
  es5: { jsc: { target: 'es5' } },
  es2015: { jsc: { target: 'es2015' } },
  es2019: { jsc: { target: 'es2019' } },
  es2020: { jsc: { target: 'es2020' } },
  esnext: { jsc: { target: 'esnext' } },
  chrome40: { env: { targets: 'chrome 40' } },
};

function walk(dir, keep, out = []) {
  if (!fs.existsSync(dir)) return out;
  for (const e of fs.readdirSync(dir, { withFileTypes: true })) {
    const p = path.join(dir, e.name);
    if (e.isDirectory()) walk(p, keep, out);
    else if (keep(e.name)) out.push(p);
  }
  return out.sort();
}

const isTs = (n) => n.endsWith('.ts') && !n.endsWith('.d.ts');
const fromFiles = (files, syntax, tsx = false) =>
  files.map((p) => ({ name: path.relative(root, p), code: fs.readFileSync(p, 'utf8'), syntax, tsx, isModule: true }));

// The string literals of the C++ test tables: plain "..." (with the usual
// escapes) and raw R"d(...)d" strings. Inputs that do not parse fail alike in
// both builds.
function tableInputs() {
  const dirs = fs
    .readdirSync(path.join(root, 'ecma'))
    .filter((d) => d.startsWith('quarn_ecma_compat_') || d === 'quarn_ecma_transforms_compat' || d === 'regexp_lowering');
  const seen = new Set();
  const out = [];
  for (const d of dirs) {
    for (const file of walk(path.join(root, 'ecma', d, 'tests'), (n) => n.endsWith('.cpp'))) {
      const text = fs.readFileSync(file, 'utf8');
      const re = /R"([^(\s]*)\(([\s\S]*?)\)\1"|"((?:[^"\\\n]|\\.)*)"/g;
      for (let m; (m = re.exec(text)); ) {
        let s = m[2];
        if (s === undefined) {
          s = m[3].replace(/\\(x[0-9a-fA-F]{2}|u[0-9a-fA-F]{4}|.)/g, (_, c) => {
            if (c[0] === 'x' || c[0] === 'u') return String.fromCharCode(parseInt(c.slice(1), 16));
            return { n: '\n', t: '\t', r: '\r', 0: '\0' }[c] ?? c;
          });
        }
        // Names, options and expected outputs of one word are no inputs worth a compile.
        if (s.length < 4 || !/[;(){}=]/.test(s) || seen.has(s)) continue;
        seen.add(s);
        out.push({ name: `${path.relative(root, file)}#${out.length}`, code: s, syntax: 'ecmascript', isModule: true });
      }
    }
  }
  return out;
}

function test262Inputs() {
  const dir = path.resolve(root, '..', 'shared', 'test262', 'test', 'language');
  return walk(dir, (n) => n.endsWith('.js') && !n.includes('_FIXTURE')).map((p) => {
    const code = fs.readFileSync(p, 'utf8');
    const flags = /flags:\s*\[([^\]]*)\]/.exec(code)?.[1] ?? '';
    return { name: path.relative(dir, p), code, syntax: 'ecmascript', isModule: /\bmodule\b/.test(flags) };
  });
}

const corpora = {
  rxjs: () => fromFiles(walk(path.join(root, 'node_modules', 'rxjs', 'src'), isTs), 'typescript'),
  effect: () => fromFiles(walk(path.resolve(opt('--effect', path.join(root, 'node_modules', 'effect', 'src'))), isTs), 'typescript'),
  typescript: () => fromFiles([path.join(root, 'node_modules', 'typescript', 'lib', 'typescript.js')], 'ecmascript'),
  tsx: () => fromFiles(opt('--tsx') ? walk(path.resolve(opt('--tsx')), (n) => n.endsWith('.tsx')) : [], 'typescript', true),
  test262: test262Inputs,
  tables: tableInputs,
};

const pick = (list, all) => (list ? list.split(',') : Object.keys(all));
const corpusNames = pick(opt('--corpus'), corpora);
const configNames = pick(opt('--config'), configs);

const builds = [basePath, newPath].map((p) => require(p));
// One compiler per build, configuration and input kind, kept for the whole
// run: later calls reuse whatever a compiler keeps between calls.
const compilers = new Map();
function compiler(b, config, syntax, isModule, tsx) {
  const key = `${b}/${config}/${syntax}/${isModule}/${tsx}`;
  if (!compilers.has(key)) {
    const o = configs[config];
    const options = {
      sourceMaps: maps,
      isModule,
      ...o,
      jsc: {
        ...(o.jsc || {}),
        parser: { syntax, ...(tsx && { tsx }) },
        ...(tsx && { transform: { react: { runtime: 'automatic' } } }),
      },
    };
    compilers.set(key, new builds[b].Compiler({ quarn: JSON.stringify(options), extensions: {} }));
  }
  return compilers.get(key);
}

function run(b, config, f) {
  try {
    const out = compiler(b, config, f.syntax, f.isModule, f.tsx).transformSync(f.name, f.code);
    return `${out.code}\0${out.map ?? ''}`;
  } catch (e) {
    return `error\0${e?.message ?? e}`;
  }
}

let total = 0;
let differing = 0;
for (const c of corpusNames) {
  const inputs = corpora[c]();
  for (const config of configNames) {
    let diff = 0;
    let errors = 0;
    const t0 = Date.now();
    for (const f of inputs) {
      const a = run(0, config, f);
      const b = run(1, config, f);
      total++;
      if (a.startsWith('error\0')) errors++;
      if (a === b) continue;
      diff++;
      if (diff <= show) console.log(`  differs: ${c} ${config} ${f.name}`);
    }
    differing += diff;
    console.log(`${c.padEnd(10)} ${config.padEnd(8)} ${String(inputs.length).padStart(6)} inputs  ${errors} fail  ${diff} differ  (${((Date.now() - t0) / 1000).toFixed(1)} s)`);
  }
}
for (const c of compilers.values()) c.release?.();
console.log(`${total} compiles per build, ${differing} differ; base ${basePath}, new ${newPath}, maps ${maps ? 'on' : 'off'}`);
process.exit(differing ? 1 : 0);
