'use strict';
// The ssrLoaderId and configRoutes extensions through the add-on: tables of
// their exact forms and error texts, then the fixture app of ssr_routes/src
// compiled and run: each loader carries the MD5 of its file's relative path
// and its number, the same in every compilation of one file and different
// across files; the route objects load their components.
const { test, describe } = require('node:test');
const assert = require('node:assert/strict');
const crypto = require('node:crypto');
const fs = require('node:fs');
const path = require('node:path');
const { execFileSync } = require('node:child_process');
const { Compiler } = require('./load.js');

const root = path.join(__dirname, '..', '..', '..');
const modules = path.join(root, 'node_modules');
const fixtures = path.join(__dirname, 'ssr_routes', 'src');
const peers = ['@babel/core', '@babel/plugin-transform-modules-commonjs'];
const missing = peers.filter((p) => !fs.existsSync(path.join(modules, p)));
// Under CI a missing peer is a failure, not a skip.
const skip = missing.length && !process.env.CI ? `${missing.join(', ')} not installed` : false;

function compile(extensions, code, { name = 'app.js', cwd = '/w', minify = true } = {}) {
  const c = new Compiler({ quarn: JSON.stringify({ minify, isModule: true, cwd, jsc: { target: 'esnext' } }), extensions });
  try {
    return c.transformSync(name, code).code;
  } finally {
    c.release();
  }
}
const md5 = (text) => crypto.createHash('md5').update(text).digest('hex');
const wrap = (e, id) => `function(){var innerLoader=${e};innerLoader.id="${id}";return innerLoader}()`;

const ssr = {
  ssrLoaderId: {
    runtimePackageName: 'rt', functionUseLoaderName: 'useLoader',
    functionUseStaticLoaderName: 'useStaticLoader', functionCreateContainerName: 'createContainer',
  },
};

test('ssrLoaderId forms', () => {
  const d = md5('/src/a.js');
  const rows = [
    // The local name of the first import counts; a call before it does not.
    ["useLoader(a); import { useLoader as ul } from 'rt'; import { useLoader } from 'rt'; ul(f); useLoader(g);",
      `useLoader(a);import{useLoader as ul}from"rt";import{useLoader}from"rt";ul(${wrap('f', `${d}_0`)});useLoader(g);`],
    ["import { useLoader } from 'rt'; function h(useLoader) { useLoader(f); } ns.useLoader(f); useLoader?.(f); new useLoader(f); (useLoader)(f); useLoader();",
      'import{useLoader}from"rt";function h(useLoader){useLoader(f)}ns.useLoader(f);useLoader?.(f);new useLoader(f);useLoader(f);useLoader();'],
    ["import { useLoader } from 'rt/sub'; useLoader(f);", 'import{useLoader}from"rt/sub";useLoader(f);'],
    ["import { useLoader, useStaticLoader } from 'rt'; useLoader(a.b, c); useStaticLoader(async () => 1); useLoader(...ls); useLoader(function () { var innerLoader = 1; x; return innerLoader; });",
      `import{useLoader,useStaticLoader}from"rt";useLoader(${wrap('a.b', `${d}_0`)},c);useStaticLoader(${wrap('async()=>1', `${d}_1`)});useLoader(...${wrap('ls', `${d}_2`)});useLoader(function(){var innerLoader=1;x;return innerLoader});`],
    ["import { createContainer } from 'rt'; createContainer({ loader: f, staticLoader() { return x; }, other: g, 'loader': 's' }); createContainer({ loader }); createContainer({ ['loader']: f }); createContainer(o);",
      `import{createContainer}from"rt";createContainer({loader:${wrap('f', `${d}_0`)},staticLoader:${wrap('function(){return x}', `${d}_1`)},other:g,"loader":${wrap('"s"', `${d}_2`)}});createContainer({loader});createContainer({["loader"]:f});createContainer(o);`],
    // The outer loader is numbered before the one inside it.
    ["import { useLoader } from 'rt'; useLoader(() => useLoader(g));",
      `import{useLoader}from"rt";useLoader(${wrap(`()=>useLoader(${wrap('g', `${d}_1`)})`, `${d}_0`)});`],
  ];
  for (const [input, output] of rows) assert.equal(compile(ssr, input, { name: '/w/src/a.js' }), output, input);
  // The digest input: the file name without the working directory's text, byte for byte.
  const id = (name, cwd) => compile(ssr, "import { useLoader } from 'rt'; useLoader(f);", { name, cwd }).match(/"([0-9a-f]{32})_0"/)[1];
  assert.equal(id('/w/src/a.ts', '/w'), md5('/src/a.ts'));
  assert.equal(id('/w/src/a.ts', '/w/'), md5('src/a.ts'));
  assert.equal(id('/wx/a.ts', '/w'), md5('x/a.ts'));
  assert.equal(id('/elsewhere/a.ts', '/w'), md5('/elsewhere/a.ts'));
  assert.equal(id('/w', '/w'), md5(''));
  // Unconfigured names are never recognised; a script is left alone.
  assert.equal(compile({ ssrLoaderId: { runtimePackageName: 'rt' } }, "import { useLoader } from 'rt'; useLoader(f);"),
    'import{useLoader}from"rt";useLoader(f);');
});

