// The "Tests" column of the README's table of source files against the test
// files themselves: each test file says in its leading comment which source
// files its rows cover ("// Covers: src/a.cpp, src/b.cpp", wrapped lines
// start "//   "). Every file a row names must exist and cover that row's
// source; every test file must say what it covers, and every source it names
// must be a row that names it back.
// Usage: node readme_column.mjs [package dir]
import fs from 'node:fs';
import path from 'node:path';
import { fileURLToPath } from 'node:url';

const dir = path.resolve(process.argv[2] ?? path.join(path.dirname(fileURLToPath(import.meta.url)), '..'));
const faults = [];

function covers(file) {
  const lines = fs.readFileSync(path.join(dir, file), 'utf8').split('\n');
  const at = lines.findIndex((l) => l.startsWith('// Covers: '));
  if (at < 0 || lines.slice(0, at).some((l) => !l.startsWith('//') && l !== "'use strict';")) return null;
  let text = lines[at].slice('// Covers: '.length);
  for (let i = at + 1; lines[i]?.startsWith('//   '); i++) text += ' ' + lines[i].slice(5);
  return new Set(text.split(',').map((s) => s.trim()).filter(Boolean));
}

const rows = new Map();
for (const line of fs.readFileSync(path.join(dir, 'README.md'), 'utf8').split('\n')) {
  const m = /^\| `(src\/[^`]+)` \|.*\| ([^|]*) \|$/.exec(line);
  if (m) rows.set(m[1], new Set([...m[2].matchAll(/`(tests\/[^`]+)`/g)].map((t) => t[1])));
}
if (rows.size === 0) faults.push('README.md: no table of source files found');

const told = new Map();
for (const file of fs.readdirSync(path.join(dir, 'tests')).sort()) {
  if (!/(\.test\.js|_test\.cpp)$/.test(file)) continue;
  const set = covers(`tests/${file}`);
  if (!set) faults.push(`tests/${file}: no "// Covers:" line in its leading comment`);
  else told.set(`tests/${file}`, set);
}

for (const [src, tests] of rows) {
  if (!fs.existsSync(path.join(dir, src))) faults.push(`${src}: a row of a file that does not exist`);
  if (tests.size === 0) faults.push(`${src}: the row names no test file`);
  for (const t of tests) {
    if (!fs.existsSync(path.join(dir, t))) faults.push(`${src}: names ${t}, which does not exist`);
    else if (!told.get(t)?.has(src)) faults.push(`${src}: names ${t}, whose rows do not cover it`);
  }
}
for (const [t, srcs] of told) {
  for (const src of srcs) {
    if (!rows.has(src)) faults.push(`${t}: covers ${src}, which has no row`);
    else if (!rows.get(src).has(t)) faults.push(`${t}: covers ${src}, whose row does not name it`);
  }
}

for (const f of faults) console.error(f);
if (faults.length) process.exit(1);
console.log(`${rows.size} rows and ${told.size} test files agree`);
