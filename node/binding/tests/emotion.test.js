'use strict';
// The emotion plugin through the add-on: tables of exact output (options,
// call shapes, labels, targets, source-map comments, import-map errors), and
// components of our own compiled by quarn and by @emotion/babel-plugin,
// rendered on the server with emotion's extraction: equal HTML and CSS after
// normalising class names, every label in a class name, every inline source
// map pointing at its style call.
const test = require('node:test');
const assert = require('node:assert/strict');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const { pathToFileURL } = require('node:url');
const { Compiler } = require('./load.js');

const root = path.join(__dirname, '..', '..', '..');
const modules = path.join(root, 'node_modules');
const peers = ['@babel/core', '@babel/preset-react', '@emotion/babel-plugin', '@emotion/react',
  '@emotion/styled', '@emotion/server', '@emotion/cache', '@jridgewell/trace-mapping', 'react', 'react-dom'];
const missing = peers.filter((p) => !fs.existsSync(path.join(modules, p, 'package.json')));
if (missing.length && process.env.CI) throw new Error(`missing peers: ${missing.join(', ')} (run npm ci)`);
const skip = missing.length ? `${missing.join(', ')} not installed` : false;

const es = { jsc: { parser: { syntax: 'ecmascript', jsx: true }, target: 'esnext' } };
function compiler(emotion, options = es) {
  return new Compiler({ quarn: JSON.stringify(options), extensions: { emotion: JSON.stringify(emotion) } });
}
function compile(emotion, code, file = '/src/a.js', options = { ...es, minify: true }) {
  const c = compiler(emotion, options);
  try {
    return c.transformSync(file, code).code;
  } finally {
    c.release();
  }
}

const PREFIX = '/*# sourceMappingURL=data:application/json;charset=utf-8;base64,';
const mapComment = (file, source, mappings) => PREFIX + Buffer.from(JSON.stringify({
  version: 3, file, sources: [file], sourcesContent: [source], names: [], mappings,
})).toString('base64') + ' */';

test('call shapes and options, printed compactly with their pure annotations', () => {
  const R = "import{css,keyframes,Global}from'@emotion/react';";
  const r = 'import{css,keyframes,Global}from"@emotion/react";';
  const S = "import styled from'@emotion/styled';";
  const s = 'import styled from"@emotion/styled";';
  const on = { autoLabel: true };
  // [emotion options, input, output]
  const cases = [
    [{}, R + 'const a=css`\n  color: red;\n`;', r + 'const a=/*#__PURE__*/css("color:red;");'],
    [{ enabled: false }, R + 'const a=css`color: red;`;', r + 'const a=/*#__PURE__*/css("color:red;");'],
    [on, R + 'const title=css`color: ${c};`;', r + 'const title=/*#__PURE__*/css("color:",c,";","label:title;");'],
    [on, R + 'const title=css({color:"red"});', r + 'const title=/*#__PURE__*/css({color:"red"},"label:title;");'],
    [on, R + 'const k=keyframes`from{a:b}`;', r + 'const k=/*#__PURE__*/keyframes("from{a:b}",";label:k;");'],
    // No label context yet: an empty label.
    [on, R + 'css``;', r + '/*#__PURE__*/css("");'],
    // A template's CSS that ends without a semicolon does not run into the label.
    [on, R + 'const t=css`color: red`;', r + 'const t=/*#__PURE__*/css("color:red",";label:t;");'],
    [on, R + 'const t=css`a{b:c}`;', r + 'const t=/*#__PURE__*/css("a{b:c}",";label:t;");'],
    [on, R + 'const t=css`color: ${c}`;', r + 'const t=/*#__PURE__*/css("color:",c,";label:t;");'],
    [{ autoLabel: false }, R + 'const t=css({});', r + 'const t=/*#__PURE__*/css({});'],
    [on, R + 'const t=css();', r + 'const t=css();'],
    [on, S + 'const Box=styled.div`a:b`;', s + 'const Box=/*#__PURE__*/styled("div",{target:"T0",label:"Box"})("a:b");'],
    [on, S + 'const Box=styled.div({a:1});', s + 'const Box=/*#__PURE__*/styled("div",{target:"T0",label:"Box"})({a:1});'],
    [on, S + 'const A=styled(B)`a:b`;', s + 'const A=/*#__PURE__*/styled(B,{target:"T0",label:"A"})("a:b");'],
    [on, S + 'const A=styled(B,{s})`a:b`;', s + 'const A=/*#__PURE__*/styled(B,{s,target:"T0",label:"A"})("a:b");'],
    [on, S + 'const A=styled(B,o)`a:b`;', s + 'const A=/*#__PURE__*/styled(B,o,{target:"T0",label:"A"})("a:b");'],
    [on, S + 'const A=styled(B,f())`a:b`;', s + 'const A=/*#__PURE__*/styled(B,{target:"T0",label:"A",...f()})("a:b");'],
    [on, S + 'const A=styled(B)({a:1});', s + 'const A=/*#__PURE__*/styled(B,{target:"T0",label:"A"})({a:1});'],
    [on, S + 'const A=styled.p`a:b`,B=styled.p`a:b`;',
      s + 'const A=/*#__PURE__*/styled("p",{target:"T0",label:"A"})("a:b"),B=/*#__PURE__*/styled("p",{target:"T1",label:"B"})("a:b");'],
    [on, "import * as E from'@emotion/react';const c=E.css`a:b`,d=E.css({});",
      'import*as E from"@emotion/react";const c=/*#__PURE__*/E.css("a:b",";label:c;"),d=/*#__PURE__*/E.css({},"label:d;");'],
    [{ autoLabel: true, labelFormat: 'my-[local]' }, R + 'const title=css({});', r + 'const title=/*#__PURE__*/css({},"label:my-title;");'],
    [{ ...on, importMap: { 'my-lib': { myCss: { canonicalImport: ['@emotion/react', 'css'] } } } },
      "import{myCss}from'my-lib';const t=myCss`a:b`;", 'import{myCss}from"my-lib";const t=/*#__PURE__*/myCss("a:b",";label:t;");'],
    [{ importMap: { ui: { default: { canonicalImport: ['@emotion/styled', 'default'] } } } },
      "import s from'ui';const A=s.div``;", 'import s from"ui";const A=/*#__PURE__*/s("div",{target:"T0"})();'],
    [{ importMap: { ui: { jsx: { canonicalImport: ['@emotion/react', 'jsx'] } } } },
      "import{jsx}from'ui';jsx('a');", 'import{jsx}from"ui";jsx("a");'],
    // The options as an array of the five values.
    [[null, false, true, '[local]!', null], R + 'const t=css({});', r + 'const t=/*#__PURE__*/css({},"label:t!;");'],
  ];
  for (const [emotion, input, output] of cases) {
    const code = compile(emotion, input).replace(/target:"e[0-9a-z]+?(\d)"/g, 'target:"T$1"');
    assert.equal(code, output, input);
  }
});

