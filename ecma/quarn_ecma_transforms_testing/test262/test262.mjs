// The shared test262 runner of the lowering passes. It selects tests of
// <project root>/../shared/test262, compiles each (the test only, never the
// harness) through the add-on's transformSync with the given options, runs
// harness and output in fresh vm contexts of worker processes with a time
// limit, and compares with the test run natively and compiled by Babel's
// preset-env. Native and Babel results are cached by file hash under build/.
//
//   node --experimental-vm-modules test262.mjs --select es2015-classes \
//        --options '{"jsc":{"target":"es5"}}' --babel --es5 --report
//   node --experimental-vm-modules test262.mjs --check pinned/es2015-classes.txt ...
import { fork } from 'node:child_process';
import crypto from 'node:crypto';
import fs from 'node:fs';
import { createRequire } from 'node:module';
import os from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';

const here = path.dirname(fileURLToPath(import.meta.url));
export const projectRoot = process.env.QUARN_ROOT || path.resolve(here, '../../..');
export const suiteRoot = path.resolve(projectRoot, '..', 'shared', 'test262');
const require = createRequire(path.join(projectRoot, 'package.json'));

// ---- selections: folders under test/language, and features anywhere in it.
export const selections = {
  // What the optimizer's simplifier folds, removes and shakes: operators,
  // branches, loops, switches, declarations, directives and eval.
  optimizer: {
    folders: [
      'expressions/addition/', 'expressions/subtraction/', 'expressions/multiplication/',
      'expressions/division/', 'expressions/modulus/', 'expressions/exponentiation/',
      'expressions/bitwise-', 'expressions/left-shift/', 'expressions/right-shift/',
      'expressions/unsigned-right-shift/', 'expressions/less-than', 'expressions/greater-than',
      'expressions/equals/', 'expressions/does-not-equals/', 'expressions/strict-',
      'expressions/logical-', 'expressions/coalesce/', 'expressions/conditional/',
      'expressions/comma/', 'expressions/typeof/', 'expressions/void/', 'expressions/unary-',
      'expressions/instanceof/', 'expressions/in/', 'expressions/template-literal/',
      'expressions/array/', 'statements/if/', 'statements/switch/', 'statements/while/',
      'statements/do-while/', 'statements/for/', 'statements/labeled/', 'statements/try/',
      'statements/block/', 'statements/variable/', 'statements/let/', 'statements/const/',
      'statements/break/', 'statements/continue/', 'statements/return/',
      'statements/class/definition/', 'statements/class/subclass/', 'eval-code/',
      'directive-prologue/', 'block-scope/',
    ],
    features: [],
  },
  // The whole shared suite: the optimizer options must keep every run that
  // passes natively.
  language: {
    folders: fs.existsSync(path.join(suiteRoot, 'test', 'language'))
      ? fs.readdirSync(path.join(suiteRoot, 'test', 'language')).map((d) => `${d}/`)
      : [],
    features: [],
  },
  'es2015-classes': {
    folders: [
      'statements/class/',
      'expressions/class/',
      'expressions/super/',
      'expressions/new.target/',
    ],
    // Object-literal methods that use super.
    objectSuper: true,
    features: ['class', 'super', 'new.target'],
  },
  'explicit-resource-management': {
    folders: [],
    features: ['explicit-resource-management'],
    // Node.js 20 runs none of these: each run is judged by the test's own
    // expected outcome, with the symbols and SuppressedError polyfilled.
    native: false,
    prelude: 'ecma/quarn_ecma_transforms_proposal/tests/run/polyfill.js',
  },
  'es2016-es2018': {
    folders: [],
    features: ['exponentiation', 'async-functions', 'async-iteration', 'object-rest', 'object-spread'],
  },
  'es2022-class-features': {
    folders: [],
    features: [
      'class-fields-public',
      'class-fields-private',
      'class-methods-private',
      'class-static-fields-public',
      'class-static-fields-private',
      'class-static-methods-private',
      'class-static-block',
      'class-fields-private-in',
    ],
  },
  // Parameters, arrows, spread, templates, shorthand properties and methods,
  // typeof and instanceof; by feature tag where the tests carry one.
  'es2015-functions': {
    folders: [
      'expressions/arrow-function/',
      'expressions/template-literal/',
      'expressions/tagged-template/',
      'expressions/call/spread',
      'expressions/new/spread',
      'expressions/array/spread',
      'expressions/object/method-definition/',
      'expressions/typeof/',
      'expressions/instanceof/',
      // Function names, block-level functions.
      'expressions/assignment/fn-name-',
      'expressions/object/fn-name-',
      'statements/variable/fn-name-',
      'statements/block/',
    ],
    // The ES5 check covers tests that use no newer syntax than this.
    es5Syntax: (what, n) =>
      ['ArrowFunctionExpression', 'TemplateLiteral', 'TaggedTemplateExpression', 'SpreadElement'].includes(what) ||
      (what === 'RestElement' && n.argument.type === 'Identifier') ||
      (what === 'AssignmentPattern' && n.left.type === 'Identifier') ||
      (what === 'object method/shorthand/computed' && !n.computed && n.kind === 'init' && !n.value.generator && !n.value.async) ||
      (what === 'literal' && n.regex && !/[usd]/.test(n.regex.flags)),
    features: [
      'default-parameters',
      'rest-parameters',
      'arrow-function',
      'template',
      'computed-property-names',
      'Symbol.hasInstance',
    ],
  },
  'es2015-block-scoping-for-of': {
    folders: ['statements/for-of/', 'statements/let/', 'statements/const/'],
    features: ['let', 'const', 'for-of'],
  },
  // Catch bindings (es2019), nullish coalescing and namespace re-exports
  // (es2020), logical assignment and numeric separators (es2021): each
  // compiled for the edition before its own, and for es5.
  'es2019-catch-binding': { folders: [], features: ['optional-catch-binding'] },
  'es2020-nullish-namespace': {
    folders: [],
    features: ['coalesce-expression', 'export-star-as-namespace-from-module'],
  },
  'es2021-logical-numeric': {
    folders: [],
    features: ['logical-assignment-operators', 'numeric-separator-literal'],
  },
  // Regular-expression literals with named groups, dotAll, lookbehind,
  // property escapes, match indices, and the u and y flags of the literal
  // tests.
  'es2018-regexp': {
    folders: ['literals/regexp/'],
    features: [
      'regexp-named-groups',
      'regexp-dotall',
      'regexp-unicode-property-escapes',
      'regexp-lookbehind',
      'regexp-match-indices',
    ],
  },
  // Patterns in declarations, assignments, parameters, catch clauses and
  // loop heads; the ES5 check covers tests that use no newer syntax than
  // patterns, let/const and for-of.
  'es2015-destructuring': {
    folders: [
      'expressions/assignment/dstr/',
      'expressions/arrow-function/dstr/',
      'expressions/function/dstr/',
      'expressions/object/dstr/',
      'statements/const/dstr/',
      'statements/for/dstr/',
      'statements/for-in/dstr/',
      'statements/for-of/dstr/',
      'statements/function/dstr/',
      'statements/let/dstr/',
      'statements/try/dstr/',
      'statements/variable/dstr/',
    ],
    es5Syntax: (what) =>
      ['ArrayPattern', 'ObjectPattern', 'AssignmentPattern', 'RestElement', 'ForOfStatement',
       'let/const'].includes(what),
    features: ['destructuring-binding', 'destructuring-assignment'],
  },
};

