// Real TypeScript and JavaScript sources (rxjs, zrender, lodash-es, d3,
// three's math) compiled to CommonJS for es5, by `jsc.target` and by
// `env.targets` "ie 11": every output must parse as ES5.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import test from 'node:test';
import { skipWithoutInput } from '../../../../tools/missing_input.mjs';
import { compiler, require, root } from '../../../quarn_ecma_transforms_testing/node/run.mjs';

const acorn = require('acorn');
const nm = path.join(root, 'node_modules');

function files(dir, pattern, out = []) {
  for (const e of fs.readdirSync(dir, { withFileTypes: true })) {
    const p = path.join(dir, e.name);
    if (e.isDirectory()) files(p, pattern, out);
    else if (pattern.test(e.name) && !e.name.endsWith('.d.ts')) out.push(p);
  }
  return out.sort();
}

const roots = [
  ['rxjs/src', /\.ts$/], ['zrender/src', /\.ts$/], ['lodash-es', /\.js$/], ['three/src/math', /\.js$/],
  ...['d3-array', 'd3-scale', 'd3-shape', 'd3-geo', 'd3-selection', 'd3-transition', 'd3-force']
    .map((d) => [`${d}/dist`, new RegExp(`^${d}\\.mjs$`)]),
];
const missing = roots.map(([dir]) => dir).filter((dir) => !fs.existsSync(path.join(nm, dir)));

test('real code compiled for es5 parses as ES5', { skip: skipWithoutInput(missing.length && `missing ${missing.join(', ')}`) }, () => {
  const sources = roots.flatMap(([dir, pattern]) => files(path.join(nm, dir), pattern));
  assert.ok(sources.length > 1000, `only ${sources.length} files`);
  for (const target of [{ jsc: { target: 'es5' } }, { env: { targets: 'ie 11' } }]) {
    const make = (syntax) =>
      compiler({ ...target, jsc: { ...(target.jsc || {}), parser: syntax }, module: { type: 'commonjs' } });
    const js = make({ syntax: 'ecmascript' });
    const ts = make({ syntax: 'typescript' });
    const failures = [];
    try {
      for (const file of sources) {
        const code = (file.endsWith('.ts') ? ts : js).transformSync(file, fs.readFileSync(file, 'utf8')).code;
        try {
          acorn.parse(code, { ecmaVersion: 5 });
        } catch (e) {
          failures.push(`${path.relative(nm, file)}: ${e.message} at \`${code.slice(e.pos, e.pos + 30)}\``);
        }
      }
    } finally {
      js.release();
      ts.release();
    }
    assert.deepEqual(failures, [], JSON.stringify(target));
  }
});
