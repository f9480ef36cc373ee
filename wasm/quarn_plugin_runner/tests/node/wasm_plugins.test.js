'use strict';
// WebAssembly plugins through `jsc.experimental.plugins`: the engine
// (compile, instantiate, call, trap), the protocol's edges, host functions,
// chaining, and real code through a plugin that hands the program back.
const test = require('node:test');
const assert = require('node:assert/strict');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');

const { Compiler } = require(path.resolve(process.env.QUARN_ADDON));
const built = process.env.QUARN_TEST_PLUGINS;
const sources = path.join(__dirname, '..', 'plugins');
const repo = process.env.QUARN_SOURCE_DIR || path.join(__dirname, '..', '..', '..', '..');

const plugin = (name) => path.join(built, name);
const compiler = (options) =>
  new Compiler({ quarn: JSON.stringify(options), extensions: {} });
const withPlugins = (plugins, jsc = {}) =>
  compiler({ jsc: { ...jsc, experimental: { ...(jsc.experimental || {}), plugins } } });

// Text modules made from the echo plugin's source, one change each.
const echoWat = fs.readFileSync(path.join(sources, 'echo.wat'), 'utf8');
const scratch = fs.mkdtempSync(path.join(os.tmpdir(), 'quarn-plugins-'));
let made = 0;
function textModule(edit) {
  const file = path.join(scratch, `edge${made++}.wat`);
  fs.writeFileSync(file, edit(echoWat));
  return file;
}
const replaceTransform = (body) => (w) =>
  w.replace(/\(call \$set_result \(local\.get \$ptr\) \(local\.get \$len\)\)\s*\(i32\.const 0\)\)\)/, `${body}))`);
const addImport = (line) => (w) => w.replace('(memory (export', `${line}\n  (memory (export`);
// A PluginError record {tag, inline text "nope"} at 64, set as the result.
const pluginError = (tag) => (w) =>
  replaceTransform('(call $set_result (i32.const 64) (i32.const 12)) (i32.const 7)')(
    w.replace('(func (export "__alloc")',
      `(data (i32.const 64) "\\0${tag}\\00\\00\\00nope\\00\\00\\00\\04")\n  (func (export "__alloc")`));

const code = 'const foo = 1;\nexport function f(x) {\n  return x + foo;\n}\n';

test('a plugin that hands the program back changes nothing, sync and async, binary and text', async () => {
  const plain = compiler({}).transformSync('a.js', code).code;
  for (const p of [plugin('echo.wasm'), plugin('echo_wat.wasm'), path.join(sources, 'echo.wat')]) {
    const c = withPlugins([[p, {}]]);
    assert.equal(c.transformSync('a.js', code).code, plain, p);
    assert.equal((await c.transform('a.js', code)).code, plain, p);
  }
  // No list and an empty list run nothing.
  assert.equal(withPlugins([]).transformSync('a.js', code).code, plain);
});

test('plugins chain: each gets its predecessor output; the configuration reaches each', () => {
  const rename = (from, to) => [plugin('rename.wasm'), { from, to }];
  const out = withPlugins([rename('foo', 'bar'), [plugin('echo.wasm'), {}], rename('bar', 'baz')])
    .transformSync('a.js', code).code;
  assert.match(out, /const baz = 1;|var baz = 1;/);
  assert.match(out, /return x \+ baz;/);
  assert.doesNotMatch(out, /foo|bar/);
  // Without the built-in transforms the plugins are the whole chain.
  const alone = withPlugins([rename('foo', 'bar')], { experimental: { disableBuiltinTransformsForInternalTesting: true } })
    .transformSync('a.js', code).code;
  assert.match(alone, /^const bar = 1;/);
});

test('a diagnostic a plugin emits is one of the compilation', () => {
  assert.throws(() => withPlugins([[plugin('diagnostic.wasm'), {}]]).transformSync('a.js', code),
    /reported by the plugin/);
});