// Every test of the language folders (the minifier keeps what runs natively).
selections.language = { folders: [], features: [], all: true };

// Generator functions, methods of objects and classes, yield and yield*.
selections['es2015-generators'] = {
  folders: ['statements/generators/', 'expressions/generators/', 'expressions/yield/'],
  features: ['generators'],
  // The ES5 check covers tests whose only newer syntax is generators (and
  // classes or object methods holding them).
  es5Syntax: (what, n) =>
    ['YieldExpression', 'ClassDeclaration', 'ClassExpression', 'Super'].includes(what) ||
    (what === 'MethodDefinition' && !n.value.async && !n.computed) ||
    (what === 'generator/async' && !n.async) ||
    (what === 'object method/shorthand/computed' && n.method && n.value.generator && !n.value.async && !n.computed),
};

// Every test of the suite, for the check that every output for an old target
// parses at that target's edition and runs; what cannot be lowered at an
// edition is left out by `unlowerable` below.
selections.all = { folders: [], features: [], all: true };

// What no lowering can bring to an edition (5: ES5, 6: ES2015, 8: ES2017), each
// with its reason; the one place these exclusions are made. `editions` absent:
// every edition.
export const unlowerable = [
  { features: ['BigInt'], reason: 'BigInt literals and operators have no older form' },
  { features: ['import.meta'], reason: 'import.meta has no form without a module type' },
  { features: ['dynamic-import'],
    reason: 'import() stays as written without a module type (none is configured), and no parser of an edition before ES2020 takes it' },
  { features: ['top-level-await'], reason: 'top-level await cannot be lowered: it suspends module evaluation' },
  { features: ['hashbang'], reason: 'a hashbang line is ES2023 syntax the lowering does not take' },
  { features: ['import-attributes', 'json-modules'],
    reason: 'import attributes and JSON modules have no ES2015 module form' },
  { features: ['decorators', 'explicit-resource-management', 'source-phase-imports',
               'source-phase-imports-module-source', 'import-defer', 'import-text', 'import-bytes',
               'immutable-arraybuffer', 'nonextensible-applies-to-private'],
    reason: 'proposals, not yet part of the language' },
  { module: true, editions: [5],
    reason: 'ES5 has no modules: a module test needs a module type, and the runner runs modules as modules' },
];

