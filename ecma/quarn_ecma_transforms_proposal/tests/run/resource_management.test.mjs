// `using` and `await using` compiled through the add-on and by TypeScript
// (which lowers them for ES2022), both run in fresh contexts with the same
// polyfill: every program must print the same log. Then the export-default-from
// form and import attributes through the add-on's options.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import test from 'node:test';
import { fileURLToPath } from 'node:url';
import vm from 'node:vm';

import { compiler, optional } from '../../../quarn_ecma_transforms_testing/node/run.mjs';

const here = path.dirname(fileURLToPath(import.meta.url));
const polyfill = fs.readFileSync(path.join(here, 'polyfill.js'), 'utf8');

const ts = optional('typescript');

function quarn(code, { isModule = false, target = 'es2022', parser = {}, extra = {} } = {}) {
  const c = compiler({
    jsc: { target, parser: { syntax: 'ecmascript', explicitResourceManagement: true, ...parser } },
    isModule,
    ...extra,
  });
  return c.transformSync(isModule ? 'input.mjs' : 'input.js', code).code;
}

function typescript(code) {
  return ts.transpileModule(code, {
    compilerOptions: { target: ts.ScriptTarget.ES2022, module: ts.ModuleKind.ESNext },
  }).outputText;
}

// What the test programs share: resources that log their disposal.
const prelude = `
  function res(name, how = {}) {
    log('make ' + name);
    const r = { name };
    r[how.async ? Symbol.asyncDispose : Symbol.dispose] = function () {
      log('dispose ' + name + (this === r ? '' : ' (wrong this)'));
      if (how.throws) throw new Error('from ' + name);
      if (how.async) return Promise.resolve().then(() => log('settled ' + name));
    };
    return r;
  }
  function show(e) {
    if (e && e.name === 'SuppressedError') return 'Suppressed(' + show(e.error) + ', ' + show(e.suppressed) + ')';
    return e instanceof Error ? e.constructor.name + ':' + e.message : String(e);
  }
`;

function context(lines) {
  const ctx = vm.createContext({ log: (...a) => lines.push(a.map(String).join(' ')) });
  vm.runInContext(polyfill, ctx);
  vm.runInContext(prelude, ctx);
  return ctx;
}

// Runs a script whose completion value may be a promise.
async function runScript(code) {
  const lines = [];
  const ctx = context(lines);
  try {
    await vm.runInContext(code, ctx, { timeout: 5000 });
  } catch (e) {
    lines.push(`threw ${vm.runInContext('show', ctx)(e)}`);
  }
  return lines.join('\n');
}

// Runs a module, then prints its exports.
async function runModule(code) {
  const lines = [];
  const ctx = context(lines);
  try {
    const m = new vm.SourceTextModule(code, { context: ctx });
    await m.link(() => {
      throw new Error('no imports');
    });
    await m.evaluate();
    const ns = m.namespace;
    for (const k of Object.keys(ns).sort()) lines.push(`export ${k}: ${typeof ns[k] === 'function' ? `fn ${ns[k].name}` : ns[k]}`);
  } catch (e) {
    lines.push(`threw ${vm.runInContext('show', ctx)(e)}`);
  }
  return lines.join('\n');
}

