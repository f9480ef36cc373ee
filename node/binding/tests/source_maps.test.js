'use strict';
// Source maps through transformSync: each name of the output maps to that
// name in the input, also where the output drops what stood before it.
const test = require('node:test');
const assert = require('node:assert/strict');
const path = require('node:path');
const fs = require('node:fs');
const { Compiler } = require('./load.js');

const tm = path.join(__dirname, '..', '..', '..', 'node_modules', '@jridgewell', 'trace-mapping');
const present = fs.existsSync(tm);

// Line and column (0-based) of every occurrence of `word` as a whole word.
function places(text, word) {
  const out = [];
  const re = new RegExp(`(?<![\\w$#])${word}(?![\\w$])`, 'g');
  for (let m; (m = re.exec(text));) {
    const before = text.slice(0, m.index);
    const line = before.split('\n').length;
    out.push({ line, column: m.index - (before.lastIndexOf('\n') + 1) });
  }
  return out;
}

test('class members after removed modifiers map to their names', { skip: !present && !process.env.CI && 'npm packages missing' }, () => {
  const { TraceMap, originalPositionFor } = require(tm);
  const sources = [
    'class A {\n  /* c */ readonly x = 1;\n  /* d */ public y() {}\n  /* e */ declare z: number;\n  /* f */ public constructor() {}\n  /* g */ private readonly w = 2;\n}\n',
    'class B { /* a */ public static q = 1; /* b */ protected async r() {} /* c */ private get s() { return 1; } }\n',
  ];
  const c = new Compiler({ quarn: JSON.stringify({ sourceMaps: true, jsc: { parser: { syntax: 'typescript' }, target: 'esnext' } }), extensions: {} });
  try {
    for (const src of sources) {
      const out = c.transformSync('a.ts', src);
      const map = new TraceMap(out.map);
      for (const name of ['x', 'y', 'w', 'constructor', 'q', 'r', 's']) {
        const want = places(src, name);
        const got = places(out.code, name);
        assert.equal(got.length, want.length, `${name} in ${out.code}`);
        got.forEach((g, i) => {
          const o = originalPositionFor(map, g);
          assert.deepEqual({ line: o.line, column: o.column }, want[i], `${name} at ${g.line}:${g.column} of\n${out.code}`);
        });
      }
    }
  } finally {
    c.release();
  }
});

// A call writes its code and map into buffers an earlier call gave back: a
// short result after a long one (with and without maps, inline too, and
// through the worker pool) is the text it is on its own.
test('results do not depend on the calls before them', async () => {
  const small = 'const a: number = 1;\nexport { a };\n';
  const large = Array.from({ length: 4000 }, (_, i) => `export const v${i}: string = "é${i}\\n";`).join('\n');
  for (const sourceMaps of [false, true, 'inline']) {
    const c = new Compiler({ quarn: JSON.stringify({ sourceMaps, jsc: { parser: { syntax: 'typescript' }, target: 'esnext' } }), extensions: {} });
    try {
      const alone = c.transformSync('s.ts', small);
      const long = c.transformSync('l.ts', large);
      assert.ok(long.code.length > 100000);
      assert.deepEqual({ ...c.transformSync('s.ts', small) }, { ...alone }, `sourceMaps ${sourceMaps}`);
      await c.transform('l.ts', large);
      assert.deepEqual({ ...(await c.transform('s.ts', small)) }, { ...alone }, `async, sourceMaps ${sourceMaps}`);
      assert.deepEqual({ ...c.transformSync('s.ts', small) }, { ...alone }, `after async, sourceMaps ${sourceMaps}`);
    } finally {
      c.release();
    }
  }
});
