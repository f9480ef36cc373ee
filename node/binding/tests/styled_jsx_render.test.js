'use strict';
// The styledJsx extension against styled-jsx's own Babel plugin: the
// examples of the styled-jsx README and components of our own (static,
// dynamic, global, one-off global, css, css.global and css.resolve, constants,
// fragments) compiled by quarn and by styled-jsx/babel, each rendered with
// react-dom/server inside a styled-jsx style registry in a process of its
// own. The HTML and the collected CSS must agree once
//   - hashes are renamed in order of appearance (the style ids first), and
//     the classes of one attribute are read as a set: the two hash
//     differently, and a scope's referenced styles are listed in the other
//     order;
//   - each style's CSS text goes through one CSS minifier: the two print
//     colours, quotes, `::before` and semicolons differently;
//   - keyframe names lose the scope suffix the Babel plugin gives them: the
//     transform leaves at-rule names alone.
// The Babel plugin runs without vendor prefixes, as the compile service
// gives the CSS back end no targets. Nesting the Babel plugin refuses;
// quarn keeps nested rules and scopes their selectors.
const { test, describe, after } = require('node:test');
const assert = require('node:assert/strict');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const { execFileSync } = require('node:child_process');
const { Compiler } = require('./load.js');

const root = path.join(__dirname, '..', '..', '..');
const modules = path.join(root, 'node_modules');
const peers = ['@babel/core', '@babel/preset-react', '@babel/plugin-transform-modules-commonjs', 'styled-jsx',
  'react', 'react-dom', 'lightningcss'];
const missing = peers.filter((p) => !fs.existsSync(path.join(modules, p)));
// Under CI a missing peer is a failure, not a skip.
const skip = missing.length && !process.env.CI ? `${missing.join(', ')} not installed` : false;

