'use strict';
// The engine lives as long as some environment uses it: a worker that used
// it first and exits leaves it to the main thread, and the process still
// ends. Each case runs in a fresh process, whose exit is part of the check.
const test = require('node:test');
const assert = require('node:assert/strict');
const { spawnSync } = require('node:child_process');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');

const addon = path.resolve(process.env.QUARN_ADDON);
const echo = path.join(process.env.QUARN_TEST_PLUGINS, 'echo.wasm');
const rename = path.join(process.env.QUARN_TEST_PLUGINS, 'rename.wasm');

// Runs `body` as the main script of a new process (in `cwd`); what it
// prints, its status.
function run(body, cwd) {
  const script = `
    const { Worker } = require('node:worker_threads');
    const addon = ${JSON.stringify(addon)};
    const echo = ${JSON.stringify(echo)};
    const rename = ${JSON.stringify(rename)};
    const code = 'const foo = 1;\\nexport default foo;\\n';
    // A compilation through one plugin, on the calling thread.
    function compile(plugin, config) {
      const { Compiler } = require(addon);
      const c = new Compiler({ quarn: JSON.stringify({ jsc: { experimental: { plugins: [[plugin, config]] } } }), extensions: {} });
      return c.transformSync('a.js', code).code;
    }
    function inWorker(plugin, config) {
      return new Promise((resolve, reject) => {
        const w = new Worker(\`
          const { parentPort, workerData } = require('node:worker_threads');
          const { Compiler } = require(workerData.addon);
          const c = new Compiler({ quarn: JSON.stringify({ jsc: { experimental: { plugins: [[workerData.plugin, workerData.config]] } } }), extensions: {} });
          parentPort.postMessage(c.transformSync('a.js', workerData.code).code);
        \`, { eval: true, workerData: { addon, plugin, config, code } });
        let out;
        w.on('message', (m) => { out = m; });
        w.on('error', reject);
        w.on('exit', (status) => (status === 0 ? resolve(out) : reject(new Error('worker status ' + status))));
      });
    }
    // A file whose configuration file names a plugin: the engine is loaded
    // by the compilation, on the calling thread.
    function compileWithRc(dir) {
      const { Compiler } = require(addon);
      const c = new Compiler({ quarn: '{}', extensions: {} });
      return c.transformSync(require('node:path').join(dir, 'a.js'), code).code;
    }
    (async () => { ${body} })().catch((e) => { console.error(e.stack || e); process.exit(1); });
  `;
  return spawnSync(process.execPath, ['-e', script], { cwd, encoding: 'utf8', timeout: 60000 });
}

const rcDir = fs.mkdtempSync(path.join(os.tmpdir(), 'quarn-rc-'));
fs.writeFileSync(path.join(rcDir, '.quarnrc'), JSON.stringify({
  jsc: { experimental: { plugins: [[rename, { from: 'foo', to: 'cfg' }]] } },
}));

// [what happens, the script's body, what it must print, the process's directory]
const cases = [
  ['a worker runs a plugin and exits; the main thread, new to plugins, runs one', `
    console.log(await inWorker(rename, { from: 'foo', to: 'bar' }));
    console.log(compile(rename, { from: 'foo', to: 'baz' }));`,
  /bar = 1;[\s\S]*baz = 1;/],
  ['the main thread runs a plugin, a worker runs one and exits, the main thread runs another', `
    console.log(compile(echo, {}));
    console.log(await inWorker(rename, { from: 'foo', to: 'bar' }));
    console.log(compile(rename, { from: 'foo', to: 'baz' }));`,
  /foo = 1;[\s\S]*bar = 1;[\s\S]*baz = 1;/],
  ['two workers one after the other, each the only user while it lives', `
    console.log(await inWorker(rename, { from: 'foo', to: 'one' }));
    console.log(await inWorker(rename, { from: 'foo', to: 'two' }));`,
  /one = 1;[\s\S]*two = 1;/],
  ['a worker that loaded the add-on first exits; a configuration file on the main thread names a plugin', `
    console.log(await inWorker(rename, { from: 'foo', to: 'bar' }));
    console.log(compileWithRc(${JSON.stringify(rcDir)}));`,
  /bar = 1;[\s\S]*cfg = 1;/, rcDir],
];

for (const [what, body, printed, cwd] of cases) {
  test(what, () => {
    const r = run(body, cwd);
    assert.equal(r.error, undefined, `${what}: ${r.error}`);
    assert.equal(r.signal, null, `${what}: ended by ${r.signal}\n${r.stderr}`);
    assert.equal(r.status, 0, `${what}:\n${r.stderr}`);
    assert.match(r.stdout, printed);
  });
}
