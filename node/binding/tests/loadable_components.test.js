'use strict';
// The loadableComponents extension through the add-on: tables of the chunk
// names and comments it writes and its error texts; then loadable/src/routes.js
// compiled by quarn and by @loadable/babel-plugin, both run against the real
// @loadable/component in Node.js: the loader objects answer chunkName(),
// resolve(), requireSync() and isReady() alike, and the components render the
// same HTML before and after loading.
const { test, describe, after } = require('node:test');
const assert = require('node:assert/strict');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const { createRequire } = require('node:module');
const { Compiler } = require('./load.js');

const root = path.join(__dirname, '..', '..', '..');
const modules = path.join(root, 'node_modules');
const fixtures = path.join(__dirname, 'loadable', 'src');
const peers = ['@babel/core', '@babel/preset-react', '@babel/plugin-transform-modules-commonjs',
  '@babel/plugin-transform-dynamic-import', '@loadable/babel-plugin', '@loadable/component', 'react', 'react-dom'];
const missing = peers.filter((p) => !fs.existsSync(path.join(modules, p)));
// Under CI a missing peer is a failure, not a skip.
const skip = missing.length && !process.env.CI ? `${missing.join(', ')} not installed` : false;

function compile(code, { minify = true, jsx = false, name = 'a.js' } = {}) {
  const jsc = jsx ? { target: 'esnext', parser: { syntax: 'ecmascript', jsx: true } } : { target: 'esnext' };
  const c = new Compiler({ quarn: JSON.stringify({ minify, isModule: true, jsc }), extensions: { loadableComponents: true } });
  try {
    return c.transformSync(name, code).code;
  } finally {
    c.release();
  }
}
// The parts of a minified loader object that vary (minified output keeps no
// comments; the chunk-name comments are checked in readable output).
const object = ({ params = '', chunk, load, resolve, args = params }) =>
  `{resolved:{},chunkName(${params}){return${chunk}},isReady(props){const key=this.resolve(props);if(this.resolved[key]!==true){return false}if(typeof __webpack_modules__!=="undefined"){return!!__webpack_modules__[key]}return false},importAsync:${load},requireAsync(props){const key=this.resolve(props);this.resolved[key]=false;return this.importAsync(props).then(resolved=>{this.resolved[key]=true;return resolved})},requireSync(props){const id=this.resolve(props);if(typeof __webpack_require__!=="undefined"){return __webpack_require__(id)}return eval("module.require")(id)},resolve(${args}){if(require.resolveWeak){return require.resolveWeak(${resolve})}return eval("require.resolve")(${resolve})}}`;