// [what the module does, what the error says]
const failures = [
  ['traps', textModule(replaceTransform('unreachable')), [
    "failed to invoke plugin: failed to invoke plugin on 'Some(\"a.js\")'",
    'as js transform plugin at', 'failed to run Wasm plugin transform', 'unreachable']],
  ['loads outside its memory', textModule(replaceTransform('(drop (i32.load (i32.const -4))) (i32.const 0)')),
    ['failed to run Wasm plugin transform', 'memory access out of bounds']],
  ['recurses without end', textModule((w) => replaceTransform('(call $deep) (i32.const 0)')(
    w.replace('(func (export "__free")', '(func $deep (call $deep))\n  (func (export "__free")'))),
  ['failed to run Wasm plugin transform', 'Maximum call stack size exceeded']],
  ['reports nothing about itself', textModule((w) => w.replace('(call $set_diag (i32.const 16) (i32.const 28))', '(nop)')),
    ['failed to deserialize']],
  ['cannot allocate', textModule((w) => w.replace('(local.set $p (i32.and', 'unreachable (local.set $p (i32.and')),
    ['Should able to allocate memory for the size of ']],
  ['lacks __free', textModule((w) => w.replace('(func (export "__free")', '(func')), ['Missing export `__free`']],
  ['has an __alloc of another type', textModule((w) => w.replace('(param $n i32) (result i32)', '(param $n i64) (result i32)')
    .replace(/\(local\.get \$n\)\)\)\n/, '(i32.wrap_i64 (local.get $n))))\n')), ['Incompatible export type for `__alloc`']],
  ['exports no memory', textModule((w) => w.replace('(memory (export "memory") 2)', '(memory 2)')), ['Missing export `memory`']],
  ['reports schema version 2', textModule((w) => w.replace('\\01\\00\\00\\00")', '\\02\\00\\00\\00")')),
    ["Plugin's AST schema version is not compatible with host's. Host: 1, Plugin: 2"]],
  ['fails with its own error', textModule(pluginError(1)), ['failed to run Wasm plugin transform', ': nope']],
  ['fails converting a pointer size', textModule(pluginError(0)), ['Failed to convert pointer size to calculate: nope']],
  ['sets no result', textModule(replaceTransform('(i32.const 0)')), ['failed to deserialize `quarn_ecma_ast::module::Program`']],
  ['imports what the host lacks', textModule(addImport('(import "env" "__no_such_function" (func (param i32)))')),
    ['__no_such_function']],
  ['imports a host function with another signature', textModule(addImport('(import "env" "__set_transform_result" (func $bad (param i32)))')),
    ['incompatible import type for `env::__set_transform_result`']],
  ['asks for context key 9', textModule((w) => addImport('(import "env" "__get_transform_context" (func $ctx (param i32 i32) (result i32)))')(
    replaceTransform('(drop (call $ctx (i32.const 9) (i32.const 0))) (i32.const 0)')(w))),
  ['Invalid TransformPluginMetadataContextKind key']],
  ['reads outside its memory', textModule(replaceTransform('(call $set_result (i32.const -16) (i32.const 64)) (i32.const 0)')),
    ['Should able to read memory from given ptr']],
  ['is not a module', textModule(() => '(module (func'), ['Cannot compile plugin binary', 'Error when converting wat: ']],
  // The root record's tag, the last 32 bytes' first word, set to Script:
  // an empty module's archive is then an empty script's, while a body of
  // module items is no list of statements.
  ...(() => {
    const toScript = textModule(replaceTransform(
      '(i32.store (i32.sub (i32.add (local.get $ptr) (local.get $len)) (i32.const 32)) (i32.const 1)) ' +
      '(call $set_result (local.get $ptr) (local.get $len)) (i32.const 0)'));
    return [
      ['returns a script for a module', toScript, ['called expect on Script(..)'], { isModule: true, code: '' }],
      ['returns a module\'s items as a script', toScript, ['failed to deserialize `quarn_ecma_ast::module::Program`'],
        { isModule: true, code: 'x;' }],
    ];
  })(),
  ['is resolved to something other than a file', 'node:fs', ['Failed to resolve plugin path: Resolution { filename: node:fs, slug: None }']],
];

test('every failure of a plugin is an Error naming it', async () => {
  // A row may give its own input: the code and top-level options.
  for (const [what, file, texts, { code: source = code, ...top } = {}] of failures) {
    const c = () => compiler({ ...top, jsc: { experimental: { plugins: [[file, {}]] } } });
    let message;
    try {
      c().transformSync('a.js', source);
    } catch (e) {
      message = e.message;
    }
    assert.ok(message !== undefined, `a plugin that ${what} must fail`);
    for (const t of texts) assert.ok(message.includes(t), `a plugin that ${what}: ${JSON.stringify(t)} in ${message}`);
    await assert.rejects(c().transform('a.js', source), (e) => e.message === message, what);
  }
  // The schema check comes before anything is copied, without the context.
  assert.throws(() => withPlugins([[failures.find(([w]) => w === 'reports schema version 2')[1], {}]]).transformSync('a.js', code),
    (e) => !e.message.includes('failed to run Wasm plugin transform'));
  // A file without a name.
  assert.throws(() => withPlugins([[failures[0][1], {}]]).transformSync('', code),
    /failed to invoke plugin on 'None'/);
  // A plugin that cannot be found ends the option building.
  assert.throws(() => withPlugins([[path.join(scratch, 'missing.wasm'), {}]]).transformSync('a.js', code));
});

