'use strict';
// The styledComponents extension against the styled-components library and
// its Babel plugin. Components of styled/src are compiled by quarn and by
// babel-plugin-styled-components, then rendered with react-dom/server inside a
// ServerStyleSheet, each compilation in a process of its own: the HTML and the
// collected CSS must agree once the ids (component ids and the class names the
// library derives from them) are renamed in order of appearance. Tables check
// the exact forms of the options, and the component ids their stability and
// the file hash they come from.
const { test, describe, after } = require('node:test');
const assert = require('node:assert/strict');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const { execFileSync } = require('node:child_process');
const { Compiler } = require('./load.js');

const root = path.join(__dirname, '..', '..', '..');
const modules = path.join(root, 'node_modules');
const fixtures = path.join(__dirname, 'styled', 'src');
const peers = ['@babel/core', '@babel/preset-react', '@babel/plugin-transform-modules-commonjs',
  'babel-plugin-styled-components', 'styled-components', 'react', 'react-dom'];
const missing = peers.filter((p) => !fs.existsSync(path.join(modules, p)));
// Under CI a missing peer is a failure, not a skip.
const skip = missing.length && !process.env.CI ? `${missing.join(', ')} not installed` : false;

function quarn(file, code, options = '{}', quarnOptions = {}) {
  const c = new Compiler({
    quarn: JSON.stringify({ jsc: { parser: { syntax: 'ecmascript', jsx: true }, target: 'esnext', ...quarnOptions } }),
    extensions: { styledComponents: options },
  });
  try {
    return c.transformSync(file, code).code;
  } finally {
    c.release();
  }
}

describe('render comparison with babel-plugin-styled-components', { skip }, () => {
  assert.deepEqual(missing, [], `peers missing: ${missing.join(', ')}`);
  const babel = require(path.join(modules, '@babel/core'));
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'quarn-styled-'));
  after(() => fs.rmSync(dir, { recursive: true, force: true }));
  fs.symlinkSync(modules, path.join(dir, 'node_modules'));
  const files = ['Button/index.js', 'Card.js', '1col/Layout.js', 'App.js'];
  const toCommonJs = (code, filename) => babel.transformSync(code, {
    filename, babelrc: false, configFile: false,
    plugins: [path.join(modules, '@babel/plugin-transform-modules-commonjs')],
  }).code;
  const outputs = { quarn: {}, babel: {} };
  for (const rel of files) {
    const file = path.join(fixtures, rel);
    const source = fs.readFileSync(file, 'utf8');
    // The relative name: display names come from the path either way.
    const name = path.join('src', rel);
    outputs.quarn[rel] = quarn(name, source);
    outputs.babel[rel] = babel.transformSync(source, {
      filename: path.join(dir, name), babelrc: false, configFile: false,
      presets: [path.join(modules, '@babel/preset-react')],
      plugins: [path.join(modules, 'babel-plugin-styled-components')],
    }).code;
    for (const kind of ['quarn', 'babel']) {
      const out = path.join(dir, kind, 'src', rel);
      fs.mkdirSync(path.dirname(out), { recursive: true });
      fs.writeFileSync(out, toCommonJs(outputs[kind][rel], out));
    }
  }

  // One process per compilation: the library keeps its registry of ids per process.
  const render = (kind) => JSON.parse(execFileSync(process.execPath, ['-e', `
    const React = require('react');
    const { renderToString } = require('react-dom/server');
    const { ServerStyleSheet } = require('styled-components');
    const app = require('./src/App.js');
    const sheet = new ServerStyleSheet();
    try {
      const html = renderToString(sheet.collectStyles(React.createElement(app.default)));
      const css = sheet.getStyleTags();
      const names = Object.fromEntries(Object.entries(app.names).map(([k, v]) => [k, v.displayName]));
      process.stdout.write(JSON.stringify({ html, css, names }));
    } finally { sheet.seal(); }`], { cwd: path.join(dir, kind), encoding: 'utf8', env: { ...process.env, NODE_ENV: 'production' } }));

  // Ids and the class names derived from them, renamed in order of appearance.
  function normalise({ html, css }) {
    const tokens = new Map();
    const name = (t) => {
      if (!tokens.has(t)) tokens.set(t, `id${tokens.size}`);
      return tokens.get(t);
    };
    for (const m of html.matchAll(/class="([^"]*)"/g)) for (const t of m[1].split(/\s+/)) if (t) name(t);
    for (const m of css.matchAll(/\[id="([^"]+)"\]\{content:"([^"]*)"\}/g)) {
      name(m[1]);
      for (const t of m[2].split(',')) if (t) name(t);
    }
    for (const m of css.matchAll(/@keyframes\s+([\w-]+)/g)) name(m[1]);
    const rename = (s) => s.replace(/[\w-]+/g, (t) => (tokens.has(t) ? tokens.get(t) : t));
    return { html: rename(html), css: rename(css) };
  }

  const results = {};
  test('both compilations render', () => {
    results.quarn = render('quarn');
    results.babel = render('babel');
    assert.match(results.quarn.html, /<main class=/);
    assert.match(results.quarn.css, /papayawhip/);
  });
  test('equal HTML and equal collected CSS after normalising ids', () => {
    const q = normalise(results.quarn);
    const b = normalise(results.babel);
    assert.equal(q.html, b.html);
    assert.equal(q.css, b.css);
  });
  test('display names as the file blocks give them', () => {
    assert.deepEqual(results.quarn.names, { Wrapper: 'App__Wrapper', Button: 'Button', Link: 'Button__Link' });
    assert.deepEqual(results.quarn.names, results.babel.names);
    // The css prop's components go through the chain like written ones, so
    // they get display names and ids of the file too (the Babel plugin adds
    // them after its own passes and leaves them without).
    for (const name of ['Card___StyledP', 'Card___StyledP2', 'Card___StyledDiv', 'Card___StyledBigButton'])
      assert.match(results.quarn.html, new RegExp(`class="[^"]*\\b${name}-sc-[0-9a-f]+-\\d+\\b`), name);
  });
  test('component ids: one hash per file, numbered per file, distinct everywhere', () => {
    const ids = [];
    for (const rel of files) {
      const found = [...outputs.quarn[rel].matchAll(/componentId: "sc-([0-9a-f]+)-(\d+)"/g)];
      assert.ok(found.length > 0, rel);
      assert.equal(new Set(found.map((m) => m[1])).size, 1, rel);
      assert.deepEqual(found.map((m) => Number(m[2])), found.map((_, i) => i), rel);
      ids.push(...found.map((m) => m[0]));
    }
    assert.equal(new Set(ids).size, ids.length);
    for (const rel of files)
      assert.equal(quarn(path.join('src', rel), fs.readFileSync(path.join(fixtures, rel), 'utf8')), outputs.quarn[rel]);
  });
});
