'use strict';
// css, css.global and css.resolve templates from "styled-jsx/css" through the
// add-on: the rewritten templates, the `__hash` of the binding that holds
// one, `_defaultExport`, and which tags count.
const test = require('node:test');
const assert = require('node:assert/strict');
const { Compiler } = require('./load.js');

const options = {
  jsc: { parser: { syntax: 'ecmascript', jsx: true }, target: 'esnext', transform: { react: { runtime: 'classic' } } },
  isModule: true,
};
function compile(code, file = '/src/a.js', parser = options.jsc.parser) {
  const c = new Compiler({
    quarn: JSON.stringify({ ...options, jsc: { ...options.jsc, parser } }),
    extensions: { styledJsx: true },
  });
  try {
    return c.transformSync(file, code).code;
  } finally {
    c.release();
  }
}
// Hashes named by order of appearance, white space folded.
function normalise(code) {
  const names = new Map();
  const name = (h) => {
    if (!names.has(h)) names.set(h, `H${names.size}`);
    return names.get(h);
  };
  return code
    .replace(/\s+/g, ' ')
    .replace(/jsx-([0-9a-f]{6,})/g, (_, h) => `jsx-${name(h)}`)
    .replace(/"([0-9a-f]{6,})"/g, (_, h) => `"${name(h)}"`);
}
const hash = (text) => {
  const m = text.match(/jsx-([0-9a-f]+)/);
  return m && m[1];
};

test('css templates: rewrites, hashes and their placement', () => {
  const css = 'import css, { global, resolve as r } from "styled-jsx/css";\n';
  // [name, code, fragments the normalised output holds, in order]
  const rows = [
    ['css: a String of the scoped CSS, then the hash of its binding',
      'export const button = css`button { color: red; }`; f();',
      ['export const button = new String("button.jsx-H0{color:red}"); button.__hash = "H0"; f();']],
    ['css.global and a named global: no class in the CSS',
      'const a = css.global`body { margin: 0 }`; const b = global`html{x:y}`;',
      ['const a = new String("body{margin:0}"); a.__hash = "H0";', 'const b = new String("html{x:y}"); b.__hash = "H1";']],
    ['css.resolve: the style element and the class name, no hash',
      'const s = css.resolve`a { color: #00f; }`;',
      ['import _JSXStyle from "styled-jsx/style";',
        'const s = { styles: /*#__PURE__*/ React.createElement(_JSXStyle, { id: "H0" }, "a.jsx-H0{color:#00f}"), className: "jsx-H0" };']],
    ['a named resolve is a plain template by its local name', 'const s = r`a{x:y}`;',
      ['const s = new String("a.jsx-H0{x:y}"); s.__hash = "H0";']],
    ['a computed member tag is a plain template', 'const s = css["global"]`a{x:y}`;', ['new String("a.jsx-H0{x:y}")']],
    ['default export through _defaultExport', 'export default css`div{x:y}`;',
      ['const _defaultExport = new String("div.jsx-H0{x:y}"); _defaultExport.__hash = "H0"; export default _defaultExport;']],
    ['default export of resolve: the object itself', 'export default css.resolve`a{x:y}`;',
      ['export default { styles: /*#__PURE__*/ React.createElement(_JSXStyle']],
    ['every declarator its own hash', 'const a = css`a{x:y}`, b = 1, c = css`c{x:y}`; g();',
      ['const a = new String("a.jsx-H0{x:y}"), b = 1, c = new String("c.jsx-H1{x:y}"); a.__hash = "H0"; c.__hash = "H1"; g();']],
    ['a hash from elsewhere is not a later binding\'s', 'f(css`a{x:y}`); const k = 1; export default 2;',
      ['f(new String("a.jsx-H0{x:y}")); const k = 1; export default 2;']],
    ['inside a function, the hash follows its statement', 'function f(p) { const d = css`a { color: ${p}; }`; return d; }',
      ['const d = new String(`a.__jsx-style-dynamic-selector{color:${p}}`); d.__hash = "H0"; return d;']],
    ['an arrow in a later declarator does not take an earlier one\'s hash',
      'const a = css`a{x:y}`, f = () => { return 1; };',
      ['f = ()=>{ return 1; }; a.__hash = "H0";']],
    ['in a switch case, the hash stays in the case', 'switch (k) { case 1: const a = css`a{x:y}`; f(a); }',
      ['case 1: const a = new String("a.jsx-H0{x:y}"); a.__hash = "H0"; f(a); }']],
    ['a binding of a for head gets none', 'for (let a = css`a{x:y}`; a; a = null) f(); g();',
      ['for(let a = new String("a.jsx-H0{x:y}"); a; a = null)f(); g();']],
    ['a destructured binding gets no hash', 'const { x } = css`i{x:y}`; g();', ['const { x } = new String("i.jsx-H0{x:y}"); g();']],
  ];
  for (const [name, code, fragments] of rows) {
    const out = normalise(compile(css + code));
    assert.ok(!out.includes('styled-jsx/css'), `${name}: the import stays\n${out}`);
    let at = 0;
    for (const f of fragments) {
      const found = out.indexOf(f, at);
      assert.ok(found >= 0, `${name}: ${f}\nin ${out}`);
      at = found + f.length;
    }
  }
  // Without a style element or resolve template there is no style import.
  assert.ok(!compile(`${css}export const a = css\`a{}\`;`).includes('styled-jsx/style'));
  // An unused import of "styled-jsx/css" goes; deeper paths and "styled-jsx" stay.
  const kept = compile('import "styled-jsx/css"; import x from "styled-jsx/css/x"; import y from "styled-jsx"; f(x, y);');
  assert.ok(!kept.includes('"styled-jsx/css"') && kept.includes('"styled-jsx/css/x"') && kept.includes('"styled-jsx"'), kept);
});