test('real code from node_modules is unchanged through the plugin, sync and async', async () => {
  const files = ['acorn/dist/acorn.js', 'classnames/index.js', 'clsx/dist/clsx.js', 'd3-array/dist/d3-array.js']
    .map((f) => path.join(repo, 'node_modules', f));
  const plain = compiler({ jsc: { target: 'es2020' } });
  const echo = withPlugins([[plugin('echo.wasm'), {}]], { target: 'es2020' });
  for (const f of files) {
    const text = fs.readFileSync(f, 'utf8');
    const want = plain.transformSync(f, text).code;
    assert.equal(echo.transformSync(f, text).code, want, f);
    assert.equal((await echo.transform(f, text)).code, want, f);
  }
  // TypeScript: the plugins run after the types are stripped.
  const ts = { parser: { syntax: 'typescript' }, target: 'es2015' };
  const plainTs = compiler({ jsc: ts });
  const echoTs = withPlugins([[plugin('echo.wasm'), {}], [plugin('echo_wat.wasm'), {}]], ts);
  const rxjs = path.join(repo, 'node_modules', 'rxjs', 'src', 'internal', 'operators');
  const tsFiles = fs.readdirSync(rxjs).filter((n) => n.endsWith('.ts')).sort().map((n) => path.join(rxjs, n));
  assert.ok(tsFiles.length > 50);
  for (const f of tsFiles) {
    const text = fs.readFileSync(f, 'utf8');
    assert.equal(echoTs.transformSync(f, text).code, plainTs.transformSync(f, text).code, f);
  }
});

test('a plugin reads and writes files under "/cwd" and cannot leave it', () => {
  const root = fs.mkdtempSync(path.join(os.tmpdir(), 'quarn-cwd-'));
  const work = path.join(root, 'work');
  fs.mkdirSync(path.join(work, 'sub'), { recursive: true });
  fs.writeFileSync(path.join(root, 'outside.txt'), 'secret');
  fs.writeFileSync(path.join(work, 'in.txt'), 'hello');
  fs.symlinkSync('../outside.txt', path.join(work, 'link.txt'));
  const before = process.cwd();
  process.chdir(work);
  try {
    const run = (extra) => withPlugins([[plugin('files.wasm'), { in: 'in.txt', out: 'out.txt', ...extra }]])
      .transformSync('a.js', code).code;
    assert.equal(run({}), compiler({}).transformSync('a.js', code).code);
    assert.equal(fs.readFileSync(path.join(work, 'out.txt'), 'utf8'), 'hello (copied)');
    // Each way out is refused: `..`, an absolute path, a link that leads
    // out, `..` past the top after a step down.
    for (const escape of ['../outside.txt', path.join(root, 'outside.txt'), 'link.txt', 'sub/../../outside.txt'])
      assert.doesNotThrow(() => run({ escape1: escape }), escape);
    // The check itself works: a path inside opens.
    assert.throws(() => run({ escape1: 'in.txt' }), /escaped through in\.txt/);
  } finally {
    process.chdir(before);
  }
});

test('without a working directory a plugin of the system interface runs, with no "/cwd"', () => {
  // A fresh process whose working directory was removed; the options name
  // one, which the compilation itself needs.
  const gone = fs.mkdtempSync(path.join(os.tmpdir(), 'quarn-gone-'));
  const script = `
    process.chdir(${JSON.stringify(gone)});
    require('node:fs').rmdirSync(${JSON.stringify(gone)});
    const { Compiler } = require(${JSON.stringify(path.resolve(process.env.QUARN_ADDON))});
    const c = new Compiler({ quarn: JSON.stringify({ cwd: ${JSON.stringify(os.tmpdir())},
      jsc: { experimental: { plugins: [[${JSON.stringify(plugin('files.wasm'))}, { in: 'in.txt', out: 'out.txt' }]] } } }), extensions: {} });
    try { c.transformSync('a.js', 'x;'); console.log('ran'); } catch (e) { console.log(e.message); }`;
  const out = require('node:child_process').execFileSync(process.execPath, ['-e', script], { encoding: 'utf8' });
  // Set up and called: the plugin's own error, as it finds no "/cwd/in.txt".
  assert.match(out, /failed to run Wasm plugin transform[\s\S]*: cannot read the input file\n$/);
});

