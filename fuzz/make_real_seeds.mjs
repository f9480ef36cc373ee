#!/usr/bin/env node
// Writes seeds cut from real code: the packages the real-code tests read
// (installed under node_modules by scripts/setup), split into pieces of at
// most 8 KB along statement and class-member boundaries, each a file named by
// a digest of its text. The same node_modules give the same set, so runs with
// a fixed seed and count stay repeatable.
//
//   node fuzz/make_real_seeds.mjs [--max N] OUT_DIR
//
// Statements cut out of a function body are wrapped in a function of the same
// kind (so that `return`, `await` and `yield` stay valid), members in a class.
// With more pieces than --max (3000 by default), evenly spaced ones are kept.
import { createHash } from 'node:crypto';
import fs from 'node:fs';
import path from 'node:path';
import { fileURLToPath } from 'node:url';

const root = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '..');
const modules = path.join(root, 'node_modules');
const LIMIT = 8192;

let max = 3000;
let out;
const args = process.argv.slice(2);
for (let i = 0; i < args.length; i++) {
  if (args[i] === '--max') max = Number(args[++i]);
  else out = args[i];
}
if (!out || !Number.isInteger(max) || max <= 0) {
  console.error('usage: make_real_seeds.mjs [--max N] OUT_DIR');
  process.exit(2);
}
if (!fs.existsSync(path.join(modules, 'typescript'))) {
  console.error(`make_real_seeds: no packages under ${modules} (run scripts/setup)`);
  process.exit(1);
}
// The TypeScript compiler is one of the corpus packages; its parser finds the
// statement boundaries for JavaScript and TypeScript alike.
const { default: ts } = await import(path.join(modules, 'typescript/lib/typescript.js'));

function filesUnder(dir, deep, ends) {
  const found = [];
  if (!fs.existsSync(dir)) return found;
  const walk = (d) => {
    for (const e of fs.readdirSync(d, { withFileTypes: true })) {
      const p = path.join(d, e.name);
      if (e.isDirectory()) {
        if (deep) walk(p);
      } else if (e.isFile() && ends.some((end) => e.name.endsWith(end))) {
        found.push(p);
      }
    }
  };
  walk(dir);
  return found.sort();
}

const inputs = [
  ...['react-dom', 'lodash', 'three', 'd3'].flatMap((p) =>
    filesUnder(path.join(modules, p), true, ['.js', '.mjs', '.cjs'])),
  ...filesUnder(path.join(modules, 'typescript/lib'), false, ['.js']),
  ...['rxjs/src', 'zrender/src'].flatMap((p) =>
    filesUnder(path.join(modules, p), true, ['.ts', '.tsx'])),
  ...filesUnder(path.join(modules, 'typescript/lib'), false, ['.d.ts']),
];

const bytes = (s) => Buffer.byteLength(s, 'utf8');

function wrapperFor(node) {
  for (let n = node.parent; n; n = n.parent) {
    if (ts.isClassLike(n)) return ['class _ {\n', '\n}\n'];
    if (ts.isInterfaceDeclaration(n)) return ['interface _ {\n', '\n}\n'];
    if (ts.isFunctionLike(n)) {
      const mods = ts.canHaveModifiers(n) ? ts.getModifiers(n) ?? [] : [];
      const isAsync = mods.some((m) => m.kind === ts.SyntaxKind.AsyncKeyword);
      const star = n.asteriskToken ? '*' : '';
      return [`${isAsync ? 'async ' : ''}function${star} _() {\n`, '\n}\n'];
    }
  }
  return ['', ''];
}

function piecesOf(text, fileName) {
  const kind = fileName.endsWith('.tsx') ? ts.ScriptKind.TSX
    : fileName.endsWith('.ts') ? ts.ScriptKind.TS : ts.ScriptKind.JS;
  const sf = ts.createSourceFile(fileName, text, ts.ScriptTarget.Latest, true, kind);
  const pieces = [];
  // Consecutive siblings (statements or members) grouped up to the limit;
  // one too large is split along the lists inside it.
  const group = (nodes) => {
    if (nodes.length === 0) return;
    const [open, close] = wrapperFor(nodes[0]);
    const room = LIMIT - bytes(open) - bytes(close);
    let from = -1;
    let size = 0;
    const flush = (to) => {
      if (from >= 0) pieces.push(open + text.slice(nodes[from].getFullStart(), to) + close);
      from = -1;
      size = 0;
    };
    for (let i = 0; i < nodes.length; i++) {
      const n = nodes[i];
      const own = bytes(text.slice(n.getFullStart(), n.end));
      if (own > room) {
        flush(nodes[i - 1]?.end ?? n.getFullStart());
        inner(n);
        continue;
      }
      if (from >= 0 && size + own > room) flush(nodes[i - 1].end);
      if (from < 0) from = i;
      size += own;
    }
    flush(nodes[nodes.length - 1].end);
  };
  const inner = (node) => {
    ts.forEachChild(node, (child) => {
      if (ts.isBlock(child) || ts.isModuleBlock(child)) group(child.statements);
      else if (ts.isClassLike(child) || ts.isInterfaceDeclaration(child)) group(child.members);
      else if (ts.isCaseClause(child) || ts.isDefaultClause(child)) group(child.statements);
      else inner(child);
    });
  };
  group(sf.statements);
  return pieces;
}

const seen = new Set();
const all = [];
for (const file of inputs) {
  const text = fs.readFileSync(file, 'utf8');
  for (const piece of piecesOf(text, file)) {
    if (bytes(piece) > LIMIT || piece.trim() === '') continue;
    const digest = createHash('sha1').update(piece).digest('hex').slice(0, 16);
    if (seen.has(digest)) continue;
    seen.add(digest);
    all.push([digest, piece]);
  }
}
const kept = all.length <= max ? all
  : Array.from({ length: max }, (_, i) => all[Math.floor((i * all.length) / max)]);
// Written aside and moved into place, so that no reader sees half a set.
const temp = `${out}.tmp-${process.pid}`;
fs.rmSync(temp, { recursive: true, force: true });
fs.mkdirSync(temp, { recursive: true });
for (const [digest, piece] of kept) fs.writeFileSync(path.join(temp, `real-${digest}`), piece);
fs.rmSync(out, { recursive: true, force: true });
fs.renameSync(temp, out);
console.log(`make_real_seeds: ${kept.length} of ${all.length} pieces from ${inputs.length} files in ${out}`);
