// What expr_may_have_side_effects calls pure must be free of effects: removing
// such expression statements (and sequence elements), or evaluating every
// largest pure expression twice, must not change what a program prints.
// drop_pure_tool rewrites the programs; both versions run here.
import assert from 'node:assert/strict';
import { execFileSync, spawnSync } from 'node:child_process';
import { existsSync, mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { dirname, join } from 'node:path';
import test from 'node:test';
import { fileURLToPath } from 'node:url';
import { skipWithoutInput } from '../../../../tools/missing_input.mjs';

const here = dirname(fileURLToPath(import.meta.url));
const tool = process.env.QUARN_DROP_PURE_TOOL;
const root = process.env.QUARN_SOURCE_DIR ?? join(here, '../../../..');

// The rewritten program, and how many rewrites were made.
function rewrite(file, mode) {
  const args = mode === 'twice' ? ['--twice', file] : [file];
  const r = spawnSync(tool, args, { encoding: 'utf8', maxBuffer: 64 << 20 });
  assert.equal(r.status, 0, r.stderr);
  return { out: r.stdout, changes: Number(r.stderr.trim()) };
}

function run(file) {
  return execFileSync(process.execPath, [file], { encoding: 'utf8' });
}

function withDir(f) {
  const dir = mkdtempSync(join(tmpdir(), 'quarn-purity-'));
  try {
    return f(dir);
  } finally {
    rmSync(dir, { recursive: true, force: true });
  }
}

for (const [mode, least] of [['drop', 30], ['twice', 100]]) {
  test(`own script prints the same (${mode})`, () =>
    withDir((dir) => {
      const src = join(here, 'purity_cases.js');
      const rewritten = join(dir, 'rewritten.js');
      const { out, changes } = rewrite(src, mode);
      writeFileSync(rewritten, out);
      assert.equal(run(rewritten), run(src));
      assert.ok(changes >= least, `only ${changes} rewrites`);
    }));
}

const driver = (lib) => `
  const _ = require(${JSON.stringify(lib)});
  const out = [
    _.chunk([1, 2, 3, 4, 5], 2), _.camelCase('Foo Bar-baz'), _.kebabCase('fooBar'),
    _.uniq([2, 1, 2, 3]), _.groupBy([6.1, 4.2, 6.3], Math.floor), _.merge({ a: [{ b: 2 }] }, { a: [{ c: 3 }] }),
    _.cloneDeep({ a: [1, { b: new Date(0) }] }), _.template('hi <%= n %>')({ n: 'x' }),
    _.sortBy([{ a: 3 }, { a: 1 }], 'a'), _.isEqual({ a: [1, 2] }, { a: [1, 2] }), _.range(0, 20, 5),
    _.chain([3, 1, 2]).sort().map((x) => x * 2).value(), _.get({ a: { b: [0, { c: 7 }] } }, 'a.b[1].c'),
    _.escape('<a href="x">&</a>'), _.flattenDeep([1, [2, [3, [4]]]]), _.zipObject(['a', 'b'], [1, 2]),
    _.memoize((x) => x + 1)(2), _.words('fred, barney, & pebbles'), _.padStart('5', 3, '0'),
    _.toNumber('0x1f'), _.isPlainObject(Object.create(null)), _.VERSION, Object.keys(_).length,
    _.map(_.functions(_).slice(0, 40), (name) => [name, _[name].length]),
  ];
  console.log(JSON.stringify(out));
`;

for (const mode of ['drop', 'twice']) {
  test(`lodash behaves the same (${mode})`, (t) => {
    const lodash = join(root, 'node_modules/lodash/lodash.js');
    if (!existsSync(lodash)) {
      t.skip(skipWithoutInput('node_modules/lodash is not installed (scripts/setup)'));
      return;
    }
    withDir((dir) => {
      const rewritten = join(dir, 'lodash.js');
      const { out, changes } = rewrite(lodash, mode);
      writeFileSync(rewritten, out);
      t.diagnostic(`${changes} rewrites of lodash`);
      if (mode === 'twice') assert.ok(changes > 1000, `only ${changes} rewrites`);
      const a = join(dir, 'a.js');
      const b = join(dir, 'b.js');
      writeFileSync(a, driver(lodash));
      writeFileSync(b, driver(rewritten));
      assert.equal(run(b), run(a));
    });
  });
}
