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

function quarn(file, code, options = '{}', jsc = {}, minify = false) {
  const c = new Compiler({
    quarn: JSON.stringify({ minify, jsc: { parser: { syntax: 'ecmascript', jsx: true }, target: 'esnext', ...jsc } }),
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

// Minified prints through the add-on: every option, the pure annotations (which
// need the file's comments), the ids from the file's content hash, the errors.
describe('styledComponents options through the add-on', () => {
  const min = (file, code, options) => quarn(file, code, options, {}, true);
  const head = 'import styled from "styled-components";';
  const plain = (code) => head + code;
  const cases = [
    ['defaults', 'src/Header.js', '{}', plain('const Title = styled.h1`\n  color: red;\n`;'),
      /^const Title=styled\.h1\.withConfig\(\{displayName:"Header__Title",componentId:"sc-[0-9a-f]+-0"\}\)\(\[`color:red;`\]\);$/],
    ['displayName false', 'src/Header.js', '{"displayName":false}', plain('const Title = styled.h1``;'),
      /^const Title=styled\.h1\.withConfig\(\{componentId:"sc-[0-9a-f]+-0"\}\)\(\[``\]\);$/],
    ['ssr false', 'src/Header.js', '{"ssr":false}', plain('const Title = styled.h1``;'),
      /^const Title=styled\.h1\.withConfig\(\{displayName:"Header__Title"\}\)\(\[``\]\);$/],
    ['fileName false', 'src/Header.js', '{"fileName":false,"ssr":false}', plain('const Title = styled.h1``;'),
      /^const Title=styled\.h1\.withConfig\(\{displayName:"Title"\}\)\(\[``\]\);$/],
    ['meaninglessFileNames', 'src/Nav/main.js', '{"meaninglessFileNames":["main"],"ssr":false}', plain('const Title = styled.h1``;'),
      /^const Title=styled\.h1\.withConfig\(\{displayName:"Nav__Title"\}\)\(\[``\]\);$/],
    ['namespace', 'src/Header.js', '{"namespace":"shop","displayName":false}', plain('const A = styled.a``; const B = styled.b``;'),
      /^const A=styled\.a\.withConfig\(\{componentId:"shop__sc-([0-9a-f]+)-0"\}\)\(\[``\]\);const B=styled\.b\.withConfig\(\{componentId:"shop__sc-\1-1"\}\)\(\[``\]\);$/],
    ['topLevelImportPaths', 'src/Header.js', '{"topLevelImportPaths":["@acme/styled"],"ssr":false}',
      'import a from "styled-components"; import b from "@acme/styled"; const A = a.p`x: y;`; const B = b.p`x: y;`;',
      /^import a from"styled-components";import b from"@acme\/styled";const A=a\.p`x: y;`;const B=b\.p\.withConfig\(\{displayName:"Header__B"\}\)\(\[`x:y;`\]\);$/],
    ['transpileTemplateLiterals false', 'src/Header.js', '{"transpileTemplateLiterals":false,"ssr":false}', plain('const A = styled.p`x: ${y};`;'),
      /^const A=styled\.p\.withConfig\(\{displayName:"Header__A"\}\)`x:\$\{y\};`;$/],
    ['minify false', 'src/Header.js', '{"minify":false,"ssr":false,"displayName":false}', plain('const A = styled.p`\n  x: y;\n`;'),
      /^const A=styled\.p\(\[`\n  x: y;\n`\]\);$/],
    ['pure', 'src/Header.js', '{"pure":true,"ssr":false,"displayName":false}',
      'import styled, { css, injectGlobal, keyframes, createGlobalStyle, withTheme, useTheme } from "styled-components";' +
      'const A = styled.div``; const B = styled(A)({}); css``; injectGlobal``; keyframes``; createGlobalStyle``; withTheme(C); useTheme(); other(1);',
      /^import styled,\{[^}]*\}from"styled-components";const A=\/\*#__PURE__\*\/styled\.div\(\[``\]\);const B=\/\*#__PURE__\*\/styled\(A\)\(\{\}\);\/\*#__PURE__\*\/css\(\[``\]\);injectGlobal\(\[``\]\);\/\*#__PURE__\*\/keyframes\(\[``\]\);\/\*#__PURE__\*\/createGlobalStyle\(\[``\]\);\/\*#__PURE__\*\/withTheme\(C\);\/\*#__PURE__\*\/useTheme\(\);other\(1\);$/],
    ['pure on a generated css-prop component', 'src/Header.js', '{"pure":true,"ssr":false,"displayName":false}',
      'import React from "react"; export const X = () => <div css="a: b;" />;',
      /^import _styled from"styled-components";import React from"react";export const X=\(\)=>\/\*#__PURE__\*\/React\.createElement\(_StyledDiv,null\);var _StyledDiv=\/\*#__PURE__\*\/_styled\("div"\)\(\[`a:b;`\]\);$/],
    ['css prop on a top-level component: the element calls keep their annotations', 'src/Header.js', '{"ssr":false,"displayName":false}',
      'const Button = x; export const App = () => <p><Button css="a:b"/><Button css={`a:${b}`}/><Button css={{a: b}}/></p>;',
      /^import _styled from"styled-components";const Button=x;var _StyledButton3=_styled\(Button\)\(p=>\(\{a:p\.\$_css2\}\)\);var _StyledButton2=_styled\(Button\)\(\[`a:`,``\],p=>p\.\$_css\);var _StyledButton=_styled\(Button\)\(\[`a:b`\]\);export const App=\(\)=>\/\*#__PURE__\*\/React\.createElement\("p",null,\/\*#__PURE__\*\/React\.createElement\(_StyledButton,null\),\/\*#__PURE__\*\/React\.createElement\(_StyledButton2,\{\$_css:b\}\),\/\*#__PURE__\*\/React\.createElement\(_StyledButton3,\{\$_css2:b\}\)\);$/],
    ['cssProp false', 'src/Header.js', '{"cssProp":false}', plain('export const X = <div css="a: b;" />;'),
      /^export const X=\/\*#__PURE__\*\/React\.createElement\("div",\{css:"a: b;"\}\);$/],
  ];
  for (const [name, file, options, code, expected] of cases)
    test(name, () => {
      const out = min(file, code, options);
      const prefix = 'import styled from"styled-components";';
      assert.match(code.startsWith(head) ? out.replace(prefix, '') : out, expected);
    });

  test('ids come from the SipHash-1-3 content hash of the text', () => {
    // The fold of SipHash-1-3-128 (zero keys) of this text is 32fba49e;
    // SipHash-2-4 would give 64ea3374 (see the package's known-answer test).
    const text = 'import styled from "styled-components";\nconst A = styled.div``;\n';
    const out = quarn('src/A.js', text);
    assert.match(out, /componentId: "sc-32fba49e-0"/);
    assert.equal(quarn('src/A.js', text), out);
    assert.match(quarn('src/B.js', text), /componentId: "sc-32fba49e-0"/);
    assert.doesNotMatch(quarn('src/A.js', text + '// other\n'), /sc-32fba49e-/);
  });

  test('escapes that only a tagged template allows keep their text in the plain templates', () => {
    // A CSS escape (\\2192) and others with no cooked value, next to escapes that have one.
    const code = head + 'export const A = styled.a`&::after { content: " \\2192 \\01 \\x4 \\u{110000} \\u004 \\x41 \\u{41} \\0 \\\\ \\`"; }`;';
    const text = ' \\2192 \\01 \\x4 \\u{110000} \\u004 A A \0 \\ `';
    for (const target of ['esnext', 'es5'])
      for (const [options, css] of [['{}', `&::after{content:"${text}";}`], ['{"minify":false}', `&::after { content: "${text}"; }`]]) {
        const out = quarn('src/A.js', code, options, { target });
        const calls = [];
        const styled = { a: { withConfig: () => (strings) => calls.push(strings) } };
        new Function('styled', out.replace(/^import .*\n/, '').replace(/export /, ''))(styled);
        assert.deepEqual(calls, [[css]], `${target} ${options}`);
      }
  });

  test('the exact error texts', () => {
    for (const bad of ['', '{"x":1}', '{"ssr":1}', '{"ssr":true,"ssr":false}', '{"namespace":null}'])
      assert.throws(() => quarn('a.js', '', bad), (e) => e.message === 'invalid styled components options' && e.code === 'InvalidArg', bad);
    for (const file of ['index.js', '/index/index.js'])
      assert.throws(() => quarn(file, 'import styled from "styled-components"; const A = styled.div``;'),
        (e) => e.message === 'path only contains meaningless filenames (e.g. /index/index)?', file);
  });
});