test('the host functions answer a plugin as the compilation holds it', () => {
  const c = compiler({ envName: 'production', jsc: { experimental: { plugins: [[plugin('probe.wasm'), {}]] } } });
  let report;
  try {
    c.transformSync('a.js', 'let foo = 1;\n');
  } catch (e) {
    report = e.message.match(/probe\[(.*)\]/s)?.[1];
  }
  assert.ok(report, 'the probe reports');
  // The rendered span holds ": " between its ends.
  const got = Object.fromEntries(report.trim().replace(/: /g, ':_').split(' ').map((kv) => kv.split('=')));
  const want = {
    comments: '1', ctx1: '1', file: 'a.js', env: 'production',
    // No experimental entries: no reply for a key, the empty map's 12 bytes.
    experimental: '0', raw: '12:fffffffc',
    // Marks continue the compilation's numbering; the root is its own parent.
    fresh_after_unresolved: '1', parent: '1', root_parent: '0',
    desc: '1,0,1', desc_root: '0,0,0', least: '1,1,1',
    apply_again: '1', outer: '1', remove: '0,0,1', remove_empty: '0,0,0', dummy_next: '1',
    // A comment added, read, taken; "#__PURE__" added twice is there once.
    has_before: '0', has: '1', get: '1', get_len: '28', take: '1', has_after: '0', take_missing: '0',
    pure_list_len: '40',
    source_ok: '0', source: 'let', line: '1', col: '4', len: '20', string: 'a.js:1:1:_1:4',
    merge: '1:1-4', merge_back: '0', doctest: '5',
  };
  assert.deepEqual(got, want);
});

test('plugins named only in a configuration file load the engine, from transform first too', () => {
  // A fresh process: the engine is not loaded yet.
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'quarn-rc-'));
  fs.writeFileSync(path.join(dir, '.quarnrc'), JSON.stringify({
    jsc: { experimental: { plugins: [[plugin('rename.wasm'), { from: 'foo', to: 'bar' }]] } },
  }));
  const script = `
    const { Compiler } = require(${JSON.stringify(path.resolve(process.env.QUARN_ADDON))});
    const c = new Compiler({ quarn: '{}', extensions: {} });
    const file = ${JSON.stringify(path.join(dir, 'a.js'))};
    (async () => {
      const out = [];
      // Several workers meet the plugin at once.
      for (const r of await Promise.allSettled([1, 2, 3].map(() => c.transform(file, 'let foo;'))))
        out.push(r.status === 'fulfilled' ? r.value.code : r.reason.message);
      out.push(c.transformSync(file, 'let foo;').code);
      out.push((await c.transform(file, 'let foo;')).code);
      console.log(JSON.stringify(out));
    })();`;
  const out = JSON.parse(require('node:child_process').execFileSync(process.execPath, ['-e', script], { cwd: dir, encoding: 'utf8' }));
  // The first call's worker has the JavaScript thread load the engine.
  assert.deepEqual(out, Array(5).fill('var bar;\n'));
});

