// The isolated declarations of rxjs and zrender against TypeScript's own: every
// text we emit parses as a declaration file, and on the files TypeScript
// accepts without errors the two agree as syntax trees (imports aside).
import { test } from 'node:test';
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { compareCorpus, root } from './compare.mjs';
import { skipWithoutInput } from '../../../../tools/missing_input.mjs';

const corpus = [path.join(root, 'node_modules', 'rxjs', 'src'), path.join(root, 'node_modules', 'zrender', 'src')];
const present = corpus.every((dir) => fs.existsSync(dir));
const missing = skipWithoutInput(!present && 'rxjs or zrender missing');

// The agreement reached (189 of the 231 files TypeScript accepts, 81.8%), less a margin.
const MIN_AGREEMENT = 0.79;

test('declarations parse and agree with TypeScript', { skip: missing }, () => {
  const r = compareCorpus(corpus);
  const rate = r.same / r.accepted;
  console.log(`${r.same} of ${r.accepted} files agree with TypeScript (${(100 * rate).toFixed(1)}%); ` +
              `${r.importsOnly} of them differ in imports only; ${r.failed.length} report issues`);
  assert.deepEqual(r.unparsable, []);
  assert.ok(r.accepted > 200, `only ${r.accepted} files accepted by TypeScript`);
  assert.ok(rate >= MIN_AGREEMENT, `${(100 * rate).toFixed(1)}% agree`);
});
