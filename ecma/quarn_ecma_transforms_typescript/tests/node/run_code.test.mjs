// Programs with enums, namespaces and parameter properties, compiled by quarn
// and by TypeScript and run in Node.js: both print the same.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import vm from 'node:vm';
import { fileURLToPath } from 'node:url';
import { quarnCompilers, typescriptEmit } from './common.mjs';

const dir = path.join(path.dirname(fileURLToPath(import.meta.url)), 'programs');

function run(code) {
  const lines = [];
  const console = { log: (...args) => lines.push(args.map(String).join(' ')) };
  vm.runInNewContext(code, { console }, { timeout: 5000 });
  return lines;
}

for (const name of fs.readdirSync(dir).filter((f) => f.endsWith('.ts')).sort()) {
  test(name, () => {
    const file = path.join(dir, name);
    const source = fs.readFileSync(file, 'utf8');
    const quarn = quarnCompilers();
    let ours;
    try {
      ours = quarn.compile(file, source);
    } finally {
      quarn.release();
    }
    const expected = run(typescriptEmit(file, source));
    assert.ok(expected.length > 3);
    assert.deepEqual(run(ours), expected);
  });
}