// Why a test is left out at `edition`, or null.
export function unlowerableReason(test, edition) {
  for (const u of unlowerable) {
    if (u.editions && !u.editions.includes(edition)) continue;
    if (u.module && test.meta.flags.includes('module')) return u.reason;
    if (u.features && test.meta.features.some((f) => u.features.includes(f))) return u.reason;
  }
  return null;
}

// The edition an output must parse at (acorn's ecmaVersion) for options that
// lower: jsc.target es5 to es2017, or env targets (ie 11 only here).
export function editionOf(options) {
  const target = options.jsc && options.jsc.target;
  if (target === 'es5' || target === 'es3') return 5;
  if (target === 'es2015') return 6;
  if (target === 'es2016') return 7;
  if (target === 'es2017') return 8;
  if (options.env && /^ie /.test(String(options.env.targets))) return 5;
  return null;
}

// ---- metadata
export function parseMeta(src) {
  const m = /\/\*---([\s\S]*?)---\*\//.exec(src);
  const meta = { includes: [], flags: [], features: [], negative: null };
  if (!m) return meta;
  const lines = m[1].split('\n');
  let key = null;
  for (const raw of lines) {
    const line = raw.replace(/\r$/, '');
    const top = /^([A-Za-z_]+):\s*(.*)$/.exec(line);
    if (top) {
      key = top[1];
      const value = top[2].trim();
      if (key === 'negative') {
        meta.negative = {};
      } else if (['includes', 'flags', 'features'].includes(key) && value.startsWith('[')) {
        meta[key] = value
          .replace(/^\[|\]$/g, '')
          .split(',')
          .map((s) => s.trim())
          .filter(Boolean);
      }
      continue;
    }
    const item = /^\s+-\s*(.+)$/.exec(line);
    if (item && ['includes', 'flags', 'features'].includes(key)) {
      meta[key].push(item[1].trim());
      continue;
    }
    const nested = /^\s+([A-Za-z_]+):\s*(.+)$/.exec(line);
    if (nested && key === 'negative') meta.negative[nested[1]] = nested[2].trim();
  }
  return meta;
}

function walk(dir, out) {
  for (const entry of fs.readdirSync(dir, { withFileTypes: true })) {
    const p = path.join(dir, entry.name);
    if (entry.isDirectory()) walk(p, out);
    else if (entry.name.endsWith('.js') && !entry.name.includes('_FIXTURE')) out.push(p);
  }
}

// Tests of a selection: { file, rel, src, meta, group }.
export function selectTests(name) {
  const sel = selections[name];
  if (!sel) throw new Error(`unknown selection ${name}`);
  const base = path.join(suiteRoot, 'test', 'language');
  if (!fs.existsSync(base)) throw new Error(`test262 not found: no ${base}`);
  const prelude = sel.prelude ? fs.readFileSync(path.join(projectRoot, sel.prelude), 'utf8') : undefined;
  const files = [];
  walk(base, files);
  files.sort();
  const tests = [];
  for (const file of files) {
    const rel = path.relative(base, file).split(path.sep).join('/');
    const src = fs.readFileSync(file, 'utf8');
    const meta = parseMeta(src);
    let group = sel.all ? rel.split('/').slice(0, -1).slice(0, 2).join('/')
                        : sel.folders.find((f) => rel.startsWith(f));
    if (!group && sel.objectSuper && rel.startsWith('expressions/object/') && /\bsuper\b/.test(src))
      group = 'expressions/object/ (super)';
    if (!group && meta.features.some((f) => sel.features.includes(f))) group = 'features elsewhere';
    if (group) tests.push({ file, rel, src, meta, group, prelude });
  }
  return tests;
}

// The runs of one test: sloppy and strict, or the one its flags ask for.
export function modesOf(meta) {
  if (meta.flags.includes('raw')) return ['raw'];
  if (meta.flags.includes('module')) return ['module'];
  if (meta.flags.includes('onlyStrict')) return ['strict'];
  if (meta.flags.includes('noStrict')) return ['sloppy'];
  return ['sloppy', 'strict'];
}

function includesOf(meta, mode) {
  if (mode === 'raw') return [];
  const list = ['assert.js', 'sta.js'];
  if (meta.flags.includes('async')) list.push('doneprintHandle.js');
  for (const inc of meta.includes) if (!list.includes(inc)) list.push(inc);
  return list;
}

const sha = (text) => crypto.createHash('sha1').update(text).digest('hex');
// Cached results hold for the runner that made them.
const runnerHash = sha(['test262.mjs', 'worker.mjs'].map((f) => fs.readFileSync(path.join(here, f), 'utf8')).join('\0'))
  .slice(0, 12);