test('css templates: which tags count', () => {
  const untouched = [
    ['a namespace import', 'import * as ns from "styled-jsx/css"; const a = ns.default`a{x:y}`;'],
    ['a shadowing parameter', 'import css from "styled-jsx/css"; function f(css) { return css`a{x:y}`; }'],
    ['a template before the import', 'const a = css`a{x:y}`; import css from "styled-jsx/css";'],
    ['another module', 'import css from "other"; const a = css`a{x:y}`;'],
    ['the default of a shorthand pattern property', 'import css from "styled-jsx/css"; function f({ s = css`a{x:y}` }) { return s; }'],
  ];
  for (const [name, code] of untouched) assert.ok(compile(code).includes('`a{x:y}`'), name);
  // The default of a plain parameter is walked.
  assert.ok(compile('import css from "styled-jsx/css"; function f(s = css`a{x:y}`) { return s; }').includes('new String('));
  // The class of a resolve template joins the scope's elements through its expression.
  const out = compile('import css from "styled-jsx/css"; const { className, styles } = css.resolve`a { color: red }`;\n' +
    'export default () => <div><a className={className}/>{styles}<style jsx>{"p{x:y}"}</style></div>;');
  const cls = hash(out.slice(out.indexOf('export default')));
  assert.ok(out.includes(`className: "jsx-${cls}" + " " + (className || "")`), out);
});

test('css.resolve in a .ts file is an error; in .tsx it is not', () => {
  const code = 'import css from "styled-jsx/css"; export const s = css.resolve`a{x:y}`;';
  const ts = { syntax: 'typescript', tsx: false };
  assert.throws(() => compile(code, '/src/a.ts', ts), (e) => {
    assert.ok(e.message.includes('/src/a.ts uses `css.resolve`, but ends with `.ts`. The file extension needs to be ' +
      '`.tsx` so that the jsx injected by `css.resolve` will be transformed.'), e.message);
    return true;
  });
  assert.ok(compile(code, '/src/a.tsx', { syntax: 'typescript', tsx: true }).includes('_JSXStyle'));
});
