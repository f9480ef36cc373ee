'use strict';
// minifyCss and minifyCssSync: options, maps, errors, the reader's round trip
// and the size of the output against the peers over the frameworks' CSS.
const test = require('node:test');
const assert = require('node:assert');
const fs = require('node:fs');
const path = require('node:path');
const { execFileSync } = require('node:child_process');
const quarn = require('./load.js');

const root = path.join(__dirname, '..', '..', '..');
const nodeModules = path.join(root, 'node_modules');

function requirePeer(name) {
  try {
    return require(path.join(nodeModules, name));
  } catch (e) {
    if (process.env.CI) throw e;
    return null;
  }
}

// The shared listing, and a file that is minified already.
const corpus = [...require('../../../tools/css_corpus.json'), 'bootstrap/dist/css/bootstrap.min.css'];

// Columns count UTF-16 units from the start of the line, over non-ASCII and
// astral text, on one long line (as minified input is) and across lines.
test('map columns over one long line', (t) => {
  const tm = requirePeer('@jridgewell/trace-mapping');
  if (!tm) return t.skip('needs @jridgewell/trace-mapping');
  const rule = (i) => `.r${i}{content:"é😀${'ü'.repeat(i % 5)}";margin:${i}px}`;
  for (const sep of ['', '\n', ' /* 😀 */ ']) {
    const src = Array.from({ length: 300 }, (_, i) => rule(i)).join(sep);
    const out = quarn.minifyCssSync('a.css', src, { sourceMap: true });
    const map = new tm.TraceMap(out.map);
    const lines = src.split('\n');
    for (const i of [0, 1, 7, 150, 299]) {
      const at = out.code.indexOf(`.r${i}{`);
      assert.ok(at >= 0, `rule ${i} kept`);
      const pos = tm.originalPositionFor(map, { line: 1, column: at });
      const line = lines.findIndex((l) => l.includes(`.r${i}{`));
      assert.deepStrictEqual([pos.line, pos.column], [line + 1, lines[line].indexOf(`.r${i}{`)], `rule ${i}, separator ${JSON.stringify(sep)}`);
    }
  }
});

test('the result and its map', async () => {
  const css = 'a { color: #ffffff; margin: 0px 0px }\nb { color: white }';
  for (const out of [quarn.minifyCssSync('a.css', css, {}), await quarn.minifyCss('a.css', css, {})]) {
    assert.strictEqual(out.code, 'a{color:#fff;margin:0}b{color:#fff}');
    const map = JSON.parse(out.map);
    assert.deepStrictEqual(map.sources, ['a.css']);
    assert.ok(map.mappings.length > 0);
  }
  const noMap = quarn.minifyCssSync('a.css', css, { sourceMap: false });
  assert.ok(!Object.prototype.hasOwnProperty.call(noMap, 'map'));
  assert.deepStrictEqual(JSON.parse(quarn.minifyCssSync('', 'a{}', {}).map).sources, ['']);
  assert.strictEqual(quarn.minifyCssSync('e.css', '', {}).code, '');
  assert.strictEqual(quarn.minifyCssSync('c.css', '// line\na{top:0}', {}).code, 'a{top:0}');
});

test('argument errors throw, recovered errors do not', async () => {
  // A text with errors the parser recovers from still minifies.
  assert.strictEqual(quarn.minifyCssSync('x.css', 'a{color:red', {}).code, 'a{color:red}');
  assert.throws(() => quarn.minifyCss(1, 'a{}', {}));
  assert.throws(() => quarn.minifyCss('x.css', 'a{}'), /sourceMap/);
  assert.throws(() => quarn.minifyCssSync(1, 'a{}', {}));
});

// The reader of tools/css-roundtrip reads every minified print without an
// error, and a minified print minifies to itself.
test('real stylesheets round-trip and are idempotent', (t) => {
  const reader = path.join(path.dirname(path.resolve(process.env.QUARN_ADDON || path.join(root, 'build/release/quarn.node'))), 'tools', 'quarn_css_roundtrip');
  if (!fs.existsSync(path.join(nodeModules, 'bootstrap'))) {
    if (process.env.CI) assert.fail('node_modules is missing');
    t.skip('node_modules is absent');
    return;
  }
  const tmp = fs.mkdtempSync(path.join(require('node:os').tmpdir(), 'quarn-css-'));
  try {
    for (const name of corpus) {
      const src = fs.readFileSync(path.join(nodeModules, name), 'utf8');
      const once = quarn.minifyCssSync(name, src, { sourceMap: false }).code;
      assert.strictEqual(quarn.minifyCssSync(name, once, { sourceMap: false }).code, once, name);
      if (fs.existsSync(reader)) {
        const file = path.join(tmp, 'out.css');
        fs.writeFileSync(file, once);
        const printed = execFileSync(reader, ['--minify', file], { maxBuffer: 1 << 26 }).toString();
        assert.strictEqual(printed, once, name);
      }
    }
  } finally {
    fs.rmSync(tmp, { recursive: true, force: true });
  }
});