// ---- compilers: each returns the code to run, or throws.
export function quarnCompiler(options, edition = null) {
  const addonFile = process.env.QUARN_ADDON || path.join(projectRoot, 'build', 'release', 'quarn.node');
  const addon = require(addonFile);
  const cache = new Map();
  const compilerFor = (isModule) => {
    if (!cache.has(isModule)) {
      const merged = { ...options, isModule, jsc: { ...(options.jsc || {}) } };
      cache.set(isModule, new addon.Compiler({ quarn: JSON.stringify(merged), extensions: {} }));
    }
    return cache.get(isModule);
  };
  return {
    key: `quarn-${sha(fs.readFileSync(addonFile))}-${sha(JSON.stringify(options) + (edition ? `@${edition}` : ''))}`,
    edition,
    compile(file, code, isModule) {
      return compilerFor(isModule).transformSync(file, code).code;
    },
  };
}

// The minify road (`minifySync`) with the given minifier options; a module
// test is minified as a module.
export function minifyCompiler(options) {
  const addonFile = process.env.QUARN_ADDON || path.join(projectRoot, 'build', 'release', 'quarn.node');
  const addon = require(addonFile);
  const texts = { true: JSON.stringify({ ...options, module: true }), false: JSON.stringify({ ...options, module: false }) };
  return {
    key: `quarn-${sha(fs.readFileSync(addonFile))}-${sha(`minify ${JSON.stringify(options)}`)}`,
    compile(file, code, isModule) {
      return addon.minifySync(texts[isModule], file, code).code;
    },
  };
}

export function babelCompiler(targets = 'ie 11', edition = null) {
  const babel = require('@babel/core');
  const presetEnv = require.resolve('@babel/preset-env');
  const version = require('@babel/core/package.json').version;
  const envVersion = require('@babel/preset-env/package.json').version;
  return {
    key: `babel-${version}-${envVersion}-${sha(targets + (edition ? `@${edition}` : ''))}`,
    edition,
    // Babel is slow: the workers compile, in parallel.
    inWorker: { kind: 'babel', targets, root: projectRoot },
    compile(file, code, isModule) {
      return babel.transformSync(code, {
        filename: file,
        babelrc: false,
        configFile: false,
        sourceType: isModule ? 'module' : 'script',
        presets: [[presetEnv, { targets, modules: false }]],
        compact: false,
      }).code;
    },
  };
}

// ---- ES5 check of an output: "es5", "let-only" (ES5 but for let/const
// declarations) or "not-es5"; and whether the input used only what the
// class lowering covers.
const acornCache = { acorn: null };
function acorn() {
  if (!acornCache.acorn) acornCache.acorn = require('acorn');
  return acornCache.acorn;
}

function nodes(ast, visit) {
  const stack = [ast];
  while (stack.length) {
    const n = stack.pop();
    if (!n || typeof n !== 'object') continue;
    if (Array.isArray(n)) {
      for (const c of n) stack.push(c);
      continue;
    }
    if (typeof n.type === 'string') visit(n);
    for (const k of Object.keys(n)) if (k !== 'loc' && typeof n[k] === 'object') stack.push(n[k]);
  }
}

// Syntax newer than ES5, apart from what `allowed` lets through.
function newerSyntax(ast, allowed) {
  const found = new Set();
  nodes(ast, (n) => {
    const t = n.type;
    const add = (what) => {
      if (!allowed(what, n)) found.add(what);
    };
    if (
      [
        'ArrowFunctionExpression', 'TemplateLiteral', 'TaggedTemplateExpression', 'SpreadElement',
        'RestElement', 'ObjectPattern', 'ArrayPattern', 'AssignmentPattern', 'ForOfStatement',
        'YieldExpression', 'AwaitExpression', 'ImportExpression', 'ChainExpression',
        'PropertyDefinition', 'PrivateIdentifier', 'StaticBlock', 'ImportDeclaration',
        'ExportNamedDeclaration', 'ExportDefaultDeclaration', 'ExportAllDeclaration',
        'ClassDeclaration', 'ClassExpression', 'MethodDefinition', 'Super', 'MetaProperty',
      ].includes(t)
    )
      add(t === 'MetaProperty' ? `MetaProperty:${n.meta.name}` : t);
    if (t === 'VariableDeclaration' && n.kind !== 'var') add('let/const');
    if ((t === 'FunctionDeclaration' || t === 'FunctionExpression') && (n.generator || n.async))
      add('generator/async');
    if (t === 'Property' && (n.method || n.shorthand || n.computed || n.kind !== 'init' && n.computed))
      add('object method/shorthand/computed');
    if (t === 'Literal' && (n.bigint !== undefined || (n.regex && /[uysd]/.test(n.regex.flags))))
      add('literal');
    if ((t === 'BinaryExpression' || t === 'AssignmentExpression') && n.operator.includes('**'))
      add('exponent');
    if (t === 'LogicalExpression' && n.operator === '??') add('nullish');
    if (t === 'AssignmentExpression' && ['&&=', '||=', '??='].includes(n.operator)) add('logical assign');
    if (t === 'CatchClause' && !n.param) add('optional catch');
  });
  return found;
}

const classSyntax = new Set(['ClassDeclaration', 'ClassExpression', 'MethodDefinition', 'Super',
                             'MetaProperty:new']);
