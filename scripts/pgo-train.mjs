// The training run of the profile-guided release build: compiles a fixed mix
// of sources through an instrumented add-on, whose counters GCC writes at
// exit. The mix is what a build tool hands the add-on (TypeScript, TSX and
// JavaScript, maps off and on, and stylesheets to minify) and avoids the
// sources the benchmarks time.
//   node scripts/pgo-train.mjs ADDON
import { createRequire } from 'node:module';
import fs from 'node:fs';
import path from 'node:path';

const require = createRequire(import.meta.url);
const root = path.resolve(path.dirname(new URL(import.meta.url).pathname), '..');
const addon = process.argv[2];
if (!addon) {
  console.error('usage: node scripts/pgo-train.mjs ADDON');
  process.exit(2);
}
const { Compiler, minifyCssSync } = require(path.resolve(addon));

function walk(dir, pred, out = []) {
  let entries;
  try {
    entries = fs.readdirSync(dir, { withFileTypes: true });
  } catch {
    return out;
  }
  for (const e of entries.sort((a, b) => (a.name < b.name ? -1 : 1))) {
    const p = path.join(dir, e.name);
    if (e.isDirectory()) walk(p, pred, out);
    else if (pred(p)) out.push(p);
  }
  return out;
}

const nm = (p) => path.join(root, 'node_modules', p);
const isTs = (p) => /\.(ts|mts|cts)$/.test(p) && !/\.d\.[mc]?ts$/.test(p);
const isJsx = (p) => /\.(jsx|tsx)$/.test(p);
const ts = [nm('zod/src'), nm('puppeteer-core/src'), nm('zrender/src')].flatMap((d) => walk(d, isTs));
const jsx = [
  ...['examples', 'driver', 'node', 'ecma'].flatMap((d) =>
    walk(path.join(root, d), (p) => isJsx(p) && !p.includes('/build/'))),
  ...walk(nm('@emotion'), isJsx),
  ...walk(nm('@radix-ui/themes/src'), isJsx),
];
const js = [nm('three/src'), nm('stylis/src'), nm('uikit/src/js')].flatMap((d) => walk(d, (p) => p.endsWith('.js')));
const css = [nm('animate.css/animate.css'), nm('normalize.css/normalize.css'), ...walk(nm('rc-tree/assets'), (p) => p.endsWith('.css'))];
if (ts.length === 0 || jsx.length < 100 || js.length === 0) {
  console.error('pgo-train: the training sources are missing: run scripts/setup');
  process.exit(1);
}

const syntax = (p) => (/\.[mc]?tsx?$/.test(p) ? 'typescript' : 'ecmascript');
function options(p, maps) {
  const tsx = p.endsWith('.tsx'), jsxOn = p.endsWith('.jsx');
  const parser = syntax(p) === 'typescript' ? { syntax: 'typescript', tsx, decorators: !tsx } : { syntax: 'ecmascript', jsx: jsxOn };
  return {
    sourceMaps: maps,
    jsc: { parser, target: 'esnext', ...((tsx || jsxOn) && { transform: { react: { runtime: 'automatic' } } }) },
  };
}

let bytes = 0, failed = 0;
for (const maps of [false, true]) {
  const compilers = new Map();
  for (const file of [...ts, ...jsx, ...js]) {
    const key = JSON.stringify(options(file, maps));
    if (!compilers.has(key)) compilers.set(key, new Compiler({ quarn: key, extensions: {} }));
    try {
      bytes += compilers.get(key).transformSync(file, fs.readFileSync(file, 'utf8')).code.length;
    } catch {
      failed++;
    }
  }
  for (const c of compilers.values()) c.release();
  for (const file of css) {
    try {
      bytes += minifyCssSync(file, fs.readFileSync(file, 'utf8'), { sourceMap: maps }).code.length;
    } catch {
      failed++;
    }
  }
}
console.log(`pgo-train: ${ts.length} TypeScript, ${jsx.length} JSX and ${js.length} JavaScript sources, ` +
  `${css.length} stylesheets, maps off and on, ${bytes} bytes out, ${failed} refused`);
