'use strict';
// transform and transformSync: results, the syntax chosen per file, errors.
const test = require('node:test');
const assert = require('node:assert/strict');
const quarn = require('./load.js');

const { Compiler } = quarn;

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
  // The fields are the result's own data, whatever Object.prototype holds.
  const c = make({ sourceMaps: true });
  const trap = () => assert.fail('a setter of Object.prototype ran');
  Object.defineProperty(Object.prototype, 'code', { set: trap, configurable: true });
  Object.defineProperty(Object.prototype, 'map', { set: trap, configurable: true });
  try {
    for (const out of [c.transformSync('/src/a.js', 'let a = 1;\n'), await c.transform('/src/a.js', 'let a = 1;\n')]) {
      assert.equal(Object.getPrototypeOf(out), Object.prototype);
      for (const key of ['code', 'map']) {
        const field = Object.getOwnPropertyDescriptor(out, key);
        assert.deepEqual({ ...field, value: typeof field.value }, { value: 'string', writable: true, enumerable: true, configurable: true });
      }
    }
  } finally {
    delete Object.prototype.code;
    delete Object.prototype.map;
    c.release();
  }
});

test('the syntax follows the file name', () => {
  const React = { createElement: (type) => ({ type }) };
  const runs = (read, value) => (out, label) => assert.equal(new Function('React', `${out}\nreturn ${read};`)(React), value, label);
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
    // Without a parser in the options the extension chooses, as the
    // built-in list of the configuration files does; type syntax in a
    // JavaScript file is refused, not printed into the output.
    ['a.js', {}, 'let x: number = 1;', false],
    ['a.mjs', {}, 'enum E { A }', false],
    ['a.cjs', {}, 'let f = <T,>(x: T) => x;', false],
    ['bin/cli', {}, 'let x: number = 1;', false],
    ['', {}, 'let x: number = 1;', false],
    // JSX and decorators read in every script and TypeScript name.
    ['a.jsx', {}, 'const z = <div/>;', 'var z = /*#__PURE__*/ React.createElement("div", null);'],
    ['a.js', {}, 'let a = <b />;', 'var a = /*#__PURE__*/ React.createElement("b", null);'],
    ['a.mjs', {}, 'let a = <b />;', true],
    ['a.cjs', {}, 'let a = <b />;', true],
    ['a.mjs', {}, 'let n = 0; const dec = () => { n++; }; @dec class A {}', runs('n', 1)],
    ['a.cjs', {}, 'let n = 0; const dec = () => { n++; }; @dec class A {}', runs('n', 1)],
    ['a.ts', {}, 'function dec(C: any) { C.tag = 1; } @dec class A {}', runs('A.tag', 1)],
    ['a.cts', {}, 'function dec(C: any) { C.tag = 1; } @dec class A {}', runs('A.tag', 1)],
    ['a.tsx', {}, 'function dec(C: any) { C.tag = <i />; } @dec class A {}', runs('A.tag.type', 'i')],
    ['a.ts', {}, 'let a = <b />;', false],
    ['a.mts', {}, 'let a = <b />;', false],
    ['a.vue', {}, 'let a = <b />;', false],
    ['', {}, 'let a = <b />;', false],
    ['bin/cli', {}, 'let a = 1;', 'var a = 1;'],
    ['', {}, 'let a = 1;', 'var a = 1;'],
    ['a.ts', {}, 'let y = <string>x;', 'var y = x;'],
    ['a.ts', ts({ tsx: true }), 'let y = <string>x;', 'var y = x;'],
    ['a.mts', {}, 'let y = <string>x;', false],
    ['a.tsx', {}, 'let a = <b />;', true],
    // Declaration files, in every module flavour.
    ['a.d.ts', {}, 'export const a: number;', true],
    ['a.d.mts', {}, 'export const a: number;', true],
    ['a.d.cts', ts({}), 'export const a: number;', true],
    ['a.d.ts', {}, 'export declare function f(...arguments: any[]): void;', true],
    ['a.ts', {}, 'export const a: number;', false],
    ['a.mts', {}, 'export const a: number;', false],
  ];
  for (const [file, options, code, expected] of cases) {
    const c = make(options);
    const label = `${file} ${JSON.stringify(options)} ${code}`;
    if (expected === false) {
      assert.throws(() => c.transformSync(file, code), { code: 'GenericFailure' }, label);
    } else if (typeof expected === 'function') {
      expected(c.transformSync(file, code).code, label);
    } else {
      const out = c.transformSync(file, code).code;
      if (typeof expected === 'string') assert.equal(out.trim(), expected, label);
      else assert.ok(out.length > 0, label);
    }
    c.release();
  }
});