// Total bytes over the corpus: within 1% of lightningcss's output.
test('size against lightningcss and csso', (t) => {
  const lightningcss = requirePeer('lightningcss');
  const csso = requirePeer('csso');
  if (!lightningcss || !csso) {
    t.skip('the peers are not installed');
    return;
  }
  let ours = 0, lc = 0, cs = 0;
  for (const name of corpus) {
    const src = fs.readFileSync(path.join(nodeModules, name), 'utf8');
    ours += quarn.minifyCssSync(name, src, { sourceMap: false }).code.length;
    lc += lightningcss.transform({ filename: name, code: Buffer.from(src), minify: true }).code.length;
    cs += csso.minify(src).css.length;
  }
  t.diagnostic(`quarn ${ours}, lightningcss ${lc} (${(ours / lc).toFixed(4)}), csso ${cs} (${(ours / cs).toFixed(4)})`);
  assert.ok(ours <= lc * 1.01, `quarn ${ours} bytes, lightningcss ${lc}`);
});

// Deeply nested input minifies on a worker thread's stack, and a long or
// deep calc() is simplified once, not once per level.
// Values made of tokens no value grammar knows (typed attr()) are kept, and
// their functions print as lightningcss prints them.
test('typed attr() values are kept as lightningcss keeps them', (t) => {
  const lightningcss = requirePeer('lightningcss');
  if (!lightningcss) return t.skip('lightningcss is absent');
  const cases = [
    'img{aspect-ratio: attr(width type(<number>)) / 2}',
    'a{width: attr(data-x type(<length> | <percentage>), 0px)}',
    'a{--r: attr(r type(<number>))}',
  ];
  const attrs = (css) => css.match(/attr\([\w-]+ type\([^()]*\)/g);
  for (const css of cases) {
    const ours = quarn.minifyCssSync('a.css', css, { sourceMap: false }).code;
    const theirs = lightningcss.transform({ filename: 'a.css', code: Buffer.from(css), minify: true }).code.toString();
    assert.deepStrictEqual(attrs(ours), attrs(theirs), css);
    assert.strictEqual(quarn.minifyCssSync('a.css', ours, { sourceMap: false }).code, ours);
  }
});

test('deep input on a worker thread', async () => {
  const { Worker } = require('node:worker_threads');
  const n = quarn.sanitized ? 5000 : 50000;
  const code = `
    const { parentPort, workerData } = require('node:worker_threads');
    const quarn = require(workerData.addon);
    const n = workerData.n;
    const out = {};
    const cases = {
      calc: 'a{width:calc(' + '('.repeat(n) + '1px' + ')'.repeat(n) + ')}',
      calcfn: 'a{width:' + 'calc('.repeat(n) + '1px + 1px' + ')'.repeat(n) + '}',
      sum: 'a{width:calc(1px' + ' + 1px'.repeat(n) + ')}',
      blocks: 'a{' + 'b{'.repeat(n) + 'c:d' + '}'.repeat(n) + '}',
      nested: '@media ' + '('.repeat(n) + 'a' + ')'.repeat(n) + '{a{top:0}}',
      is: ':is('.repeat(n) + 'a' + ')'.repeat(n) + '{top:0}',
      // Long lists: joins of a chain of rules and repeats in one list.
      chain: Array.from({ length: n }, (_, i) => '.c' + (i % 1000) + '{top:0}').join(''),
      list: Array.from({ length: n }, (_, i) => '.c' + (i % 1000)).join(',') + '{top:0}',
      media: '@media ' + Array.from({ length: n }, (_, i) => '(min-width:' + (i % 1000) + 'px)').join(',') + '{a{top:0}}',
    };
    for (const [k, v] of Object.entries(cases)) out[k] = quarn.minifyCssSync('d.css', v, { sourceMap: false }).code;
    parentPort.postMessage(out);`;
  const addon = path.resolve(process.env.QUARN_ADDON || path.join(root, 'build/release/quarn.node'));
  const out = await new Promise((resolve, reject) => {
    const w = new Worker(code, { eval: true, workerData: { addon, n } });
    w.on('message', resolve);
    w.on('error', reject);
  });
  assert.strictEqual(out.calc, 'a{width:1px}');
  assert.strictEqual(out.calcfn, 'a{width:2px}');
  assert.strictEqual(out.sum, `a{width:${n + 1}px}`);
  assert.strictEqual(out.nested, '@media(a){a{top:0}}');
  const thousand = Array.from({ length: 1000 }, (_, i) => '.c' + i).join(',') + '{top:0}';
  assert.strictEqual(out.chain, thousand);
  assert.strictEqual(out.list, thousand);
  assert.strictEqual(out.media, '@media' + Array.from({ length: 1000 }, (_, i) => '(min-width:' + (i ? i + 'px' : '0') + ')').join(',') + '{a{top:0}}');
  assert.ok(out.blocks.endsWith('c:d' + '}'.repeat(n + 1)));
});