const scripts = {
  'disposal order in one list and nested blocks': `{
    using a = res('a'), b = res('b');
    log('body 1');
    { using c = res('c'); log('inner'); }
    using d = res('d');
    log('body 2');
  }`,
  'an error in the body and in disposers: SuppressedError': `{
    try {
      using a = res('a', { throws: true });
      using b = res('b');
      using c = res('c', { throws: true });
      throw new Error('body');
    } catch (e) { log('caught', show(e)); }
    try {
      using a = res('a', { throws: true });
      log('no body error');
    } catch (e) { log('caught', show(e)); }
  }`,
  'early return, break and continue': `
    function f(n) {
      using a = res('f' + n);
      if (n > 1) return 'big ' + n;
      { using b = res('g' + n); if (n) return 'one'; }
      return 'zero';
    }
    log(f(0)); log(f(1)); log(f(2));
    outer: for (let i = 0; i < 3; i++) {
      using r = res('loop ' + i);
      switch (i) { case 0: continue; case 1: { using s = res('case'); break; } default: break outer; }
      log('after switch ' + i);
    }
    log('done')`,
  'null, undefined and bad values': `{
    { using a = null, b = undefined; log('nullish ok'); }
    try { using c = 1; } catch (e) { log(e.constructor.name); }
    try { using d = {}; } catch (e) { log(e.constructor.name); }
    try { using e = { [Symbol.dispose]: 1 }; } catch (e) { log(e.constructor.name); }
  }`,
  'the value is the resource': `{
    using r = res('r');
    log(r.name);
    const seen = [];
    { using x = res('x'); seen.push(x); }
    log(seen.length, seen[0].name);
  }`,
  'for (using x of ...) disposes each iteration': `{
    for (using x of [res('i0'), res('i1'), null]) log('body', x && x.name);
    try {
      for (using y of [res('j0'), res('j1', { throws: true }), res('j2')]) {
        log('body', y.name);
        if (y.name === 'j1') throw new Error('stop');
      }
    } catch (e) { log('caught', show(e)); }
    for (using z of [res('k0'), res('k1')]) { log('body', z.name); break; }
    function* g() { try { yield res('g0'); yield res('g1'); } finally { log('gen closed'); } }
    for (using w of g()) { log('gen body', w.name); break; }
  }`,
  'closures keep the disposed resource': `{
    const fs = [];
    for (let i = 0; i < 2; i++) { using r = res('c' + i); fs.push(() => r.name); }
    log(fs.map((f) => f()).join());
  }`,
  'await using with async and sync disposers': `(async () => {
    {
      await using a = res('a', { async: true }), b = res('b');
      using c = res('c');
      await using d = null;
      log('body');
    }
    log('after block');
    try {
      await using e = res('e', { async: true, throws: true });
      using f = res('f', { throws: true });
      throw new Error('body');
    } catch (e) { log('caught', show(e)); }
    async function early(n) {
      await using r = res('early ' + n, { async: true });
      if (n) return 'returned ' + n;
      log('fell through');
    }
    log(await early(1)); log(await early(0));
    for (await using x of [res('x0', { async: true }), res('x1')]) log('for body', x.name);
    async function* src(async) { yield res('s0'); yield res('s1', { async }); }
    for await (using y of src(false)) log('for await body', y.name);
    for await (await using z of src(true)) log('for await using body', z.name);
    try {
      for await (using w of src(true)) log('for await body', w.name);
    } catch (e) { log('caught', e.constructor.name); }
    log('end');
  })()`,
  'await using rejects like a throw': `(async () => {
    try {
      await using a = { async [Symbol.asyncDispose]() { log('rejecting'); throw new Error('async'); } };
      log('body');
    } catch (e) { log('caught', show(e)); }
  })()`,
};

const modules = {
  'top-level using with exports': `
    import.meta;
    export const k = 1, { p, q: [r] } = { p: 2, q: [3] };
    export function f() { return 'f'; }
    export class C {}
    using a = res('a');
    export let v = a.name, live = 'before';
    export var w = 1, unset;
    using m = { [Symbol.dispose]() { live = 'disposed'; w = 2; } };
    export default function named() {}
    log('body', f(), typeof C, k + p + r);
  `,
  'top-level await using and default expression': `
    await using a = res('a', { async: true });
    export default 40 + 2;
    export { g as alias, K as Kay, counter };
    function g() {}
    class K {}
    let counter = 3;
    log('body');
  `,
};

test('differential: using and await using against TypeScript', { skip: !ts && 'typescript is not installed' }, async () => {
  for (const [name, code] of Object.entries(scripts)) {
    const ours = await runScript(quarn(code));
    const theirs = await runScript(typescript(code));
    assert.equal(ours, theirs, name);
    assert.ok(!/threw/.test(ours), `${name}: ${ours}`);
  }
});

test('differential: module top level against TypeScript', { skip: !ts && 'typescript is not installed' }, async () => {
  for (const [name, code] of Object.entries(modules)) {
    const ours = await runModule(quarn(code, { isModule: true }));
    const theirs = await runModule(typescript(code));
    assert.equal(ours, theirs, name);
    assert.ok(!/threw/.test(ours), `${name}: ${ours}`);
  }
});

test('TypeScript input lowers using without a parser flag', () => {
  const c = compiler({ jsc: { target: 'es2022', parser: { syntax: 'typescript' } }, isModule: true });
  const out = c.transformSync('a.ts', 'export {}; { using x: D = make(); }').code;
  assert.ok(!/\busing\b\s+x/.test(out), out);
  assert.match(out, /_using_ctx\(\)/);
});

test('export-default-from and import attributes through the options', () => {
  const src = 'import j from "./a.json" with { type: "json" };\nexport v, { w } from "mod";\nexport * from "m2" with { type: "x" };\n';
  const parser = { exportDefaultFrom: true, importAttributes: true };
  const stripped = quarn(src, { isModule: true, parser });
  assert.equal(stripped, 'import j from "./a.json";\nexport { default as v, w } from "mod";\nexport * from "m2";\n');
  const kept = quarn(src, { isModule: true, parser, extra: { jsc: { target: 'es2022', parser: { syntax: 'ecmascript', ...parser }, experimental: { keepImportAttributes: true } } } });
  assert.match(kept, /with \{\s*type: "json"\s*\}/);
  assert.match(kept, /export \{ default as v, w \} from "mod"/);
  // Without the parser flag the form does not parse.
  assert.throws(() => quarn('export v from "mod";', { isModule: true }));
});
