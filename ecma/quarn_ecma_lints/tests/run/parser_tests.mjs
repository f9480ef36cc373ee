// npm test262-parser-tests through the add-on: the early-error half (programs
// that match the grammar but break an early-error rule) refused with and
// without the lint rules, and the valid programs, none of which a lint rule
// may refuse.
//
//   node parser_tests.mjs            the figures, and a check of the valid programs
import fs from 'node:fs';
import path from 'node:path';

import { compiler, require } from '../../../quarn_ecma_transforms_testing/node/run.mjs';

const root = path.dirname(require.resolve('test262-parser-tests/package.json'));
const lint = /cannot reassign to|is defined multiple times|is exported multiple times|An export assignment cannot be used|multiple `export =` found|is bound more than once in this parameter list/;

function refusals(dir, config) {
  const c = [compiler({ ...config, isModule: false }), compiler({ ...config, isModule: true })];
  const out = { total: 0, refused: 0, byLint: [] };
  for (const name of fs.readdirSync(path.join(root, dir)).sort()) {
    const code = fs.readFileSync(path.join(root, dir, name), 'utf8');
    out.total++;
    try {
      c[name.endsWith('.module.js') ? 1 : 0].transformSync(name, code);
    } catch (e) {
      out.refused++;
      if (lint.test(e.message)) out.byLint.push(name);
    }
  }
  for (const x of c) x.release();
  return out;
}

const esnext = { quarnrc: false, jsc: { target: 'esnext' } };
const withoutLints = { ...esnext, jsc: { ...esnext.jsc, experimental: { disableBuiltinTransformsForInternalTesting: true } } };
const before = refusals('early', withoutLints);
const after = refusals('early', esnext);
console.log(`early errors refused: ${before.refused} of ${before.total} without the lint rules, ` +
            `${after.refused} of ${after.total} with them (${after.byLint.length} by a lint rule)`);
const valid = refusals('pass', esnext);
console.log(`valid programs: ${valid.refused} of ${valid.total} refused, ${valid.byLint.length} by a lint rule`);
for (const name of valid.byLint) console.log(`FALSE POSITIVE pass/${name}`);
process.exit(valid.byLint.length ? 1 : 0);