test('preserveAllComments keeps the comments of a file whose statements all go, as the defaults do', () => {
  // [file, code, code out]
  const cases = [
    ['a.ts', '/*! license */\ntype T = number;\n', '/*! license */ '],
    ['a.ts', '/*! a */ interface I {}\n// b\ndeclare const x: number;\n', '/*! a */ // b\n'],
    ['a.js', '// only\n/* c */\n', '// only\n/* c */ '],
  ];
  for (const options of [{ jsc: { preserveAllComments: true } }, {}]) {
    const c = make(options);
    for (const [file, code, expected] of cases) assert.equal(c.transformSync(file, code).code, expected, `${JSON.stringify(options)} ${code}`);
    c.release();
  }
});

test('calls on one compiler each take their own file name, whatever the calls before took', () => {
  const c = make({ jsc: { parser: { syntax: 'typescript', tsx: true } }, sourceMaps: true });
  const long = `/src/${'d'.repeat(300)}/component.tsx`;
  // [file, code, parses]: a longer name before a shorter one and back, a JavaScript
  // name between TypeScript ones, the anonymous name.
  const calls = [
    [long, 'let a: number = <b />;', true],
    ['/a.js', 'let a: number = 1;', false],
    ['/a.ts', 'let a: number = 1;', true],
    [long, 'let a = <b />;', true],
    ['', 'let a: number = <b />;', true],
    ['/b.jsx', 'let a = <b />;', true],
    ['/b.jsx', 'let a: number = 1;', false],
  ];
  for (const [file, code, parses] of calls) {
    const label = `${file.slice(-20)} ${code}`;
    if (!parses) {
      assert.throws(() => c.transformSync(file, code), (e) => e.message.includes(file), label);
      continue;
    }
    const out = c.transformSync(file, code);
    assert.deepEqual(JSON.parse(out.map).sources, [file || '<anon>'], label);
  }
  c.release();
});