export function onlyClassSyntax(src, isModule, allowed) {
  let ast;
  try {
    ast = acorn().parse(src, { ecmaVersion: 'latest', sourceType: isModule ? 'module' : 'script' });
  } catch {
    return false;
  }
  const found = newerSyntax(ast, (what, n) => {
    if (allowed) return allowed(what, n);
    if (!classSyntax.has(what)) return false;
    if (what === 'MethodDefinition' && (n.value.generator || n.value.async)) return false;
    return true;
  });
  return found.size === 0;
}

// Null when `code` parses at `edition` (acorn's ecmaVersion), else why not.
export function parseFailure(code, edition, isModule) {
  try {
    acorn().parse(code, { ecmaVersion: edition, sourceType: isModule ? 'module' : 'script' });
    return null;
  } catch (e) {
    const at = typeof e.pos === 'number' ? ` at \`${code.slice(e.pos, e.pos + 40).replace(/\s+/g, ' ')}\`` : '';
    return `output does not parse at ${edition === 5 ? 'ES5' : `ES${2009 + edition}`}: ${e.message}${at}`;
  }
}

export function es5Status(code) {
  try {
    acorn().parse(code, { ecmaVersion: 5, sourceType: 'script' });
    return 'es5';
  } catch {}
  try {
    const ast = acorn().parse(code, { ecmaVersion: 'latest', sourceType: 'script' });
    const found = newerSyntax(ast, () => false);
    found.delete('let/const');
    return found.size === 0 ? 'let-only' : `not-es5 (${[...found].join(', ')})`;
  } catch (e) {
    return `unparsable (${e.message})`;
  }
}

// ---- running
class Pool {
  constructor(size, timeoutMs) {
    this.size = size;
    this.timeoutMs = timeoutMs;
    this.idle = [];
    this.all = new Set();
    this.nextId = 1;
  }
  spawn() {
    const w = fork(path.join(here, 'worker.mjs'), [], {
      execArgv: ['--experimental-vm-modules', '--no-warnings', '--stack-size=2000'],
      stdio: ['ignore', 'ignore', 'ignore', 'ipc'],
    });
    this.all.add(w);
    return w;
  }
  take() {
    return this.idle.pop() || this.spawn();
  }
  run(job) {
    return new Promise((resolve) => {
      const w = this.take();
      const id = this.nextId++;
      let settled = false;
      const finish = (result, keep) => {
        if (settled) return;
        settled = true;
        clearTimeout(timer);
        w.removeListener('message', onMessage);
        w.removeListener('exit', onExit);
        if (keep) this.idle.push(w);
        else {
          this.all.delete(w);
          w.kill('SIGKILL');
        }
        resolve(result);
      };
      const onMessage = (m) => {
        if (m.id === id) finish({ pass: m.pass, why: m.why, ...(m.unparsed ? { unparsed: true } : {}) }, true);
      };
      const onExit = () => finish({ pass: false, why: 'worker died' }, false);
      const timer = setTimeout(() => finish({ pass: false, why: 'timeout' }, false),
                               this.timeoutMs + 2000);
      w.on('message', onMessage);
      w.on('exit', onExit);
      w.send({ ...job, id, timeoutMs: this.timeoutMs });
    });
  }
  close() {
    for (const w of this.all) w.kill('SIGKILL');
  }
}

function loadCache(key) {
  const file = path.join(projectRoot, 'build', 'test262-cache', `${key}-${runnerHash}.json`);
  try {
    return { file, data: JSON.parse(fs.readFileSync(file, 'utf8')) };
  } catch {
    return { file, data: {} };
  }
}
function saveCache(cache) {
  const dir = path.dirname(cache.file);
  fs.mkdirSync(dir, { recursive: true });
  // Shards of one list share the file: each adds what the others saved
  // since, and replaces the file whole, so no reader sees half of one.
  try {
    cache.data = { ...JSON.parse(fs.readFileSync(cache.file, 'utf8')), ...cache.data };
  } catch {}
  const tmp = `${cache.file}.${process.pid}.tmp`;
  fs.writeFileSync(tmp, JSON.stringify(cache.data));
  fs.renameSync(tmp, cache.file);
  // Results of earlier builds of the add-on with the same options are stale.
  const m = /^quarn-[0-9a-f]+-([0-9a-f]+-[0-9a-f]+)\.json$/.exec(path.basename(cache.file));
  if (!m) return;
  for (const name of fs.readdirSync(dir))
    if (name !== path.basename(cache.file) && name.startsWith('quarn-') && name.endsWith(`-${m[1]}.json`))
      fs.rmSync(path.join(dir, name), { force: true });
}

// The fixture files a module test imports, by absolute path: those its text
// names, and those they name in turn. The others are never loaded, and some
// are invalid on purpose, so they are neither compiled nor checked.
function fixturesOf(test) {
  const dir = path.dirname(test.file);
  const names = fs.readdirSync(dir).filter((name) => name.includes('_FIXTURE'));
  const out = {};
  const texts = [test.src];
  while (texts.length) {
    const text = texts.pop();
    for (const name of names) {
      const file = path.join(dir, name);
      if (file in out || !text.includes(name)) continue;
      out[file] = fs.readFileSync(file, 'utf8');
      texts.push(out[file]);
    }
  }
  return out;
}