test('ssrLoaderId refuses a loader it cannot stamp', async () => {
  const script = (first) => `
    const { Compiler } = require(${JSON.stringify(path.join(__dirname, 'load.js'))});
    const c = new Compiler({ quarn: '{"isModule":true}', extensions: ${JSON.stringify(ssr)} });
    try { c.transformSync('a.js', ${JSON.stringify(`import { useLoader as ul } from 'rt'; ul(${first});`)}); }
    catch (e) { process.stderr.write(e.message); }`;
  for (const first of ['(() => f)', '{}', "'x'", 'a ? b : c']) {
    const out = execFileSync(process.execPath, ['-e', script(first)], { encoding: 'utf8', stdio: ['ignore', 'pipe', 'pipe'], env: process.env });
    assert.equal(out, 'ul 中 loaderId 生成失败，请检查 ul\n', first);
  }
  const c = new Compiler({ quarn: '{"isModule":true}', extensions: ssr });
  await assert.rejects(c.transform('a.js', "import { useLoader } from 'rt'; useLoader({});"),
    (e) => e instanceof Error && e.message.includes('please check the usage of ("useLoader", #'));
  c.release();
  assert.throws(() => new Compiler({ quarn: '{}', extensions: { ssrLoaderId: {} } }), { message: 'Missing field `runtimePackageName`' });
});

const routes = (lazy) => ({ configRoutes: lazy === undefined ? {} : { lazy } });

test('configRoutes forms', () => {
  const rows = [
    ["r = { x: 1, component: './a' };", 'r={x:1,component:require("./a").default,"module":require("./a")};',
      'r={x:1,component:loadable(()=>import("./a"))};'],
    ['r = { module: X };', 'r={module:require(X)};', 'r={module:X};'],
    ['r = { component: A, module: B };', 'r={component:require(A).default,module:require(B),"module":require(A)};',
      'r={component:loadable(()=>import(A)),module:B};'],
    ['r = { component: A, component: B };', 'r={component:require(A).default,component:require(B).default,"module":require(A)};',
      'r={component:loadable(()=>import(A)),component:loadable(()=>import(B))};'],
    ['r = { "component": X, ...rest };', 'r={"component":require(X).default,...rest,"module":require(X)};',
      'r={"component":loadable(()=>import(X)),...rest};'],
    ["r = { ['component']: X, component, component() {}, get component() { return 1; }, Component: X }; ({ component: P } = o); <a component={X}/>;",
      'r={["component"]:X,component,component(){},get component(){return 1},Component:X};({component:P}=o);/*#__PURE__*/React.createElement("a",{component:X});',
      'r={["component"]:X,component,component(){},get component(){return 1},Component:X};({component:P}=o);/*#__PURE__*/React.createElement("a",{component:X});'],
    ["r = { component: { component: './b' } };",
      'r={component:require({component:require("./b").default,"module":require("./b")}).default,"module":require({component:require("./b").default,"module":require("./b")})};',
      'r={component:loadable(()=>import({component:loadable(()=>import("./b"))}))};'],
  ];
  const jsx = (extensions, code) => {
    const c = new Compiler({ quarn: JSON.stringify({ minify: true, isModule: true, jsc: { target: 'esnext', parser: { syntax: 'ecmascript', jsx: true } } }), extensions });
    try { return c.transformSync('routes.js', code).code; } finally { c.release(); }
  };
  for (const [input, eager, lazy] of rows) {
    assert.equal(jsx(routes(), input), eager, input);
    assert.equal(jsx(routes(false), input), eager, input);
    assert.equal(jsx(routes(true), input), lazy, input);
  }
  assert.equal(jsx({ configRoutes: null }, "r = { component: './a' };"), 'r={component:"./a"};');
});

