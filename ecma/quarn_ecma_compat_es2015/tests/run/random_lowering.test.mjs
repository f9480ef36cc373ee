// Seeded random scripts of names that meet (eval and with in blocks and
// loops, sloppy block functions, functions named like parameters, closures
// around let and const in loops), compiled for es5, es2015 and ie 11, sloppy
// and strict: each output parses at its target's edition and logs what the
// input logs natively. QUARN_RANDOM_SEED and QUARN_RANDOM_COUNT pick other
// programs.
import assert from 'node:assert/strict';
import { createRequire } from 'node:module';
import test from 'node:test';

import { require } from '../../../quarn_ecma_transforms_testing/node/run.mjs';

const acorn = require('acorn');
const { check } = createRequire(import.meta.url)('../../../quarn_ecma_transforms_testing/node/random_lowering.js');

test('random scripts of meeting names lower to what they do natively', async () => {
  const seed = Number(process.env.QUARN_RANDOM_SEED || 1);
  const count = Number(process.env.QUARN_RANDOM_COUNT || 1500);
  const found = await check(seed, count, { acorn });
  const shown = found.map((f) => `seed ${f.seed} at ${f.target}:\n${f.src}\n--- output:\n${f.out}\n--- ${f.why}`);
  assert.equal(found.length, 0, shown.join('\n\n'));
});