test('the process ends as it asks after a plugin ran, in every order', () => {
  const { spawnSync } = require('node:child_process');
  const head = `
    const { Worker } = require('node:worker_threads');
    const { Compiler } = require(${JSON.stringify(path.resolve(process.env.QUARN_ADDON))});
    const options = JSON.stringify({ jsc: { experimental: { plugins: [[${JSON.stringify(plugin('echo.wasm'))}, {}]] } } });
    const c = new Compiler({ quarn: options, extensions: {} });
    const worker = (body) => new Worker(\`
      const { Compiler } = require(\${JSON.stringify(${JSON.stringify(path.resolve(process.env.QUARN_ADDON))})});
      const c = new Compiler({ quarn: \${JSON.stringify(options)}, extensions: {} });
      \${body}\`, { eval: true });
  `;
  // [what the script does, its exit status]
  const rows = [
    ['c.transformSync("a.js", "x;"); process.exit(0);', 0],
    ['c.transformSync("a.js", "x;"); c.release(); process.exit(0);', 0],
    ['c.transformSync("a.js", "x;"); process.exit(3);', 3],
    ['c.transform("a.js", "x;").then(() => process.exit(0));', 0],
    ['c.transformSync("a.js", "x;"); c.transform("a.js", "x;").then(() => process.exit(0));', 0],
    ['c.transform("a.js", "x;").then(() => { c.transformSync("a.js", "x;"); process.exit(0); });', 0],
    ['c.transformSync("a.js", "x;"); process.exitCode = 4;', 4],
    ['c.transformSync("a.js", "x;"); throw new Error("uncaught");', 1],
    ['c.transformSync("a.js", "x;"); Promise.reject(new Error("unhandled"));', 1],
    ['worker(\'c.transformSync("a.js", "x;"); process.exit(0);\').on("exit", () => process.exit(0));', 0],
    ['worker(\'c.transformSync("a.js", "x;");\').on("exit", () => { c.transformSync("a.js", "x;"); process.exit(0); });', 0],
    ['worker(\'c.transformSync("a.js", "x;"); require("node:worker_threads").parentPort.postMessage(1); ' +
      'for (;;) c.transformSync("a.js", "x;");\').on("message", () => process.exit(0));', 0],
    ['c.transformSync("a.js", "x;"); worker(\'c.transformSync("a.js", "x;"); require("node:worker_threads").parentPort.postMessage(1);\')' +
      '.on("message", () => process.exit(0));', 0],
  ];
  for (const [script, status] of rows) {
    const r = spawnSync(process.execPath, ['-e', head + script], { encoding: 'utf8' });
    assert.deepEqual([r.status, r.signal], [status, null], `${script}\n${r.stderr}`);
  }
});

test('a plugin name with a directory part resolves from its configuration\'s directory', () => {
  // [where the configuration is (a .quarnrc's directory, or null for the
  // options given to Compiler, read from the working directory), the name,
  // where the plugin file lies]
  const rows = [
    [null, './sub/p1.wasm', 'sub/p1.wasm'],
    [null, 'sub/../p2.wasm', 'p2.wasm'],
    ['rc/a', './p3.wasm', 'rc/a/p3.wasm'],
    ['rc/b/c', '../p4.wasm', 'rc/b/p4.wasm'],
    ['rc/d', './lib/p5.wasm', 'rc/d/lib/p5.wasm'],
  ];
  const root = fs.mkdtempSync(path.join(scratch, 'names-'));
  const cwd = process.cwd();
  try {
    process.chdir(root);
    rows.forEach(([rc, name, file], i) => {
      fs.mkdirSync(path.dirname(path.join(root, file)), { recursive: true });
      fs.copyFileSync(plugin('rename.wasm'), path.join(root, file));
      const plugins = [[name, { from: 'foo', to: `b${i}r` }]];
      let c;
      let input = 'a.js';
      if (rc) {
        fs.mkdirSync(path.join(root, rc), { recursive: true });
        fs.writeFileSync(path.join(root, rc, '.quarnrc'), JSON.stringify({ jsc: { experimental: { plugins } } }));
        c = compiler({});
        input = path.join(root, rc, 'a.js');
      } else {
        c = withPlugins(plugins);
      }
      assert.equal(c.transformSync(input, 'let foo;').code, `var b${i}r;\n`, name);
      c.release();
    });
  } finally {
    process.chdir(cwd);
  }
});

test('compiled modules are kept under cacheRoot for the next process, which reads them back', () => {
  const root = fs.mkdtempSync(path.join(scratch, 'cache-'));
  const run = (cacheRoot, runs) => {
    const script = `
      const { Compiler } = require(${JSON.stringify(path.resolve(process.env.QUARN_ADDON))});
      const c = new Compiler({ quarn: JSON.stringify({ jsc: { experimental: { cacheRoot: ${JSON.stringify(cacheRoot)},
        plugins: [[${JSON.stringify(plugin('rename.wasm'))}, { from: 'foo', to: 'bar' }]] } } }), extensions: {} });
      let out;
      for (let i = 0; i < ${runs}; i++) out = c.transformSync('a.js', 'let foo = ' + i + ';').code;
      console.log(out);`;
    return require('node:child_process').execFileSync(process.execPath, ['-e', script], { cwd: scratch, encoding: 'utf8' }).trim();
  };
  const dir = path.join(root, 'plugins', `v7_linux_${process.arch === 'x64' ? 'x86_64' : 'aarch64'}_0.112.2`);
  const entries = () => (fs.existsSync(dir) ? fs.readdirSync(dir) : []);
  // Written once the engine gives the module's form: its hot code is
  // optimised after a few hundred runs.
  assert.equal(run(root, 400), 'var bar = 399;');
  const [name] = entries();
  assert.match(name, /^[0-9a-f]{64}$/);
  const file = path.join(dir, name);
  const written = fs.readFileSync(file);
  // Read back, not written again.
  assert.equal(run(root, 1), 'var bar = 0;');
  assert.deepEqual(fs.readFileSync(file), written);
  // A damaged or foreign entry is removed and the module compiled again.
  for (const damage of [(b) => { b[b.length >> 1] ^= 1; return b; }, (b) => b.subarray(0, 20), () => Buffer.from('garbage')]) {
    fs.writeFileSync(file, damage(Buffer.from(written)));
    assert.equal(run(root, 1), 'var bar = 0;');
    assert.deepEqual(entries(), []);
  }
  // A root that is a file: no disk cache, no error.
  const plain = path.join(root, 'plain');
  fs.writeFileSync(plain, '');
  assert.equal(run(plain, 1), 'var bar = 0;');
});