const fixtures = {
  'theme.js': `
export const colors = { primary: '#336699' };
export const spacing = { medium: '12px' };
export const invertColor = (c) => c === '#336699' ? '#cc9966' : '#000';
`,
  'Link.js': `
import React from 'react';
export default ({ className, children }) => <a href="/about" className={className}>{children}</a>;
`,
  'styles.js': `
import css from 'styled-jsx/css';
export const button = css\`
  button {
    color: hotpink;
  }
\`;
export const body = css.global\`body { margin: 0; }\`;
export const link = css.resolve\`a { color: green; }\`;
export default css\`
  div {
    color: green;
  }
\`;
`,
  'Readme.js': `
import React from 'react';
import css from 'styled-jsx/css';
import Link from './Link.js';
import styles, { button, body, link } from './styles.js';
import { colors, spacing } from './theme.js';
import { invertColor } from './theme.js';

export const Paragraph = () => (
  <div>
    <p>only this paragraph will get the style :)</p>
    <style jsx>{\`
      p {
        color: red;
      }
    \`}</style>
  </div>
);

export const Root = () => (
  <div className="root">
    <style jsx>{\`
      .root {
        color: green;
      }
    \`}</style>
  </div>
);

export const Global = () => (
  <div>
    <style jsx global>{\`
      body {
        background: red;
      }
    \`}</style>
  </div>
);

export const OneOff = () => (
  <div>
    <Link className="react-select">x</Link>
    <style jsx>{\`
      /* "div" will be prefixed, but ".react-select" won't */

      div :global(.react-select) {
        color: red;
      }
    \`}</style>
  </div>
);

export const DynamicButton = props => (
  <button>
    {props.children}
    <style jsx>{\`
      button {
        padding: \${'large' in props ? '50' : '20'}px;
        background: \${props.theme.background};
        color: #999;
        display: inline-block;
        font-size: 1em;
      }
    \`}</style>
  </button>
);

export const SplitButton = props => (
  <button>
    {props.children}
    <style jsx>{\`
      button {
        color: #999;
        display: inline-block;
        font-size: 2em;
      }
    \`}</style>
    <style jsx>{\`
      button {
        padding: \${'large' in props ? '50' : '20'}px;
        background: \${props.theme.background};
      }
    \`}</style>
  </button>
);

export const ToggleButton = props => (
  <button className={'large' in props && 'large'}>
    {props.children}
    <style jsx>{\`
      button {
        padding: 20px;
        background: #eee;
        color: #999;
      }
      .large {
        padding: 50px;
      }
    \`}</style>
  </button>
);

export const InlineButton = ({ padding, children }) => (
  <button style={{ padding }}>
    {children}
    <style jsx>{\`
      button {
        padding: 20px;
        background: #eee;
        color: #999;
      }
    \`}</style>
  </button>
);

export const ConstButton = ({ children }) => (
  <button>
    {children}
    <style jsx>{\`
      button {
        padding: \${spacing.medium};
        background: \${colors.primary};
        color: \${invertColor(colors.primary)};
      }
    \`}</style>
  </button>
);

export const External = () => (
  <div>
    <button>styled-jsx</button>
    <style jsx>{styles}</style>
    <style jsx>{button}</style>
    <style jsx global>
      {body}
    </style>
  </div>
);

export const Outside = () => (
  <div>
    <button>styled-jsx</button>
    <style jsx>{outside}</style>
  </div>
);

const outside = css\`
  button {
    color: hotpink;
  }
\`;

const { className, styles: resolved } = css.resolve\`
  a { color: green }
\`;

export const Resolve = () => (
  <div>
    <Link className={className}>About</Link>
    {resolved}
    <Link className={link.className}>Link</Link>
    {link.styles}
  </div>
);

function getLinkStyles(color) {
  return css.resolve\`
    a { color: \${color} }
  \`;
}

export const ResolveDynamic = props => {
  const { className, styles } = getLinkStyles(props.theme.color);
  return (
    <div>
      <Link className={className}>About</Link>
      {styles}
    </div>
  );
};

export const Child = () => (
  <div>
    <Link className="nested-element">x</Link>
    <style jsx>{\`
      div > :global(.nested-element) {
        color: red;
      }
    \`}</style>
  </div>
);
`,
  'Own.js': `
import React from 'react';
const gap = '4px';
export const Static = () => (
  <section>
    <h1 className="title">t</h1>
    <ul><li>a</li><li className={'on'}>b</li></ul>
    <style jsx>{"h1.title:hover{color:blue} ul > li + li{margin-left:2px} a::before{content:'>'}"}</style>
  </section>
);
export const Dynamic = ({ color, size }) => (
  <p {...{ id: 'p' }}>
    <span>x</span>
    <style jsx>{\`p { color: \${color}; font-size: \${size * 2}px; margin: \${gap}; } span { color: \${color}; }\`}</style>
  </p>
);
export const GlobalOneOff = () => (
  <nav>
    <i className="x">i</i>
    <style jsx>{\`nav :global(.x) { color: red } :global(html.dark) nav { color: white }\`}</style>
  </nav>
);
export const Edges = () => (
  <div>
    <a>a</a>
    <style jsx>{\`
      * { box-sizing: border-box }
      a:not(.b):hover { color: red }
      a::after { content: "x" }
      @media (min-width: 100px) { a { color: blue } }
      @keyframes spin { from { opacity: 0 } to { opacity: 1 } }
      div :global(.a .b) { margin: 0 }
      :global(body.dark) a { color: white }
      a[href^="http"] { color: green }
    \`}</style>
  </div>
);
// Line breaks that are the only separators between selectors (the Babel
// plugin ends a declaration at a line break, so values are left out).
export const Lines = () => (
  <div className="b">
    <p className="c">c</p>
    <style jsx>{\`.b
.c { margin: 1px }
div
p { color: red }\`}</style>
  </div>
);
export const Fragment = ({ on }) => (
  <>
    <b className={on ? 'on' : undefined}>b</b>
    <style jsx>{\`b { font-weight: 700 } .on { color: red }\`}</style>
  </>
);
`,
  'App.js': `
import React from 'react';
import * as R from './Readme.js';
import * as O from './Own.js';
const theme = { background: 'tomato', color: 'navy' };
export default () => (
  <main>
    <R.Paragraph /><R.Root /><R.Global /><R.OneOff />
    <R.DynamicButton theme={theme}>d</R.DynamicButton>
    <R.DynamicButton large theme={{ background: 'gold' }}>D</R.DynamicButton>
    <R.SplitButton theme={theme}>s</R.SplitButton>
    <R.ToggleButton>t</R.ToggleButton><R.ToggleButton large>T</R.ToggleButton>
    <R.InlineButton padding={30}>i</R.InlineButton>
    <R.ConstButton>c</R.ConstButton>
    <R.External /><R.Outside /><R.Resolve />
    <R.ResolveDynamic theme={theme} />
    <R.Child />
    <O.Static /><O.Dynamic color="teal" size={7} /><O.Dynamic color="plum" size={3} />
    <O.GlobalOneOff /><O.Edges /><O.Fragment on /><O.Fragment on={false} /><O.Lines />
  </main>
);
`,
};

const nested = `
import React from 'react';
export default () => (
  <div className="card">
    <em>e</em>
    <style jsx>{\`
      .card {
        color: red;
        em { color: blue; }
        &:hover { color: green; }
      }
    \`}</style>
  </div>
);
`;

function quarn(file, code) {
  const c = new Compiler({
    quarn: JSON.stringify({ jsc: { parser: { syntax: 'ecmascript', jsx: true }, target: 'esnext',
      transform: { react: { runtime: 'classic' } } }, isModule: true }),
    extensions: { styledJsx: true },
  });
  try {
    return c.transformSync(file, code).code;
  } finally {
    c.release();
  }
}