test('labels from the file path', () => {
  const code = compile({ autoLabel: true, labelFormat: '[dirname]-[filename]-[local]' },
    "import{css}from'@emotion/react';const title=css({});", 'components/Card/index.tsx',
    { jsc: { parser: { syntax: 'typescript', tsx: true } }, minify: true });
  assert.match(code, /"label:Card-index-title;"/);
});

test('on the worker threads too', async () => {
  const c = compiler({ autoLabel: true }, { ...es, minify: true });
  const input = "import{css}from'@emotion/react';const t=css`a:b`;";
  const outs = await Promise.all([1, 2, 3].map(() => c.transform('/a.js', input)));
  for (const { code } of outs) assert.equal(code, c.transformSync('/a.js', input).code);
  assert.match(outs[0].code, /\/\*#__PURE__\*\/css\("a:b",";label:t;"\)/);
  c.release();
});

test('targets: "e", the base-36 file hash, a counter; the same for the same text', () => {
  const input = "import styled from'@emotion/styled';const A=styled.a``,B=styled.b``;";
  const targets = (text) => [...compile({}, text).matchAll(/target:"(e[0-9a-z]+)"/g)].map((m) => m[1]);
  const [a, b] = targets(input);
  assert.match(a, /^e[0-9a-z]+0$/);
  assert.equal(b, a.slice(0, -1) + '1');
  assert.deepEqual(targets(input), [a, b]);
  assert.notEqual(targets(input + ' ')[0], a);
});

// One Base64 VLQ value.
function vlq(n) {
  const digits = 'ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/';
  let v = n < 0 ? (-n << 1) | 1 : n << 1;
  let out = '';
  do {
    let d = v & 31;
    v >>>= 5;
    if (v) d |= 32;
    out += digits[d];
  } while (v);
  return out;
}

test('inline source-map comments, exact', () => {
  const file = '/src/styles.js';
  assert.equal('AA' + vlq(2) + vlq(10), 'AAEU');
  const cases = [
    // [source, the 0-based line and column of each style call]
    ["import{css}from'@emotion/react';x=css`a:b`", [[0, 34]]],
    ["import{css}from'@emotion/react';\n\nx =       css`a:b`", [[2, 10]]],
    ["import{css}from'@emotion/react';\nx = css({a: 1}); y = css`é${z}`, w = css`a`;", [[1, 4], [1, 21], [1, 37]]],
    ["import styled from'@emotion/styled';\nconst A=styled.p`a:b`, B=styled(C)`c:d`, D=styled.i({}), E=styled(F)({});",
      [[1, 8], [1, 25], [1, 43], [1, 59]]],
    ["import*as E from'@emotion/react';\nE.css`a`; E.keyframes({})", [[1, 0], [1, 10]]],
  ];
  for (const [source, positions] of cases) {
    const code = compile({ sourcemap: true }, source, file);
    const comments = [...code.matchAll(/"(\/\*# sourceMappingURL=[^"]*)"/g)].map((m) => m[1]);
    assert.deepEqual(comments, positions.map(([l, c]) => mapComment(file, source, 'AA' + vlq(l) + vlq(c))), source);
  }
  // The first style call of a file at line 1, column 0.
  const first = "css`a`;import{css}from'@emotion/react';css`b`";
  assert.deepEqual([...compile({ sourcemap: true }, first, file).matchAll(/"(\/\*#[^"]*)"/g)].map((m) => m[1]),
    [mapComment(file, first, 'AAAuC')]);
  // Off: no comment at all.
  for (const sourcemap of [false, undefined])
    assert.doesNotMatch(compile({ sourcemap, autoLabel: true }, "import{css}from'@emotion/react';css`a`"), /sourceMappingURL/);
});

test('global styles: an array with the source map; the inner css call left bare', () => {
  const input = "import{Global,css}from'@emotion/react';\nx=<Global styles={css`a{b:c}`}/>;";
  const code = compile({ sourcemap: true, autoLabel: true }, input, '/g.jsx');
  const comment = mapComment('/g.jsx', input, 'AACG');
  assert.equal(code, 'import{Global,css}from"@emotion/react";x=/*#__PURE__*/React.createElement(Global,' +
    '{styles:[css("a{b:c}"),' + JSON.stringify(comment) + ']});');
});

test('the import map\'s errors end the call with their own message', async () => {
  const cases = [
    [{ other: { x: { canonicalImport: ['nowhere', 'css'] } } }, "There is no transformer for the export 'css' in 'nowhere'"],
    [{ other: { x: { canonicalImport: ['@emotion/react', 'default'] } } }, "failed to find export 'default' from package '@emotion/react'"],
    [{ other: { x: { canonicalImport: ['@emotion/styled', 'css'] } } }, "failed to find export 'css' from package '@emotion/styled'"],
  ];
  for (const [importMap, message] of cases) {
    // Also when switched off: the option is read but not consulted.
    const c = compiler({ importMap, enabled: false });
    assert.throws(() => c.transformSync('/a.js', 'a'), { code: 'GenericFailure', message });
    await assert.rejects(c.transform('/a.js', 'a'), { code: 'GenericFailure', message });
    c.release();
  }
});

// ---- rendering

const here = path.join(__dirname, 'emotion');
const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'quarn-emotion-'));
test.after(() => fs.rmSync(dir, { recursive: true, force: true }));
if (!skip) {
  fs.mkdirSync(path.join(dir, 'src'));
  fs.symlinkSync(modules, path.join(dir, 'node_modules'));
}
const load = (name) => require(require.resolve(name, { paths: [dir] }));

