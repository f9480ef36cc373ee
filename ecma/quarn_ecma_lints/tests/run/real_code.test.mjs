// Real code through the add-on, with the lint rules on: TypeScript's own
// declaration files, rxjs and zrender as TypeScript, and the JavaScript
// packages of the real-code checks. No file may be refused by a lint rule.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import test from 'node:test';

import { compiler, root } from '../../../quarn_ecma_transforms_testing/node/run.mjs';
import { skipWithoutInput } from '../../../../tools/missing_input.mjs';

const lint = /cannot reassign to|is defined multiple times|is exported multiple times|An export assignment cannot be used|multiple `export =` found|is bound more than once in this parameter list/;

function filesUnder(dir, recursive, test) {
  const out = [];
  if (!fs.existsSync(dir)) return out;
  for (const entry of fs.readdirSync(dir, { withFileTypes: true })) {
    const p = path.join(dir, entry.name);
    if (entry.isDirectory()) {
      if (recursive) out.push(...filesUnder(p, true, test));
    } else if (test(entry.name)) out.push(p);
  }
  return out.sort();
}

const modules = path.join(root, 'node_modules');
const typescript = [
  ...filesUnder(path.join(modules, 'typescript', 'lib'), false, (n) => n.endsWith('.d.ts')),
  ...['rxjs/src', 'zrender/src'].flatMap((d) =>
    filesUnder(path.join(modules, d), true, (n) => /\.tsx?$/.test(n) && !n.endsWith('.d.ts'))),
];
const javascript = ['react-dom/cjs', 'lodash', 'three/build', 'd3/dist', 'typescript/lib'].flatMap((d) =>
  filesUnder(path.join(modules, d), true, (n) => /\.(js|mjs|cjs)$/.test(n)));
const missing = skipWithoutInput(typescript.length < 400 && 'the TypeScript corpus is missing');

function refusedByLints(files, config) {
  const c = compiler({ quarnrc: false, ...config, jsc: { ...config.jsc, target: 'esnext' } });
  const found = [];
  let compiled = 0;
  try {
    for (const file of files) {
      try {
        c.transformSync(file, fs.readFileSync(file, 'utf8'));
        compiled++;
      } catch (e) {
        if (lint.test(e.message)) found.push(`${file}: ${e.message.slice(0, 500)}`);
      }
    }
  } finally {
    c.release();
  }
  return { found, compiled };
}

test('TypeScript: no lint error in the corpus', { skip: missing }, () => {
  const { found, compiled } = refusedByLints(typescript, { jsc: { parser: { syntax: 'typescript' } } });
  console.log(`${compiled} of ${typescript.length} TypeScript files compiled`);
  assert.deepEqual(found, []);
  assert.ok(compiled > 400, `${compiled} files compiled`);
});

test('JavaScript: no lint error in the real-code packages', { skip: missing }, () => {
  const { found, compiled } = refusedByLints(javascript, {});
  console.log(`${compiled} of ${javascript.length} JavaScript files compiled`);
  assert.deepEqual(found, []);
});
