'use strict';
// The styled-jsx extension through the add-on: style elements scoped to their
// element's subtree, class names merged with what an element already has,
// the `_JSXStyle` import, dynamic styles, and the style-element diagnostics.
const test = require('node:test');
const assert = require('node:assert/strict');
const { Compiler } = require('./load.js');

const options = {
  jsc: { parser: { syntax: 'ecmascript', jsx: true }, target: 'esnext', transform: { react: { runtime: 'classic' } } },
  isModule: true,
};
function compile(code, file = '/src/a.js') {
  const c = new Compiler({ quarn: JSON.stringify(options), extensions: { styledJsx: true } });
  try {
    return c.transformSync(file, code).code;
  } finally {
    c.release();
  }
}
// The code with every "jsx-<hex>" and id hash named by order of appearance.
function normalise(code) {
  const names = new Map();
  const name = (h) => {
    if (!names.has(h)) names.set(h, `H${names.size}`);
    return names.get(h);
  };
  return code
    .replace(/jsx-([0-9a-f]+)/g, (_, h) => `jsx-${name(h)}`)
    .replace(/\s+/g, ' ')
    .replace(/(id: |\[ )"([0-9a-f]+)"/g, (_, before, h) => `${before}"${name(h)}"`);
}

test('style elements: scoped CSS, class names and the import', () => {
  // [name, code, fragments the normalised output holds, in order]
  const rows = [
    ['scope root and children', 'export default () => <div><p>hi</p><style jsx>{`p { color: red; }`}</style></div>;',
      ['import _JSXStyle from "styled-jsx/style";', '"div", { className: "jsx-H0" }', '"p", { className: "jsx-H0" }',
        'React.createElement(_JSXStyle, { id: "H0" }, "p.jsx-H0{color:red}")']],
    ['string literal, pseudo selectors and combinators',
      'export default () => <div><style jsx>{".x:hover::before{a:b} div > span{c:d} a, b{e:f}"}</style></div>;',
      ['".x.jsx-H0:hover:before{a:b}div.jsx-H0>span.jsx-H0{c:d}a.jsx-H0,b.jsx-H0{e:f}"']],
    ['global style: no class in selectors', 'export default () => <div><style jsx global>{"body{margin:0}"}</style></div>;',
      ['"div", { className: "jsx-H0" }', '"body{margin:0}"']],
    ['line comments; nested rules stay nested', 'export default () => <div><style jsx>{`a { // note\n .b { c: d } &:hover { e: f } }`}</style></div>;',
      ['"a.jsx-H0{.b.jsx-H0{c:d}&.jsx-H0:hover{e:f}}"']],
    ['one-off global selectors',
      'export default () => <div><style jsx>{".a :global(.b){a:1} :global(.b) .a{a:2} .a :global(> .b){a:3} div:global(.x).y{a:4} ' +
        ':global(.a .b):hover{a:5} :GLOBAL(.x){a:6} div:global{a:7} :not(:global(.a)){a:8} ::before{a:9} a::before:hover{a:10} ' +
        ':global() a{a:11} .c:global(.a:not(.b)), .d{a:12}"}</style></div>;',
      ['".a.jsx-H0 .b{a:1}.b .a.jsx-H0{a:2}.a.jsx-H0>.b{a:3}.x.y{a:4}.a .b:hover{a:5}.jsx-H0:global(.x){a:6}div.jsx-H0:global{a:7}' +
        '.jsx-H0:not(:global(.a)){a:8}:before{a:9}a.jsx-H0.jsx-H0:before:hover{a:10}:global() a.jsx-H0{a:11}' +
        '.c:global(.a:not(.b)),.d.jsx-H0{a:12}"']],
    ['deep combinators: the compounds on both sides are scoped',
      'export default () => <div><style jsx>{".a >>> .b{x:1} .c /DEEP/ .d{x:2} .e{& >>> .f{x:3}}"}</style></div>;',
      ['".a.jsx-H0>>>.b.jsx-H0{x:1}.c.jsx-H0/deep/.d.jsx-H0{x:2}.e.jsx-H0{&.jsx-H0>>>.f.jsx-H0{x:3}}"']],
    ['deep combinator before a universal selector in a global style',
      'export default () => <div><style jsx global>{".a /deep/ *{x:1}"}</style></div>;', ['".a/deep/ *{x:1}"']],
    ['a line break that is the only separator is a space',
      'export default () => <div><style jsx>{`.b\n.c{x:y} div\np{margin:1px\n2px}`}</style></div>;',
      ['".b.jsx-H0 .c.jsx-H0{x:y}div.jsx-H0 p.jsx-H0{margin:1px 2px}"']],
    ['rules in at-rules; keyframe selectors stay', 'export default () => <div><style jsx>{"@media (max-width: 10px){ a {x:y} } ' +
        '@keyframes k { from {x:y} }"}</style></div>;', ['"@media(max-width:10px){a.jsx-H0{x:y}}@keyframes k{0%{x:y}}"']],
    ['global style still unwraps :global()', 'export default () => <p><style jsx global>{".a:hover :global(.x){x:y}"}</style></p>;',
      ['".a:hover .x{x:y}"']],
    ['no prefixes without targets', 'export default () => <i><style jsx>{"a{display:flex}"}</style></i>;',
      ['"a.jsx-H0{display:flex}"']],
    ['className string, expression and spreads',
      'export default (p) => <div><a className="x"/><b className={c}/><i className="y" {...p}/><u {...p} className="z"/>' +
        '<s {...{className: "w"}}/><q {...{className: "v", id: 1}}/><style jsx>{"a{}"}</style></div>;',
      ['"a", { className: "jsx-H0" + " " + "x" }', '"b", { className: "jsx-H0" + " " + (c || "") }',
        '"i", { ...p, className: "jsx-H0" + " " + (p && p.className != null && p.className || "y") }',
        '"u", { ...p, className: "jsx-H0" + " " + "z" }', '"s", { className: "jsx-H0" + " " + "w" }',
        '"q", { className: "v", id: 1, className: "jsx-H0" + " " + "v" }']],
    ['components get the class only when declared in the function',
      'import Ext from "x"; export default function C() { function Own() {} return <div><Own/><Ext/><style jsx>{"a{}"}</style></div>; }',
      ['React.createElement(Own, { className: "jsx-H0" })', 'React.createElement(Ext, null)']],
    ['referenced style', 'import s from "./s"; export default () => <div><style jsx>{s}</style></div>;',
      ['className: `jsx-${s.__hash}`', 'React.createElement(_JSXStyle, { id: s.__hash }, s)']],
    ['lone style element', 'export default () => <style jsx>{"p{x:y}"}</style>;',
      ['React.createElement(_JSXStyle, { id: "H0" }, "p.jsx-H0{x:y}")']],
    ['import after directives', '"use client"; "x"; export default () => <div><style jsx>{"p{}"}</style></div>;',
      ['"use client"; "x"; import _JSXStyle from "styled-jsx/style";']],
  ];
  for (const [name, code, fragments] of rows) {
    const out = normalise(compile(code));
    let at = 0;
    for (const f of fragments) {
      const found = out.indexOf(f, at);
      assert.ok(found >= 0, `${name}: ${f}\nin ${out}`);
      at = found + f.length;
    }
  }
  // Two styles in one scope: one class from both hashes, each element its own CSS.
  const two = compile('export default () => <div><style jsx>{"a{x:y}"}</style><style jsx>{"b{x:y}"}</style></div>;');
  const cls = two.match(/className: "(jsx-[0-9a-f]+)"/)[1];
  assert.ok(two.includes(`"a.${cls}{x:y}"`) && two.includes(`"b.${cls}{x:y}"`), two);
  // The same CSS text gives the same class in any file and on any line.
  const hash = (code, file) => compile(code, file).match(/jsx-[0-9a-f]+/)[0];
  assert.equal(hash('export default () => <p><style jsx>{"a{}"}</style></p>;', '/x.js'),
    hash('\n\nexport const B = () => <b><style jsx>{"a{}"}</style></b>;', '/y.js'));
  // The compiler's own targets do not reach the style back end: no prefixes.
  const targeted = new Compiler({ quarn: JSON.stringify({ ...options, jsc: { ...options.jsc, target: undefined }, env: { targets: { chrome: '20' } } }),
    extensions: { styledJsx: true } });
  try {
    const out = targeted.transformSync('/t.js', 'export default () => <i><style jsx>{"a{display:flex}"}</style></i>;').code;
    assert.match(out, /\{display:flex\}/);
  } finally {
    targeted.release();
  }
  // No style element, no import.
  assert.ok(!compile('export default () => <div className="a"/>;').includes('styled-jsx'));
});

test('dynamic styles: placeholders, the dynamic class and the tree hash', () => {
  // [name, code, fragments the normalised output holds, in order]
  const rows = [
    ['a prop in a value', 'export default ({ c }) => <div><p/><style jsx>{`p { color: ${c}; }`}</style></div>;',
      ['"div", { className: _JSXStyle.dynamic([ [ "H0", [ c ] ] ]) }', '"p", { className: _JSXStyle.dynamic([ [ "H0", [ c ] ] ]) }',
        'React.createElement(_JSXStyle, { id: "H0", dynamic: [ c ] }, `p.__jsx-style-dynamic-selector{color:${c}}`)']],
    ['whole declarations, and a unit after the value',
      'export default ({ d, w }) => <div><style jsx>{`div { ${d} } p { a: b; ${d}; width: ${w}px }`}</style></div>;',
      ['`div.__jsx-style-dynamic-selector{${d}}p.__jsx-style-dynamic-selector{a:b;${d};width:${w}px}`']],
    ['module level: never dynamic', 'const c = f(); export const X = <div><style jsx>{`p { color: ${c}; }`}</style></div>;',
      ['"div", { className: "jsx-H0" }', 'React.createElement(_JSXStyle, { id: "H0" }, `p.jsx-H0{color:${c}}`)']],
    ['values known at compile time are static',
      'const k = "red"; export default () => <div><style jsx>{`p { color: ${k}; width: ${1 + 2}px; }`}</style></div>;',
      ['"div", { className: "jsx-H0" }', '`p.jsx-H0{color:${k};width:${1 + 2}px}`']],
    ['a static and a dynamic style',
      'export default ({ c }) => <div><style jsx>{"a{x:y}"}</style><style jsx>{`b { color: ${c} }`}</style></div>;',
      ['className: "jsx-H0 " + _JSXStyle.dynamic([ [ "H1", [ c ] ] ])', '{ id: "H0" }, "a.jsx-H0{x:y}"',
        '{ id: "H1", dynamic: [ c ] }, `b.__jsx-style-dynamic-selector{color:${c}}`']],
  ];
  for (const [name, code, fragments] of rows) {
    const out = normalise(compile(code));
    let at = 0;
    for (const f of fragments) {
      const found = out.indexOf(f, at);
      assert.ok(found >= 0, `${name}: ${f}\nin ${out}`);
      at = found + f.length;
    }
  }
  // Inside a function, what the module's values make known at compile time
  // keeps a style static: [name, code before the component, expression].
  const known = [
    ['a const bound to a computed literal', 'const k = 2 * 8;', 'k', false],
    ['a template over it', 'const k = 2 * 8;', '`${k}px`', false],
    ['an operator over a const, a member read of one', 'const k = 2; const s = "ab";', 'k * s.length', false],
    ['a const bound to a template of one', 'const k = "red"; const w = `${k}px`;', 'w', false],
    ['an exported const', 'export const k = "red";', 'k', false],
    ['a let never written again', 'let k = "red";', 'k', false],
    ['a let written again', 'let k = "red"; export function set(v) { k = v; }', 'k', true],
    ['a const bound to a call', 'const k = f();', 'k', true],
    ['a call', '', 'f()', true],
    ['a template with a call', 'const k = "red";', '`${k}${f()}`', true],
  ];
  for (const [name, before, expr, dynamic] of known) {
    const out = compile(`${before} export default () => <div><style jsx>{\`p { color: \${${expr}}; }\`}</style></div>;`);
    assert.equal(out.includes('_JSXStyle.dynamic'), dynamic, `${name}\n${out}`);
  }
  // The hash follows the tree, not its place: the same template moved keeps
  // it; one naming another binding gets another.
  const id = (code) => compile(code).match(/id: "([0-9a-f]+)"/)[1];
  const style = '<div><style jsx>{`p { color: ${c}; }`}</style></div>';
  const here = id(`export default ({ c }) => ${style};`);
  assert.equal(here, id(`\n\n  export default ({ c }) =>\n ${style};`));
  assert.notEqual(here, id(`export default ({ c }) => { { let c = 1; return ${style}; } };`));
});

test('style elements: diagnostics', () => {
  const children = 'Read more: https://quarn.dev/docs/messages/invalid-styled-jsx-children';
  const nested = 'Detected nested styled-jsx tag.';
  const rows = [
    ['<div><style jsx>   </style></div>', 'Expected one child under JSX style tag, but got 0.', children],
    ['<div><style jsx /></div>', 'Expected one child under JSX style tag, but got 0.', children],
    ['<div><style jsx>{a}{b}</style></div>', 'Expected one child under JSX style tag, but got 2.', children],
    ['<div><style jsx>{}</style></div>', 'Expected a single child of type JSXExpressionContainer under JSX Style tag.', children],
    ['<div><style jsx>{42}</style></div>', 'Expected a template literal, string or identifier inside the JSXExpressionContainer.', children],
    ['<div><style jsx>{(`a{}`)}</style></div>', 'Expected a template literal, string or identifier inside the JSXExpressionContainer.', children],
    ['<div><style jsx>{"a{}"}</style><span><style jsx>{"b{}"}</style></span></div>', nested, 'nested-styled-jsx-tags'],
    ['<div><style jsx>{"a{}"}</style>{c && <style jsx>{"b{}"}</style>}</div>', nested, 'nested-styled-jsx-tags'],
    ['<div><style jsx>{`a{color:${c}} b{--styled-jsx-placeholder-7__: 0}`}</style></div>',
      'The CSS of a styled-jsx style holds text that reads as an expression placeholder', '--styled-jsx-placeholder-'],
  ];
  for (const [jsx, message, more] of rows) {
    assert.throws(() => compile(`export default () => ${jsx};`), (e) => {
      assert.ok(e.message.includes(message) && e.message.includes(more), `${jsx}\n${e.message}`);
      return true;
    });
  }
  // Not style elements: <Style jsx> and a style without jsx.
  for (const jsx of ['<div><Style jsx>{1}</Style></div>', '<div><style>{1}</style></div>'])
    assert.ok(!compile(`export default () => ${jsx};`).includes('_JSXStyle'), jsx);
  // A script cannot import the style component: a clear error.
  const script = new Compiler({ quarn: JSON.stringify({ ...options, isModule: false }), extensions: { styledJsx: true } });
  try {
    for (const code of ['f(<div><p/><style jsx>{"a{}"}</style></div>);', 'f(<style jsx>{"a{}"}</style>);', 'f(<><style jsx>{"a{}"}</style></>);'])
      assert.throws(() => script.transformSync('/s.js', code), /A styled-jsx style element needs a module/, code);
  } finally {
    script.release();
  }
});