// JSON modules are data: they are loaded as they are.
const isScriptFile = (file) => file.endsWith('.js');

// One run of one test with one compiler (none: native).
async function runOne(pool, test, mode, compiler, wantEs5) {
  const isModule = mode === 'module';
  const source = mode === 'strict' ? `"use strict";\n${test.src}` : test.src;
  let code = source;
  let es5;
  let files = {};
  if (isModule) files = fixturesOf(test);
  if (compiler && compiler.inWorker) {
    const result = await pool.run({
      file: test.file,
      code,
      module: isModule,
      files,
      compile: compiler.inWorker,
      parseEdition: compiler.edition,
      negativeParse: !!(test.meta.negative && test.meta.negative.phase === 'parse'),
      includes: includesOf(test.meta, mode),
      harnessDir: path.join(suiteRoot, 'harness'),
      prelude: test.prelude,
      async: test.meta.flags.includes('async'),
      negative: test.meta.negative,
    });
    return result;
  }
  if (compiler) {
    try {
      code = compiler.compile(test.file, source, isModule);
      for (const f of Object.keys(files)) if (isScriptFile(f)) files[f] = compiler.compile(f, files[f], true);
    } catch (e) {
      const negativeParse = test.meta.negative && test.meta.negative.phase === 'parse';
      return { pass: !!negativeParse, why: `compile: ${String(e.message).slice(0, 300)}` };
    }
    if (wantEs5 && !isModule) es5 = es5Status(code);
    // An output that does not parse at its target fails, whatever it does
    // when run by a newer engine.
    if (compiler.edition) {
      let why = parseFailure(code, compiler.edition, isModule);
      for (const f of Object.keys(files))
        if (isScriptFile(f)) why = why || parseFailure(files[f], compiler.edition, true);
      if (why) return { pass: false, why, unparsed: true };
    }
  }
  const result = await pool.run({
    file: test.file,
    code,
    module: isModule,
    files,
    includes: includesOf(test.meta, mode),
    harnessDir: path.join(suiteRoot, 'harness'),
    prelude: test.prelude,
    async: test.meta.flags.includes('async'),
    negative: test.meta.negative,
  });
  if (es5 !== undefined) result.es5 = es5;
  return result;
}

// Runs `runs` ([{test, mode}]) with each variant; results[variant][rel + " " + mode].
function cutOffByTime(r) {
  return !r.pass && /^(timeout|worker died|async test did not finish)$|timed out after/.test(r.why || '');
}

export async function runAll(runs, variants, { timeoutMs = 5000, jobs, budgetMs = Infinity, wantEs5 } = {}) {
  const pool = new Pool(jobs || Math.min(4, os.cpus().length), timeoutMs);
  let retryPool = null;
  const results = {};
  const started = Date.now();
  try {
    for (const [name, compiler] of Object.entries(variants)) {
      const cache = compiler && compiler.cacheable === false ? null
                  : loadCache(compiler ? compiler.key : `native-${process.version}`);
      const out = (results[name] = {});
      let next = 0;
      let fresh = 0;
      const worker = async () => {
        while (next < runs.length) {
          if (Date.now() - started > budgetMs) return;
          const { test, mode } = runs[next++];
          const id = `${test.rel} ${mode}`;
          const key = sha(`${test.src}\0${mode}\0${test.meta.includes.join(',')}`);
          if (cache && cache.data[key] && (!wantEs5 || !compiler || cache.data[key].es5 !== undefined ||
                                           mode === 'module' || !cache.data[key].pass)) {
            out[id] = cache.data[key];
            continue;
          }
          const r = await runOne(pool, test, mode, compiler, wantEs5);
          out[id] = r;
          // A run cut off by a clock says more about the machine's load than
          // about the test: it runs again next time.
          if (cache && !cutOffByTime(r)) {
            cache.data[key] = r;
            // Saved as it grows: a run cut short keeps what it learnt.
            if (++fresh % 1000 === 0) saveCache(cache);
          }
          if (process.env.QUARN_TEST262_PROGRESS && fresh % 500 === 0)
            process.stderr.write(`${name}: ${next}/${runs.length}\n`);
        }
      };
      await Promise.all(Array.from({ length: pool.size }, worker));
      // A run the clock cut off on a loaded machine runs once more, alone and
      // with four times the time: a test that hangs is cut off again.
      const again = runs.filter(({ test, mode }) => out[`${test.rel} ${mode}`] &&
                                                      cutOffByTime(out[`${test.rel} ${mode}`]));
      if (again.length) {
        retryPool ||= new Pool(1, timeoutMs * 4);
        for (const { test, mode } of again) {
          const r = await runOne(retryPool, test, mode, compiler, wantEs5);
          out[`${test.rel} ${mode}`] = r;
          const key = sha(`${test.src}\0${mode}\0${test.meta.includes.join(',')}`);
          if (cache && !cutOffByTime(r)) cache.data[key] = r;
        }
      }
      if (cache) saveCache(cache);
    }
  } finally {
    pool.close();
    if (retryPool) retryPool.close();
  }
  return results;
}

