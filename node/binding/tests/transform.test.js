'use strict';
// transform and transformSync: results, the syntax chosen per file, errors.
const test = require('node:test');
const assert = require('node:assert/strict');
const { Compiler } = require('./load.js');

const make = (options) => new Compiler({ quarn: JSON.stringify(options), extensions: {} });

test('result objects: code always, map only when there is one', async () => {
  const cases = [
    [{}, false],
    [{ sourceMaps: true }, true],
    [{ sourceMaps: false }, false],
    [{ sourceMaps: 'inline' }, false],
  ];
  for (const [options, hasMap] of cases) {
    const c = make(options);
    for (const out of [c.transformSync('/src/a.js', 'let a = 1;\n'), await c.transform('/src/a.js', 'let a = 1;\n')]) {
      assert.deepEqual(Object.keys(out), hasMap ? ['code', 'map'] : ['code'], JSON.stringify(options));
      assert.match(out.code, /var a = 1/);
      if (hasMap) assert.equal(JSON.parse(out.map).version, 3);
      if (options.sourceMaps === 'inline') assert.match(out.code, /\/\/# sourceMappingURL=data:application\/json;base64,/);
    }
    c.release();
  }
});

test('the syntax follows the file name', () => {
  const ts = (extra) => ({ jsc: { parser: { syntax: 'typescript', ...extra } } });
  const es = (extra) => ({ jsc: { parser: { syntax: 'ecmascript', ...extra } } });
  // [file, options, code, parses]
  const cases = [
    ['a.jsx', ts({ tsx: true }), 'let a = <b />;', true],
    ['a.jsx', ts({ tsx: true }), 'let a: number = 1;', false],
    ['a.js', ts({ tsx: false }), 'let a = <b />;', false],
    ['a.mjs', ts({}), 'let a: number = 1;', false],
    ['a.cjsx', ts({ tsx: true }), 'let a = <b />;', true],
    ['a.ts', ts({}), 'let a: number = 1;', true],
    ['a.js.ts', ts({}), 'let a: number = 1;', true],
    ['a.ts', es({}), 'let a: number = 1;', false],
    ['a.js', {}, 'let a: number = <b />;', true],
    ['a.js', {}, '@dec class A {}', true],
  ];
  for (const [file, options, code, parses] of cases) {
    const c = make(options);
    const label = `${file} ${JSON.stringify(options)} ${code}`;
    if (parses) assert.ok(c.transformSync(file, code).code.length > 0, label);
    else assert.throws(() => c.transformSync(file, code), { code: 'GenericFailure' }, label);
    c.release();
  }
});

test('a syntax error throws the rendered diagnostics without colour', async () => {
  const c = make({});
  const check = (e, name) => {
    assert.ok(e instanceof Error);
    assert.equal(e.code, 'GenericFailure');
    assert.ok(e.message.includes(name), e.message);
    assert.ok(!e.message.includes('\x1b['), 'colour codes in the message');
    assert.ok(e.message.includes('let é = ;'), 'the source line, non-ASCII text included');
    return true;
  };
  const saved = process.env.NO_COLOR;
  process.env.NO_COLOR = '0';
  try {
    assert.throws(() => c.transformSync('/src/bad.js', 'let é = ;'), (e) => check(e, '/src/bad.js'));
    await assert.rejects(c.transform('/src/bad.js', 'let é = ;'), (e) => check(e, '/src/bad.js'));
    // An anonymous file: the excerpt carries the position alone.
    assert.throws(() => c.transformSync('', 'let é = ;'), (e) => check(e, ',-[1:1]'));
    // A NUL character in the quoted line reaches JavaScript as it is.
    assert.throws(() => c.transformSync('/src/nul.js', 'let é = ;"\0"'), (e) => check(e, '= ;"\0"'));
  } finally {
    if (saved === undefined) delete process.env.NO_COLOR;
    else process.env.NO_COLOR = saved;
  }
  c.release();
});

test('a road error without diagnostics is its own message', () => {
  const c = make({ exclude: '\\.js$' });
  assert.throws(() => c.transformSync('/src/a.js', 'let a;'), {
    code: 'GenericFailure',
    message: "cannot process file because it's ignored by .quarnrc",
  });
  assert.ok(c.transformSync('/src/a.ts', 'let a;').code.length > 0);
  c.release();
});

test('the input map argument: absent for undefined and null, read when given', () => {
  const c = make({ sourceMaps: true });
  const plain = c.transformSync('/src/a.js', 'let a = 1;\n');
  assert.deepEqual(c.transformSync('/src/a.js', 'let a = 1;\n', null), plain);
  assert.deepEqual(c.transformSync('/src/a.js', 'let a = 1;\n', undefined), plain);
  const input = JSON.stringify({ version: 3, sources: ['original.ts'], names: [], mappings: 'AAAA' });
  const composed = JSON.parse(c.transformSync('/src/a.js', 'let a = 1;\n', input).map);
  assert.deepEqual(composed.sources, ['original.ts']);
  assert.throws(() => c.transformSync('/src/a.js', 'let a = 1;\n', '{not json'), { code: 'GenericFailure' });
  c.release();
});