test('a plugin path that names no module says which, quoting one line of it at most', () => {
  const file = (name, content) => {
    const f = path.join(scratch, name);
    fs.writeFileSync(f, content);
    return f;
  };
  const fifo = path.join(scratch, 'fifo');
  require('node:child_process').execFileSync('mkfifo', [fifo]);
  const missing = path.join(scratch, 'missing.wasm');
  const noFile = (p) => `Failed to resolve plugin path: \`${p}\` names no file`;
  // [path, what the message says]
  const rows = [
    [missing, noFile(missing)],
    [scratch, noFile(scratch)],
    [fifo, noFile(fifo)],
    ['/dev/zero', noFile('/dev/zero')],
    [file('notes.txt', 'hello\nsecond line\n' + 'x'.repeat(3000)),
      `Cannot compile plugin binary: \`${path.join(scratch, 'notes.txt')}\` is not a WebAssembly module: its first line is \`hello\``],
    [file('script.js', `const s = "${'y'.repeat(200)}";\nnext();\n`), 'is not a WebAssembly module: its first line is `const s = "yyy'],
    [file('elf', Buffer.from([0x7f, 0x45, 0x4c, 0x46, 2, 1, 1, 0, ...Array(2000).fill(0x41)])),
      `\`${path.join(scratch, 'elf')}\` is not a WebAssembly module (binary or text)`],
    [file('broken.wat', ';; a text module cut short\n(module (func\n' + '(nop)\n'.repeat(300)), 'Error when converting wat: module.wat:'],
  ];
  for (const [p, says] of rows) {
    let message;
    try {
      withPlugins([[p, {}]]).transformSync('a.js', code);
    } catch (e) {
      message = e.message;
    }
    assert.ok(message && message.includes(says), `${p}: ${message}`);
    assert.ok(!message.includes('\n') && message.length < 200, `${p}: ${message}`);
  }
});

test('a result cut short, set twice or with a byte flipped is no program', () => {
  const deserialize = 'failed to deserialize `quarn_ecma_ast::module::Program`';
  const sources = [code, 'function* g(a) { for (const x of a) yield x; } class K { #p = 1; m({ a, b = 2 }) { return this.#p + a + b; } }\n'];
  const outcome = (config, source, jsc = {}) => {
    try {
      return { code: withPlugins([[plugin('damage.wasm'), config]], jsc).transformSync('a.js', source).code };
    } catch (e) {
      return { message: e.message };
    }
  };
  for (const source of sources) {
    const plain = compiler({}).transformSync('a.js', source).code;
    // Every cut length, and the whole archive set again with part of its length.
    const configs = [{ twice: '2' }, { twice: '3' }];
    for (let cut = 1; cut <= 400; cut++) configs.push({ cut: String(cut) });
    for (const config of configs) {
      const { code: out, message } = outcome(config, source);
      assert.ok(message && message.endsWith(deserialize), `${JSON.stringify(config)}: ${message ?? JSON.stringify(out)}`);
    }
    assert.equal(outcome({}, source).code, plain, 'undamaged');
    // A flipped byte gives a program (a span or a value changed) or the
    // deserialization error, never an internal assertion of a later pass.
    for (let at = 1; at <= 700; at += 3) {
      for (const xor of ['1', '128']) {
        const { message } = outcome({ at: String(-at), xor }, source, { target: 'es5' });
        assert.ok(message === undefined || message.endsWith(deserialize) || /reported by the plugin|Maximum call stack/.test(message),
          `byte -${at} ^ ${xor}: ${message}`);
      }
    }
  }
});