function quarn(file, source, emotion) {
  const options = { ...es, jsc: { ...es.jsc, transform: { react: { runtime: 'automatic', importSource: '@emotion/react' } } } };
  const c = compiler(emotion, options);
  try {
    return c.transformSync(file, source).code;
  } finally {
    c.release();
  }
}

function babel(file, source) {
  return load('@babel/core').transformSync(source, {
    filename: file, babelrc: false, configFile: false, sourceType: 'module',
    presets: [[load.resolve ?? require.resolve('@babel/preset-react', { paths: [dir] }), { runtime: 'automatic', importSource: '@emotion/react' }]],
    plugins: [[require.resolve('@emotion/babel-plugin', { paths: [dir] }), { autoLabel: 'always', sourceMap: false }]],
  }).code;
}

let serial = 0;
async function render(code) {
  const file = path.join(dir, 'src', `out-${serial++}.mjs`);
  fs.writeFileSync(file, code);
  const React = load('react');
  const { renderToString } = load('react-dom/server');
  const { CacheProvider } = load('@emotion/react');
  const createCache = load('@emotion/cache').default;
  const createEmotionServer = load('@emotion/server/create-instance').default;
  const cache = createCache({ key: 'css' });
  const { extractCritical } = createEmotionServer(cache);
  const { default: App } = await import(pathToFileURL(file));
  const html = renderToString(React.createElement(CacheProvider, { value: cache }, React.createElement(App)));
  const { css } = extractCritical(html);
  return { html, css };
}