test('texts and file names cross to the compiler and back whole, whatever characters they hold', () => {
  const c = make({ jsc: { target: 'esnext' }, sourceMaps: true });
  const long = 'x'.repeat(5000);
  const a = (n) => 'a'.repeat(n);
  // ASCII; a character that does not fit a buffer of the UTF-16 length at the end, in the
  // middle, at the start; Latin-1 alone (a one-byte string); the edges of the two- and
  // three-byte forms; astral characters, alone and split across the blocks ASCII runs are
  // copied in (8 and 16 units from the first character that is not ASCII); NUL; a byte-order
  // mark; lone surrogates (read as U+FFFD), at the end, doubled, reversed, before a pair; a text
  // larger than the conversion buffer a thread keeps; inputs of 254 to 257 units; inputs of
  // 65,534 to 65,537 units, about where a text stops fitting the first read.
  const texts = ['', 'a', long, 'a\u00e9', '\u00e9a', long + '\u00e9', '\u00e9' + long, '\u00ff' + long + '\u0080',
    '\u07ff\u0800\uffff\u{10000}\u{10ffff}', '\u4e2d' + long + '\u{1F600}', '\u{1F600}\u{1F600}', 'a\0b', '\0' + a(15) + '\0',
    '\ufeff' + a(17) + '\ufeff', '\u00e9' + a(6) + '\u{1F600}' + a(9), '\u00e9' + a(14) + '\u{1F600}' + a(40),
    '\u00e9' + a(6) + '\ud800', '\u00e9' + a(7) + '\udc00' + a(30), '\ud800' + long, long + '\ud800', '\udc00\ud800',
    '\ud800\ud800\udc00', '\ud83d' + a(16) + '\ude00', '\u00e9' + a((4 << 20) + 1) + '\ud800', ...[7, 8, 15, 16, 17, 31, 32, 33, 47, 48, 49].map((n) => a(n) + '\u20ac' + a(n) + '\u00e9' + a(n)),
    ...[236, 237, 238, 239].map((n) => a(n) + '\u00e9'), ...[65514, 65515, 65516, 65517].map((n) => a(n) + '\u00e9')];
  for (const text of texts) {
    const label = JSON.stringify(text.slice(0, 40));
    const whole = text.toWellFormed();
    const out = c.transformSync('/src/a.js', `export default "${text}";\n`);
    const value = new Function(out.code.replace('export default', 'return'))();
    assert.equal(value, whole, label);
    assert.equal(JSON.parse(out.map).sourcesContent[0], `export default "${whole}";\n`, label);
    const css = quarn.minifyCssSync('a.css', `a{content:"${text}"}`, {}).code;
    // CSS reads NUL as U+FFFD.
    assert.equal(css, `a{content:"${whole.replace(/\0/g, '\ufffd')}"}`, label);
  }
  for (const name of ['/src/\u00e9a.ts', `/src/${a(246)}\u00e9.ts`, `/src/${a(247)}\u00e9.ts`, '/src/a\u00e9.ts', `/src/${long}\u{1F600}.ts`, '/src/\u00e9' + a(6) + '\u{1F600}.ts',
    '/src/\u00e9\ud800', '/src/\udc00.ts', '/src/\u00e9\0.ts']) {
    const label = JSON.stringify(name.slice(0, 40));
    assert.throws(() => c.transformSync(name, 'let a: = 1;'), (e) => e.message.includes(name.toWellFormed()), label);
    assert.deepEqual(JSON.parse(c.transformSync(name, 'let a;').map).sources, [name.toWellFormed()], label);
    assert.deepEqual(JSON.parse(quarn.minifyCssSync(name, 'a{}', {}).map).sources, [name.toWellFormed()], label);
  }
  c.release();
});