describe('render comparison with styled-jsx/babel', { skip }, () => {
  assert.deepEqual(missing, [], `peers missing: ${missing.join(', ')}`);
  const babel = require(path.join(modules, '@babel/core'));
  const lightningcss = require(path.join(modules, 'lightningcss'));
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'quarn-styled-jsx-'));
  after(() => fs.rmSync(dir, { recursive: true, force: true }));
  fs.symlinkSync(modules, path.join(dir, 'node_modules'));
  const toCommonJs = (code, filename) => babel.transformSync(code, {
    filename, babelrc: false, configFile: false,
    plugins: [path.join(modules, '@babel/plugin-transform-modules-commonjs')],
  }).code;
  const withBabel = (code, name) => babel.transformSync(code, {
    filename: path.join(dir, 'src', name), babelrc: false, configFile: false,
    presets: [path.join(modules, '@babel/preset-react')],
    plugins: [[path.join(modules, 'styled-jsx/babel'), { vendorPrefixes: false }]],
  }).code;
  const write = (kind, name, code) => {
    fs.mkdirSync(path.join(dir, kind), { recursive: true });
    fs.writeFileSync(path.join(dir, kind, name), toCommonJs(code, name));
  };
  for (const [name, source] of Object.entries(fixtures)) {
    write('quarn', name, quarn(path.join('src', name), source));
    write('babel', name, withBabel(source, name));
  }
  write('quarn', 'Nested.js', quarn('src/Nested.js', nested));

  const render = (kind, entry) => JSON.parse(execFileSync(process.execPath, ['-e', `
    const React = require('react');
    const { renderToString, renderToStaticMarkup } = require('react-dom/server');
    const { StyleRegistry, createStyleRegistry } = require('styled-jsx');
    const app = require('./${entry}');
    const registry = createStyleRegistry();
    const html = renderToString(React.createElement(StyleRegistry, { registry }, React.createElement(app.default)));
    const css = renderToStaticMarkup(React.createElement(React.Fragment, null, registry.styles()));
    process.stdout.write(JSON.stringify({ html, css }));`], { cwd: path.join(dir, kind), encoding: 'utf8' }));

  function normalise({ html, css }) {
    const names = new Map();
    const name = (h) => {
      if (!names.has(h)) names.set(h, `jsx-${names.size}`);
      return names.get(h);
    };
    for (const m of css.matchAll(/id="__jsx-([0-9a-f]+)"/g)) name(m[1]);
    for (const m of html.matchAll(/jsx-([0-9a-f]+)/g)) name(m[1]);
    const styles = [...css.matchAll(/<style id="__jsx-([0-9a-f]+)">(.*?)<\/style>/gs)].map(([, id, text]) => {
      const scoped = text.replace(/jsx-([0-9a-f]+)/g, (_, h) => name(h))
        .replace(/(@keyframes\s+[\w-]+?)-jsx-\d+/g, '$1');
      return [name(id), lightningcss.transform({ filename: 'style.css', code: Buffer.from(scoped), minify: true }).code.toString()];
    });
    html = html.replace(/jsx-([0-9a-f]+)/g, (_, h) => name(h))
      .replace(/class="([^"]*)"/g, (_, c) => `class="${c.split(' ').sort().join(' ')}"`);
    return { html, styles };
  }

  const results = {};
  test('both compilations render', () => {
    results.quarn = render('quarn', 'App.js');
    results.babel = render('babel', 'App.js');
    assert.match(results.quarn.html, /<main>/);
    assert.match(results.quarn.css, /hotpink|#ff69b4/);
  });
  test('equal HTML and equal collected CSS after normalising', () => {
    const q = normalise(results.quarn);
    const b = normalise(results.babel);
    assert.equal(q.html, b.html);
    assert.deepEqual(q.styles, b.styles);
    // Every kind of style took part: dynamic values, globals, resolve.
    const css = q.styles.map(([, text]) => text).join('\n');
    for (const text of ['background:tomato', 'background:gold', 'body{margin:0}', 'color:navy', 'color:plum'])
      assert.ok(css.includes(text), text);
  });
  test('nesting: refused by the Babel plugin, kept and scoped by quarn', () => {
    assert.throws(() => withBabel(nested, 'Nested.js'), /Nesting detected/);
    const { html, styles } = normalise(render('quarn', 'Nested.js'));
    assert.equal(html, '<div class="card jsx-0"><em class="jsx-0">e</em></div>');
    assert.deepEqual(styles, [['jsx-0', '.card.jsx-0{color:red;& em.jsx-0{color:#00f}&.jsx-0:hover{color:green}}']]);
  });
});