export function expandRuns(tests) {
  const runs = [];
  for (const test of tests) for (const mode of modesOf(test.meta)) runs.push({ test, mode });
  return runs;
}

// ---- command line
function parseArgs(argv) {
  const a = { options: {}, select: 'es2015-classes', timeoutMs: 5000, budgetMs: Infinity };
  for (let i = 0; i < argv.length; i++) {
    const k = argv[i];
    const v = () => argv[++i];
    if (k === '--select') a.select = v();
    else if (k === '--options') a.options = JSON.parse(v());
    else if (k === '--babel') a.babel = true;
    else if (k === '--minify') a.minify = true;
    else if (k === '--babel-targets') a.babelTargets = v();
    else if (k === '--es5') a.es5 = true;
    else if (k === '--report') a.report = true;
    else if (k === '--check') a.check = v();
    else if (k === '--write-pinned') a.writePinned = v();
    else if (k === '--failures') a.failures = v();
    else if (k === '--filter') a.filter = new RegExp(v());
    else if (k === '--without-features') a.without = new RegExp(v());
    else if (k === '--limit') a.limit = Number(v());
    else if (k === '--timeout') a.timeoutMs = Number(v()) * 1000;
    else if (k === '--budget') a.budgetMs = Number(v()) * 1000;
    else if (k === '--jobs') a.jobs = Number(v());
    else if (k === '--shard') {
      // "I/N": with --check, the I-th of N parts of the pinned list (every
      // N-th line from the I-th), so that a long list runs as N tests.
      const m = /^(\d+)\/(\d+)$/.exec(v() || '');
      if (!m || Number(m[1]) >= Number(m[2])) throw new Error('--shard takes I/N with I < N');
      a.shard = { index: Number(m[1]), count: Number(m[2]) };
    }
    else if (k === '--edition') a.edition = Number(v());
    else throw new Error(`unknown argument ${k}`);
  }
  return a;
}

const compilerOf = (args) =>
  args.minify ? minifyCompiler(args.options) : quarnCompiler(args.options, args.edition || null);

function pct(n, d) {
  return d ? `${((100 * n) / d).toFixed(1)}%` : '-';
}