const sanitize = '.replace(/[^a-zA-Z0-9_!§$()=\\\\-^°]+/g,"-")';
// The comments in front of import arguments, in readable output.
const chunkComments = (code) => [...compile(code, { minify: false }).matchAll(/import\((\/\*.*?\*\/)\s/g)].map((m) => m[1]);

test('loadableComponents forms', () => {
  const rows = [
    ["loadable(() => import('./pages/Home'));",
      `loadable(${object({ chunk: '"pages-Home"', load: '()=>import("./pages/Home")', resolve: '"./pages/Home"' })});`,
      ['/*webpackChunkName: "pages-Home"*/']],
    ["loadable.lib(() => import('../a/b.js'), { ssr: false });",
      `loadable.lib(${object({ chunk: '"a-b"', load: '()=>import("../a/b.js")', resolve: '"../a/b.js"' })},{ssr:false});`,
      ['/*webpackChunkName: "a-b"*/']],
    ['loadable((props) => import(`./pages/${props.page}`));',
      `loadable(${object({ params: 'props', chunk: `\`pages-\${props.page}\`${sanitize}`, load: 'props=>import(`./pages/${props.page}`)', resolve: '`./pages/${props.page}`' })});`,
      ['/*webpackChunkName: "pages-[request]"*/']],
    ['loadable((props) => import(/* webpackChunkName: "pages-[request]" */ `./pages/${props.page}`));',
      `loadable(${object({ params: 'props', chunk: `"pages-"+props.page${sanitize}`, load: 'props=>import(`./pages/${props.page}`)', resolve: '`./pages/${props.page}`' })});`,
      ['/*webpackChunkName: "pages-[request]"*/']],
    ['loadable((a) => import(/* webpackChunkName: "p-[index]" */ `./p/${a.b}/${a.c}`));',
      `loadable(${object({ params: 'a', chunk: `"p-"+(a.b+a.c)${sanitize}`, load: 'a=>import(`./p/${a.b}/${a.c}`)', resolve: '`./p/${a.b}/${a.c}`' })});`,
      ['/*webpackChunkName: "p-[index]"*/']],
    ['loadable(() => import(/* webpackChunkName: "admin", webpackPrefetch: true */ \'./a\'));',
      `loadable(${object({ chunk: '"admin"', load: '()=>import("./a")', resolve: '"./a"' })});`,
      ['/*webpackChunkName: "admin", webpackPrefetch: "true"*/']],
    ["loadable(() => import(/* webpackChunkName: 'x' */ './a'));",
      `loadable(${object({ chunk: '"\'x\'"', load: '()=>import("./a")', resolve: '"./a"' })});`,
      ['/*webpackChunkName: "\'x\'"*/']],
    ["loadable(() => import(/* webpackPrefetch: true */ './a'));",
      `loadable(${object({ chunk: '"a"', load: '()=>import("./a")', resolve: '"./a"' })});`,
      ['/* webpackPrefetch: true */']],
    ['loadable(() => import(someVariable));',
      `loadable(${object({ chunk: '""', load: '()=>import(someVariable)', resolve: 'someVariable' })});`,
      ['/*webpackChunkName: ""*/']],
    ['loadable(() => import(`./pages/Home.js`));',
      `loadable(${object({ chunk: `\`pages-Home\`${sanitize}`, load: '()=>import(`./pages/Home.js`)', resolve: '`./pages/Home.js`' })});`,
      ['/*webpackChunkName: "pages-Home"*/']],
    ["loadable((() => import('./A')));",
      `loadable(${object({ chunk: '"A"', load: '()=>import("./A")', resolve: '"./A"' })});`,
      ['/*webpackChunkName: "A"*/']],
    // Left as written.
    ["loadable(Foo); loadable(Foo, { x: () => import('./A') }); React.loadable(() => import('./A')); loadable['lib'](() => import('./A'));",
      'loadable(Foo);loadable(Foo,{x:()=>import("./A")});React.loadable(()=>import("./A"));loadable["lib"](()=>import("./A"));', []],
    ['/* #__LOADABLE__ */ () => 42;', '()=>42;', []],
    ["const x = { /* #__LOADABLE__ */ get a() { return import('./A'); } };", 'const x={get a(){return import("./A")}};', []],
    // Marked functions and methods become the object themselves.
    ["const f = /* #__LOADABLE__ */ () => import('./A');",
      `const f=${object({ chunk: '"A"', load: '()=>import("./A")', resolve: '"./A"' })};`, ['/*webpackChunkName: "A"*/']],
    ['const x = { /* #__LOADABLE__ */ load(props) { return import(`./x/${props.id}`); } };',
      `const x={load:${object({ params: 'props', chunk: `\`x-\${props.id}\`${sanitize}`, load: 'function(props){return import(`./x/${props.id}`)}', resolve: '`./x/${props.id}`' })}};`,
      ['/*webpackChunkName: "x-[request]"*/']],
  ];
  for (const [input, output, comments] of rows) {
    assert.equal(compile(input), output, input);
    assert.deepEqual(chunkComments(input).slice(0, comments.length), comments, input);
  }
  // The webpackPrefetch comment stays and the chunk name follows it.
  assert.match(compile("loadable(() => import(/* webpackPrefetch: true */ './a'));", { minify: false }),
    /import\(\/\* webpackPrefetch: true \*\/ \/\*webpackChunkName: "a"\*\/ '\.\/a'\)/);
  // Nested calls: the inner one first, then the outer one around it.
  assert.match(compile("loadable(() => loadable(() => import('./A')));"), /^loadable\(\{resolved:\{\},chunkName\(\)\{return"A"\}.*importAsync:\(\)=>loadable\(\{resolved/);
});

test('loadableComponents failures', async () => {
  const multiple = 'loadable: multiple import calls inside `loadable()` function are not supported.';
  for (const code of [
    "loadable(() => import('./A'), { y: () => import('./B') });",
    "loadable(() => cond ? import('./A') : import('./B'));",
    "const x = { /* #__LOADABLE__ */ [import('./k')]() { return import('./A'); } };",
  ]) {
    assert.throws(() => compile(code), (e) => e instanceof Error && e.message.includes(multiple), code);
    const c = new Compiler({ quarn: '{"isModule":true,"jsc":{"target":"esnext"}}', extensions: { loadableComponents: true } });
    await assert.rejects(c.transform('a.js', code), (e) => e instanceof Error && e.message.includes(multiple));
    c.release();
  }
  // A chunk-name comment that names no chunk, on a plain path.
  for (const comment of ['webpackChunkName', 'webpackChunkName: "a:b"', 'webpackChunkNames: "x"'])
    assert.throws(() => compile(`loadable(() => import(/* ${comment} */ './a'));`), /webpackChunkName comment names no chunk/, comment);
  // With a computed path the same comments are replaced.
  assert.match(compile('loadable((p) => import(/* webpackChunkNames: "x" */ `./a/${p}`));', { minify: false }),
    /import\(\/\*webpackChunkNames: "x", webpackChunkName: "a-\[request\]"\*\/ `\.\/a\/\$\{p\}`\)/);
  // Off, nothing changes.
  const c = new Compiler({ quarn: '{"isModule":true,"minify":true,"jsc":{"target":"esnext"}}', extensions: { loadableComponents: false } });
  assert.equal(c.transformSync('a.js', "loadable(() => import('./A'));").code, 'loadable(()=>import("./A"));');
  c.release();
});

describe('against @loadable/component and @loadable/babel-plugin', { skip }, () => {
  assert.deepEqual(missing, [], `peers missing: ${missing.join(', ')}`);
  const babel = require(path.join(modules, '@babel/core'));
  const React = require(path.join(modules, 'react'));
  const { renderToString } = require(path.join(modules, 'react-dom/server'));
  const realLoadable = require(path.join(modules, '@loadable/component'));
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'quarn-loadable-'));
  after(() => fs.rmSync(dir, { recursive: true, force: true }));
  fs.symlinkSync(modules, path.join(dir, 'node_modules'));
  const cjs = (code, filename, plugins = []) => babel.transformSync(code, {
    filename, babelrc: false, configFile: false, presets: [path.join(modules, '@babel/preset-react')],
    plugins: [...plugins, path.join(modules, '@babel/plugin-transform-dynamic-import'),
      path.join(modules, '@babel/plugin-transform-modules-commonjs')],
  }).code;
  const source = fs.readFileSync(path.join(fixtures, 'routes.js'), 'utf8');
  // Also compiled by quarn alone for es5 and CommonJS: the loader objects
  // are lowered with the rest, and each import() is met before it becomes a
  // require().
  const es5 = new Compiler({ quarn: JSON.stringify({ isModule: true, module: { type: 'commonjs' },
    jsc: { target: 'es5', parser: { syntax: 'ecmascript', jsx: true } } }), extensions: { loadableComponents: true } });
  const es5Code = es5.transformSync('routes.js', source).code;
  es5.release();
  require('acorn').parse(es5Code, { ecmaVersion: 5 });
  const variants = {
    quarn: cjs(compile(source, { jsx: true, minify: false, name: 'routes.js' }), 'routes.js'),
    quarnEs5: es5Code,
    babel: cjs(source, 'routes.js', [path.join(modules, '@loadable/babel-plugin')]),
  };
  // Each variant in a folder of its own, beside the same pages.
  for (const [kind, code] of Object.entries(variants)) {
    for (const rel of ['pages/Home.js', 'pages/About.js', 'pages/Admin.js', 'lib.js']) {
      const out = path.join(dir, kind, rel);
      fs.mkdirSync(path.dirname(out), { recursive: true });
      fs.writeFileSync(out, cjs(fs.readFileSync(path.join(fixtures, rel), 'utf8'), out));
    }
    fs.writeFileSync(path.join(dir, kind, 'routes.js'), code);
  }
  // Loads a variant with @loadable/component wrapped so that the loader objects it is given are kept.
  const load = (kind) => {
    const file = path.join(dir, kind, 'routes.js');
    const real = createRequire(file);
    const loaders = [];
    const wrapped = (ctor, ...rest) => {
      loaders.push(ctor);
      return realLoadable.default(ctor, ...rest);
    };
    wrapped.lib = (ctor, ...rest) => {
      loaders.push(ctor);
      return realLoadable.default.lib(ctor, ...rest);
    };
    const shim = { ...realLoadable, default: wrapped, __esModule: true };
    const req = (name) => (name === '@loadable/component' ? shim : real(name));
    req.resolve = real.resolve;
    const module = { exports: {}, require: real };
    new Function('require', 'module', 'exports', '__filename', '__dirname', fs.readFileSync(file, 'utf8'))(
      req, module, module.exports, file, path.dirname(file));
    return { exports: module.exports, loaders, dir: path.join(dir, kind) };
  };
  const variantsLoaded = { quarn: load('quarn'), quarnEs5: load('quarnEs5'), babel: load('babel') };

  for (const kind of ['quarn', 'quarnEs5']) test(`the loader objects answer alike (${kind})`, async () => {
    const q = variantsLoaded[kind];
    const b = variantsLoaded.babel;
    assert.equal(q.loaders.length, 4);
    assert.equal(b.loaders.length, 4);
    const propsOf = [{}, { page: 'About' }, {}, {}];
    for (let i = 0; i < 4; i++) {
      const props = propsOf[i];
      const [lq, lb] = [q.loaders[i], b.loaders[i]];
      assert.equal(typeof lq, 'object');
      assert.equal(lq.chunkName(props), lb.chunkName(props), `chunkName ${i}`);
      assert.equal(path.relative(q.dir, lq.resolve(props)), path.relative(b.dir, lb.resolve(props)), `resolve ${i}`);
      assert.equal(lq.isReady(props), lb.isReady(props));
      assert.equal(lq.isReady(props), false);
      const [mq, mb] = [lq.requireSync(props), lb.requireSync(props)];
      assert.deepEqual(Object.keys(mq), Object.keys(mb));
      assert.equal(typeof mq.default === 'function' ? mq.default.name : mq.answer, typeof mb.default === 'function' ? mb.default.name : mb.answer);
      await lq.requireAsync(props);
      await lb.requireAsync(props);
      assert.equal(lq.isReady(props), lb.isReady(props), `isReady after loading ${i}`);
    }
    assert.deepEqual(q.loaders.map((l, i) => l.chunkName(propsOf[i])), ['pages-Home', 'pages-About-js', 'admin', 'lib']);
  });

  for (const kind of ['quarn', 'quarnEs5']) test(`the components render alike before and after loading (${kind})`, async () => {
    // What webpack would give: loaded modules known, and required by id.
    globalThis.__webpack_modules__ = new Proxy({}, { get: () => true });
    globalThis.__webpack_require__ = (id) => require(id);
    after(() => {
      delete globalThis.__webpack_modules__;
      delete globalThis.__webpack_require__;
    });
    const html = async (v) => {
      const { App, Home, Page, Admin, LazyHome } = v.exports;
      const before = renderToString(React.createElement(App, { page: 'About' }));
      await Promise.all([Home.load(), Page.load({ page: 'About' }), Admin.load(), LazyHome.load()]);
      const later = renderToString(React.createElement(App, { page: 'About' }));
      return { before, later };
    };
    const q = await html(variantsLoaded[kind]);
    const b = await html(variantsLoaded.babel);
    assert.deepEqual(q, b);
    assert.match(q.later, /<h1>Home<\/h1>/);
    assert.match(q.later, /About <!-- -->us/);
  });
});
