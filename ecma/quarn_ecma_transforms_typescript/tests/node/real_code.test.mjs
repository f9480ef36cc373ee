// Every TypeScript file of rxjs and zrender through transformSync: Node.js
// accepts every output, and the outputs mean what TypeScript's own emit means
// (compared as syntax trees).
import { test } from 'node:test';
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import vm from 'node:vm';
import { quarnCompilers, root, sanitized, tsFiles } from './common.mjs';
import { compareCorpus } from './compare_with_typescript.mjs';
import { skipWithoutInput } from '../../../../tools/missing_input.mjs';

const corpus = [path.join(root, 'node_modules', 'rxjs', 'src'), path.join(root, 'node_modules', 'zrender', 'src')];
const present = corpus.every((dir) => fs.existsSync(dir));
const missing = skipWithoutInput(!present && 'rxjs or zrender missing');

// The agreement reached (94.1% on rxjs 7.8 and zrender 5.6), less a margin.
const MIN_AGREEMENT = 0.93;

function acceptedByNode(code) {
  try {
    new vm.SourceTextModule(code);
    return null;
  } catch (moduleError) {
    try {
      new vm.Script(code);
      return null;
    } catch {
      return moduleError;
    }
  }
}

test('every file compiles and Node.js accepts every output', { skip: missing }, () => {
  const files = corpus.flatMap((dir) => tsFiles(dir));
  assert.ok(files.length > 300, `only ${files.length} files`);
  const quarn = quarnCompilers();
  const failures = [];
  try {
    for (const file of files) {
      let code;
      try {
        code = quarn.compile(file, fs.readFileSync(file, 'utf8'));
      } catch (e) {
        failures.push(`${file}: ${e.message}`);
        continue;
      }
      const error = acceptedByNode(code);
      if (error) failures.push(`${file}: ${error.message}`);
    }
  } finally {
    quarn.release();
  }
  assert.deepEqual(failures, []);
});

test('outputs agree with TypeScript as syntax trees', { skip: missing || (sanitized && 'the same outputs as the release build') }, () => {
  const r = compareCorpus();
  const rate = r.same / r.files;
  console.log(`${r.same} of ${r.files} files agree with TypeScript (${(100 * rate).toFixed(1)}%)`);
  for (const [kind, n] of Object.entries(r.classes)) console.log(`  ${n} x ${kind}`);
  assert.equal(r.classes.other, undefined, r.differing.filter((d) => d.kind === 'other').map((d) => `${d.file} at ${d.path}`).join('\n'));
  assert.ok(rate >= MIN_AGREEMENT, `${(100 * rate).toFixed(1)}% agree`);
});