async function main() {
  const args = parseArgs(process.argv.slice(2));
  if (!fs.existsSync(path.join(suiteRoot, 'test', 'language'))) {
    console.error(`test262 not found: the runner reads ${suiteRoot} (test/ and harness/ of a ` +
                  'test262 checkout), the folder shared/test262 beside the project root, as CI ' +
                  'lays it out; QUARN_ROOT sets the project root');
    process.exit(1);
  }
  if (args.select === 'all' && !args.edition) args.edition = editionOf(args.options);
  let tests = selectTests(args.select);
  const excluded = new Map();
  if (selections[args.select].all && args.edition) {
    tests = tests.filter((t) => {
      const why = unlowerableReason(t, args.edition);
      if (why) excluded.set(why, (excluded.get(why) || 0) + 1);
      return !why;
    });
  }
  if (args.filter) tests = tests.filter((t) => args.filter.test(t.rel));
  // Leaves out the tests of features other passes lower.
  if (args.without) tests = tests.filter((t) => !t.meta.features.some((f) => args.without.test(f)));
  let runs = expandRuns(tests);
  if (args.check) {
    // A pinned list: every run listed must pass compiled.
    // Its header names the selection and the options: "# select: NAME",
    // "# options: JSON".
    const lines = fs.readFileSync(args.check, 'utf8').split('\n').map((l) => l.trim());
    for (const l of lines) {
      const h = /^#\s*(select|options|edition):\s*(.+)$/.exec(l);
      if (h && h[1] === 'options') args.options = JSON.parse(h[2]);
      if (h && h[1] === 'select') args.select = h[2];
      if (/^#\s*road:\s*minify$/.test(l)) args.minify = true;
      if (h && h[1] === 'edition') args.edition = Number(h[2]);
    }
    tests = selectTests(args.select);
    runs = expandRuns(tests);
    let listed = lines.filter((l) => l && !l.startsWith('#'));
    if (args.shard) listed = listed.filter((_, i) => i % args.shard.count === args.shard.index);
    const pinned = new Set(listed);
    runs = runs.filter((r) => pinned.has(`${r.test.rel} ${r.mode}`));
    const found = new Set(runs.map((r) => `${r.test.rel} ${r.mode}`));
    const missing = [...pinned].filter((p) => !found.has(p));
    const res = await runAll(runs, { quarn: compilerOf(args) }, args);
    const failed = Object.entries(res.quarn).filter(([, r]) => !r.pass);
    for (const [id, r] of failed) console.log(`FAIL ${id}: ${r.why}`);
    for (const id of missing) console.log(`MISSING ${id}`);
    const ran = Object.keys(res.quarn).length;
    if (ran < pinned.size && args.budgetMs !== Infinity)
      console.log(`the --budget of ${args.budgetMs / 1000} s ran out after ${ran} runs`);
    console.log(`${ran - failed.length}/${pinned.size} pinned runs pass`);
    process.exit(failed.length || missing.length || ran !== pinned.size ? 1 : 0);
  }
  if (args.limit) runs = runs.slice(0, args.limit);
  const variants = { native: null, quarn: compilerOf(args) };
  if (args.babel) variants.babel = babelCompiler(args.babelTargets, args.edition || null);
  const t0 = Date.now();
  const res = await runAll(runs, variants, { ...args, wantEs5: args.es5 });
  const seconds = ((Date.now() - t0) / 1000).toFixed(1);

  // Per feature (untagged tests by their folder), over the runs Node.js passes
  // natively (all runs of a selection Node.js cannot run).
  const nativeJudges = selections[args.select].native !== false;
  const rows = new Map();
  const row = (k) => {
    if (!rows.has(k))
      rows.set(k, { native: 0, quarn: 0, babel: 0, es5Eligible: 0, es5: 0, letOnly: 0, quarnUnparsed: 0,
                    babelUnparsed: 0 });
    return rows.get(k);
  };
  const failures = [];
  for (const { test, mode } of runs) {
    const id = `${test.rel} ${mode}`;
    if (nativeJudges && (!res.native[id] || !res.native[id].pass)) continue;
    const keys = test.meta.features.length ? test.meta.features : [`(untagged) ${test.group}`];
    const q = res.quarn[id];
    const b = res.babel && res.babel[id];
    const eligible =
      args.es5 && mode !== 'module' && onlyClassSyntax(test.src, false, selections[args.select].es5Syntax);
    for (const k of [...keys, 'ALL']) {
      const r = row(k);
      r.native++;
      if (q && q.pass) r.quarn++;
      if (b && b.pass) r.babel++;
      if (q && q.unparsed) r.quarnUnparsed++;
      if (b && b.unparsed) r.babelUnparsed++;
      if (eligible && q) {
        r.es5Eligible++;
        if (q.es5 === 'es5') r.es5++;
        if (q.es5 === 'let-only') r.letOnly++;
      }
    }
    if (q && !q.pass) failures.push(`${id}: ${q.why}`);
  }
  if (args.report) {
    const sorted = [...rows.entries()].sort((x, y) => y[1].native - x[1].native);
    if (args.edition) {
      console.log(`| feature | native | quarn | quarn: does not parse | babel | babel: does not parse |`);
      console.log(`|---|---|---|---|---|---|`);
      for (const [k, r] of sorted)
        console.log(`| ${k} | ${r.native} | ${r.quarn} (${pct(r.quarn, r.native)}) | ${r.quarnUnparsed} | ` +
                    `${args.babel ? `${r.babel} (${pct(r.babel, r.native)}) | ${r.babelUnparsed}` : '- | -'} |`);
      for (const [why, n] of excluded) console.log(`left out: ${n} tests: ${why}`);
    } else {
      console.log(`| feature | native | quarn | babel | es5 eligible | es5 | es5 but let |`);
      console.log(`|---|---|---|---|---|---|---|`);
      for (const [k, r] of sorted)
        console.log(`| ${k} | ${r.native} | ${r.quarn} (${pct(r.quarn, r.native)}) | ` +
                    `${args.babel ? `${r.babel} (${pct(r.babel, r.native)})` : '-'} | ${r.es5Eligible} | ` +
                    `${r.es5} | ${r.letOnly} |`);
    }
    console.log(`${runs.length} runs of ${tests.length} tests in ${seconds} s`);
  }
  if (args.failures) fs.writeFileSync(args.failures, failures.sort().join('\n') + '\n');
  if (args.writePinned) {
    const pass = runs
      .map(({ test, mode }) => `${test.rel} ${mode}`)
      .filter((id) => (!nativeJudges || (res.native[id] && res.native[id].pass)) &&
                      res.quarn[id] && res.quarn[id].pass);
    const header =
      `# The test262 runs of ${args.select} that pass compiled (and natively). Every one must keep\n` +
      `# passing; regenerate with --write-pinned.\n# select: ${args.select}\n` +
      `# options: ${JSON.stringify(args.options)}\n` + (args.minify ? '# road: minify\n' : '') +
      (args.edition ? `# edition: ${args.edition}\n` : '');
    fs.writeFileSync(args.writePinned, header + pass.sort().join('\n') + '\n');
  }
}

if (process.argv[1] && fileURLToPath(import.meta.url) === path.resolve(process.argv[1])) {
  main().catch((e) => {
    console.error(e && e.stack ? e.stack : e);
    process.exit(1);
  });
}
