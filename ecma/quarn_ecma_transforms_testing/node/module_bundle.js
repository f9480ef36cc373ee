'use strict';
// A CommonJS bundle of hundreds of modules, built from lodash's per-method
// files and date-fns's CommonJS files: every module is a function in a table
// with its requires rewritten to table indices, a small runtime loads them,
// and the entry exports each public method. The text depends only on the
// installed packages (modules are numbered in the order a sorted walk from
// the entry reaches them), so every build gives the same bytes.
const fs = require('node:fs');
const path = require('node:path');

const root = process.env.QUARN_ROOT || path.resolve(__dirname, '../../..');
const nodeModules = path.join(root, 'node_modules');
const acorn = require(path.join(nodeModules, 'acorn'));

// Public methods: lodash's files without a leading `_` and date-fns's
// top-level functions; builds, category objects and date-fns's whole-package
// namespaces (its curried copies, every locale) left out.
const lodashSkip = new Set(['lodash.js', 'core.js', 'index.js', 'main.js', 'array.js', 'collection.js',
  'date.js', 'function.js', 'lang.js', 'math.js', 'number.js', 'object.js', 'seq.js', 'string.js',
  'util.js', 'templateSettings.js']);
const dateFnsSkip = new Set(['index.cjs', 'constants.cjs', 'fp.cjs', 'locale.cjs', 'types.cjs']);
const sources = [
  {
    name: 'lodash',
    pick: (f) => f.endsWith('.js') && !f.startsWith('_') && !f.endsWith('.min.js') && !lodashSkip.has(f),
    key: (f) => `lodash.${f.slice(0, -3)}`,
    value: (id) => `require(${id})`,
  },
  {
    name: 'date-fns',
    pick: (f) => f.endsWith('.cjs') && !f.startsWith('_') && !dateFnsSkip.has(f),
    key: (f) => `dateFns.${f.slice(0, -4)}`,
    value: (id, f) => `require(${id}).${f.slice(0, -4)}`,
  },
];

// The string literals of `require('x')` calls, read from acorn's tokens so
// that comments and strings are passed over; a method call such as lodash's
// `freeModule.require('util')` stays as written.
function requireSpecs(text, file) {
  const tokens = [...acorn.tokenizer(text, { ecmaVersion: 'latest', allowHashBang: true })];
  const found = [];
  for (let i = 0; i + 3 < tokens.length; i++) {
    const [name, open, arg, close] = tokens.slice(i, i + 4);
    if (name.type.label !== 'name' || name.value !== 'require' || open.type.label !== '(') continue;
    if (i > 0 && tokens[i - 1].type.label === '.') continue;
    if (arg.type.label !== 'string' || close.type.label !== ')')
      throw new Error(`${file}: a require without one string literal`);
    found.push({ start: arg.start, end: arg.end, request: arg.value });
  }
  return found;
}

function resolve(from, request) {
  if (!request.startsWith('.')) throw new Error(`${from}: require of '${request}' is not bundled`);
  const base = path.resolve(path.dirname(from), request);
  for (const f of [base, `${base}.js`, `${base}.cjs`, path.join(base, 'index.js')])
    if (fs.existsSync(f) && fs.statSync(f).isFile()) return f;
  throw new Error(`${from}: cannot resolve '${request}'`);
}

function available() {
  return sources.every((s) => fs.existsSync(path.join(nodeModules, s.name, 'package.json')));
}

function build() {
  const ids = new Map();
  const modules = [];
  const add = (file) => {
    if (ids.has(file)) return ids.get(file);
    const id = modules.length;
    ids.set(file, id);
    modules.push(null);
    const text = fs.readFileSync(file, 'utf8').replace(/^\/\/# sourceMappingURL=.*$/gm, '');
    const calls = requireSpecs(text, file);
    const targets = new Map();
    for (const s of [...new Set(calls.map((c) => c.request))].sort()) targets.set(s, add(resolve(file, s)));
    let body = '';
    let at = 0;
    for (const c of calls) {
      body += `${text.slice(at, c.start)}${targets.get(c.request)}`;
      at = c.end;
    }
    body += text.slice(at);
    modules[id] = `/* ${path.relative(nodeModules, file).split(path.sep).join('/')} */\n` +
      `function (module, exports, require) {\n${body.trimEnd()}\n}`;
    return id;
  };
  const exported = [];
  for (const s of sources) {
    const dir = path.join(nodeModules, s.name);
    for (const f of fs.readdirSync(dir).filter(s.pick).sort()) {
      const id = add(path.join(dir, f));
      exported.push(`  ${JSON.stringify(s.key(f))}: ${s.value(id, f)},`);
    }
  }
  const entry = modules.length;
  modules.push(`/* entry */\nfunction (module, exports, require) {\nmodule.exports = {\n${exported.join('\n')}\n};\n}`);
  return `(function (modules, entry) {
  var cache = [];
  function load(id) {
    var m = cache[id];
    if (m) return m.exports;
    m = cache[id] = { exports: {} };
    modules[id].call(m.exports, m, m.exports, load);
    return m.exports;
  }
  var api = load(entry);
  if (typeof module == 'object' && module) module.exports = api;
  else this.bundle = api;
})([
${modules.join(',\n')}
], ${entry});
`;
}

// The bundle's text, also written to `build/corpus/bundle.js` (rewritten
// only when its bytes change) for tools that read files; null when a
// package is not installed.
function moduleBundle() {
  if (!available()) return null;
  const code = build();
  const file = path.join(root, 'build', 'corpus', 'bundle.js');
  if (!fs.existsSync(file) || fs.readFileSync(file, 'utf8') !== code) {
    fs.mkdirSync(path.dirname(file), { recursive: true });
    fs.writeFileSync(file, code);
  }
  return { rel: 'bundle.js', file, code };
}

module.exports = { moduleBundle };