describe('the fixture app', { skip }, () => {
  assert.deepEqual(missing, [], `peers missing: ${missing.join(', ')}`);
  const babel = require(path.join(modules, '@babel/core'));
  const toCommonJs = (code) => babel.transformSync(code, {
    babelrc: false, configFile: false, plugins: [path.join(modules, '@babel/plugin-transform-modules-commonjs')],
  }).code;
  // Runs CommonJS code against a map of modules.
  const run = (code, map, globals = {}) => {
    const module = { exports: {} };
    const req = (name) => {
      if (!(name in map)) throw new Error(`no module ${name}`);
      return map[name];
    };
    new Function('require', 'module', 'exports', ...Object.keys(globals), code)(req, module, module.exports, ...Object.values(globals));
    return module.exports;
  };
  const runtime = () => {
    const seen = [];
    const take = (loader) => {
      seen.push(loader.id);
      return loader;
    };
    return { seen, exports: { useLoader: take, useStaticLoader: take, createContainer: (o) => ({ loader: take(o.loader), staticLoader: take(o.staticLoader), component: o.component }) } };
  };
  const extensions = { ssrLoaderId: { runtimePackageName: '@app/runtime', functionUseLoaderName: 'useLoader', functionUseStaticLoaderName: 'useStaticLoader', functionCreateContainerName: 'createContainer' } };
  const pages = ['pages/Home.js', 'pages/User.js'];
  const idsOf = async (rel, how) => {
    const file = path.join(fixtures, rel);
    const c = new Compiler({ quarn: JSON.stringify({ cwd: root, jsc: { target: 'esnext' } }), extensions });
    try {
      const source = fs.readFileSync(file, 'utf8');
      const { code } = how === 'async' ? await c.transform(file, source) : c.transformSync(file, source);
      const rt = runtime();
      const exports = run(toCommonJs(code), { '@app/runtime': rt.exports });
      for (const [name, value] of Object.entries(exports)) if (typeof value === 'function') value(7);
      return rt.seen;
    } finally {
      c.release();
    }
  };

  test('loader ids: the file digest and a counter, stable and distinct', async () => {
    const ids = {};
    for (const rel of pages) {
      ids[rel] = await idsOf(rel, 'sync');
      assert.deepEqual(await idsOf(rel, 'async'), ids[rel], rel);
      assert.deepEqual(await idsOf(rel, 'sync'), ids[rel], rel);
    }
    const digest = (rel) => md5(path.relative(root, path.join(fixtures, rel)).replace(/^/, '/'));
    // Home: numbered in source order (the hooks of Home 0 and 1, the container's
    // loaders 2 and 3); the container runs first, at import.
    assert.deepEqual(ids['pages/Home.js'], [2, 3, 0, 1].map((n) => `${digest('pages/Home.js')}_${n}`));
    assert.deepEqual(ids['pages/User.js'], [`${digest('pages/User.js')}_0`]);
    assert.notEqual(digest('pages/Home.js'), digest('pages/User.js'));
  });

  test('route components load their modules', async () => {
    const source = fs.readFileSync(path.join(fixtures, 'routes.js'), 'utf8');
    const home = { default: 'HomeComponent' };
    const user = { default: 'UserComponent' };
    const map = { './pages/Home.js': home, './pages/User.js': user };
    const eager = run(toCommonJs(compile(routes(), source)), map).routes;
    assert.equal(eager[0].component, 'HomeComponent');
    assert.equal(eager[0].module, home);
    assert.equal(eager[0].exact, true);
    assert.equal(eager[1].children[0].component, 'UserComponent');
    assert.equal(eager[1].children[0].module, user);
    const lazy = run(toCommonJs(compile(routes(true), source)), map, { loadable: (load) => ({ load }) }).routes;
    assert.equal(lazy[0].module, undefined);
    // The loader is left to the bundler: a dynamic import of the route's module.
    assert.equal(String(lazy[0].component.load), '() => import("./pages/Home.js")');
    assert.equal(String(lazy[1].children[0].component.load), '() => import("./pages/User.js")');
  });
});