// Class names and keyframe names numbered in order of first appearance.
function normalise({ html, css }) {
  const names = new Map();
  const number = (n) => {
    if (!names.has(n)) names.set(n, `#${names.size}`);
    return names.get(n);
  };
  const name = /\b((?:css|animation)-[0-9a-z]+(?:-[\w-]+)?|e[0-9a-z]{4,}\d+)\b/g;
  const text = (s) => s.replace(name, (m) => number(m));
  return { html: text(html), css: text(css) };
}

const labelsOf = (code) => [...code.matchAll(/";?label:([^";]*);"|label: "([^"]*)"/g)].map((m) => m[1] ?? m[2]);

// The labels of each component, as the label contexts give them.
const components = {
  'App.jsx': ['Badge', 'Panel', 'Pill', 'Title', 'box', 'narrow-one', 'quiet', 'spin', 'title', 'wide'],
  'Menu.jsx': ['Link', 'List', 'Menu', 'fade', 'item'],
};
for (const [name, expectedLabels] of Object.entries(components)) {
  test(`render ${name}: quarn and @emotion/babel-plugin agree`, { skip }, async () => {
    const source = fs.readFileSync(path.join(here, name), 'utf8');
    const file = path.join(dir, 'src', name);
    const ours = await render(quarn(file, source, { autoLabel: true }));
    const theirs = await render(babel(file, source));
    assert.ok(ours.html.length > 100 && ours.css.length > 100, ours.html + ours.css);
    assert.deepEqual(normalise(ours), normalise(theirs));
  });

  test(`render ${name}: every label reaches a class or keyframes name`, { skip }, async () => {
    const source = fs.readFileSync(path.join(here, name), 'utf8');
    const file = path.join(dir, 'src', name);
    for (const sourcemap of [false, true]) {
      const code = quarn(file, source, { autoLabel: true, sourcemap });
      const { html, css } = await render(code);
      const labels = labelsOf(code);
      assert.deepEqual([...new Set(labels)].sort(), expectedLabels);
      const named = new Set([...`${html} ${css}`.matchAll(/(?:css|animation)-[0-9a-z]+-([\w-]+)/g)]
        .flatMap((m) => m[1].split('-')));
      for (const label of labels) {
        for (const part of label.split('-')) assert.ok(named.has(part), `label ${label} is in no class name: ${html}`);
      }
    }
  });

  test(`render ${name}: each inline source map points at its style call`, { skip }, async () => {
    const { TraceMap, originalPositionFor } = load('@jridgewell/trace-mapping');
    const source = fs.readFileSync(path.join(here, name), 'utf8');
    const file = path.join(dir, 'src', name);
    const code = quarn(file, source, { sourcemap: true });
    await render(code);
    const lines = source.split('\n');
    // Where the style calls start: css, keyframes and styled (but not the css
    // inside global styles), and the name of each global-styles element.
    const expected = [];
    lines.forEach((line, i) => {
      for (const m of line.matchAll(/\b(?:E\.)?(?:css|keyframes)[`(]|\bstyled[.(]|<((?:E\.)?Global)\b/g)) {
        if (line.slice(0, m.index).endsWith('styles={')) continue;
        expected.push(`${i + 1}:${m[1] ? m.index + 1 : m.index}`);
      }
    });
    const got = [];
    for (const m of code.matchAll(/\/\*# sourceMappingURL=data:application\/json;charset=utf-8;base64,([A-Za-z0-9+/=]+) \*\//g)) {
      const map = JSON.parse(Buffer.from(m[1], 'base64').toString('utf8'));
      assert.equal(map.sourcesContent[0], source);
      assert.deepEqual(map.sources, [file]);
      const pos = originalPositionFor(new TraceMap(map), { line: 1, column: 0 });
      assert.equal(pos.source, file);
      got.push(`${pos.line}:${pos.column}`);
    }
    const order = (xs) => [...xs].sort((a, b) => a.localeCompare(b, 'en', { numeric: true }));
    assert.ok(expected.length >= 5);
    assert.deepEqual(order(got), order(expected));
  });
}