test('identifiers take every character the running Node.js takes', () => {
  // Node.js's own Unicode data is as new as the tables, or newer: then this
  // finds what a regeneration would add.
  const start = [], part = [];
  for (let c = 0x80; c <= 0x10ffff; c++) {
    if (c >= 0xd800 && c <= 0xdfff) continue;
    const ch = String.fromCodePoint(c);
    if (/\p{ID_Start}/u.test(ch)) start.push(ch);
    else if (/\p{ID_Continue}/u.test(ch)) part.push('$' + ch);
  }
  const lines = (names) => names.map((n, i) => `var ${n} = ${i};`).join('\n');
  const escaped = (n) => [...n].map((c) => `\\u{${c.codePointAt(0).toString(16)}}`).join('');
  const sources = [lines(start), lines(part), lines(start.concat(part).map(escaped))];
  for (const src of sources) {
    const out = make({ jsc: { target: 'esnext' } }).transformSync('/src/u.js', src).code;
    new Function(out);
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
    // An anonymous file: the excerpt names it "<anon>", as source maps do.
    assert.throws(() => c.transformSync('', 'let é = ;'), (e) => check(e, ',-[<anon>:1:1]'));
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

test('a .quarnrc next to the file chooses the syntax before parsing, and only regular files are read', async () => {
  const fs = require('node:fs');
  const os = require('node:os');
  const path = require('node:path');
  const { execFileSync } = require('node:child_process');
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'quarn-rc-'));
  try {
    fs.mkdirSync(path.join(dir, 'ts'));
    fs.writeFileSync(path.join(dir, 'ts', '.quarnrc'), '{"jsc": {"parser": {"syntax": "typescript"}}}');
    fs.mkdirSync(path.join(dir, 'fifo'));
    execFileSync('mkfifo', [path.join(dir, 'fifo', '.quarnrc')]);
    const c = make({});
    assert.equal(c.transformSync(path.join(dir, 'ts', 'a.js'), 'let x: number = 1;').code.trim(), 'var x = 1;');
    // A FIFO named .quarnrc: the call settles with an error instead of waiting for a writer.
    const file = path.join(dir, 'fifo', 'a.js');
    assert.throws(() => c.transformSync(file, 'let a = 1;'), /failed to read \.quarnrc file/);
    await assert.rejects(c.transform(file, 'let a = 1;'), /failed to read \.quarnrc file/);
    // A file name of 100,000 components settles too (the walk up is linear).
    const deep = path.join(dir, ...Array(100000).fill('d'), 'a.js');
    assert.equal((await c.transform(deep, 'let a = 1;')).code.trim(), 'var a = 1;');
    c.release();
  } finally {
    fs.rmSync(dir, { recursive: true, force: true });
  }
});

test('a .quarnrc made, edited or deleted counts at the next call of a long-lived Compiler', () => {
  const fs = require('node:fs');
  const os = require('node:os');
  const path = require('node:path');
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'quarn-rc-'));
  const target = (t) => JSON.stringify({ jsc: { target: t } });
  try {
    fs.mkdirSync(path.join(dir, 'sub'));
    const file = path.join(dir, 'sub', 'a.js');
    const c = make({ root: dir });
    const out = () => c.transformSync(file, 'let a = 1;').code.trim();
    // Where the search found none (a watch-mode host keeps one Compiler).
    assert.equal(out(), 'var a = 1;');
    fs.writeFileSync(path.join(dir, '.quarnrc'), target('es2015'));
    assert.equal(out(), 'let a = 1;');
    fs.writeFileSync(path.join(dir, '.quarnrc'), target('es5'));
    assert.equal(out(), 'var a = 1;');
    // Nearer to the file than the one the search found.
    fs.writeFileSync(path.join(dir, 'sub', '.quarnrc'), target('es2015'));
    assert.equal(out(), 'let a = 1;');
    fs.rmSync(path.join(dir, 'sub', '.quarnrc'));
    assert.equal(out(), 'var a = 1;');
    fs.writeFileSync(path.join(dir, '.quarnrc'), '{"jsc": ');
    assert.throws(() => out(), /failed to read \.quarnrc file/);
    fs.rmSync(path.join(dir, '.quarnrc'));
    assert.equal(out(), 'var a = 1;');
    c.release();
  } finally {
    fs.rmSync(dir, { recursive: true, force: true });
  }
});

test('an input map in dist/maps for a file in dist/js is read when it lies inside the cwd', () => {
  const fs = require('node:fs');
  const os = require('node:os');
  const path = require('node:path');
  const root = fs.mkdtempSync(path.join(os.tmpdir(), 'quarn-maps-'));
  try {
    fs.mkdirSync(path.join(root, 'dist', 'js'), { recursive: true });
    fs.mkdirSync(path.join(root, 'dist', 'maps'));
    const map = { version: 3, sources: ['orig.ts'], names: [], mappings: 'AAAA' };
    fs.writeFileSync(path.join(root, 'dist', 'maps', 'a.js.map'), JSON.stringify(map));
    const file = path.join(root, 'dist', 'js', 'a.js');
    const code = 'let a = 1;\n//# sourceMappingURL=../maps/a.js.map\n';
    const sources = (cwd) => {
      const c = make({ sourceMaps: true, cwd });
      const out = c.transformSync(file, code);
      c.release();
      return JSON.parse(out.map).sources;
    };
    // The project root as cwd: the map is read and the output points into its sources.
    assert.deepEqual(sources(root), ['orig.ts']);
    // A cwd below the map's directory: refused (the output maps the file itself).
    assert.deepEqual(sources(path.join(root, 'dist', 'js')), [file]);
  } finally {
    fs.rmSync(root, { recursive: true, force: true });
  }
});
