// Closures over `let`/`const` in loops, compiled with jsc.target es5, must log
// what the same program logs natively; the output must parse as ES5 where
// only block scoping needed lowering.
import assert from 'node:assert/strict';
import test from 'node:test';

import {
  compiler as compilerFor,
  require,
  runLogged as run,
} from '../../../quarn_ecma_transforms_testing/node/run.mjs';

const acorn = require('acorn');

const compiler = compilerFor({ jsc: { target: 'es5' }, isModule: false });

// Each program uses only `let`/`const` and plain ES5 otherwise (function
// expressions instead of arrows), so its output must be ES5.
const programs = {
  'for with a closure per iteration': `
    var fs = []; for (let i = 0; i < 3; i++) fs.push(function () { return i; });
    log(fs.map(function (f) { return f(); }).join());`,
  'for-in and while bodies': `
    var fs = [], o = { a: 1, b: 2 };
    for (const k in o) fs.push(function () { return k + o[k]; });
    var n = 0; while (n < 3) { let m = n * 10; fs.push(function () { return m; }); n++; }
    log(fs.map(function (f) { return f(); }).join());`,
  'do-while with a let per iteration': `
    var fs = [], j = 0; do { const v = j; fs.push(function () { return v; }); } while (++j < 3);
    log(fs.map(function (f) { return f(); }).join());`,
  'break, continue and return from the body': `
    function find(xs, w) {
      var fs = [];
      for (let i = 0; i < xs.length; i++) {
        fs.push(function () { return i; });
        if (xs[i] === 'skip') continue;
        if (xs[i] === 'stop') break;
        if (xs[i] === w) return 'found ' + i + ' after ' + fs.length;
      }
      return 'none ' + fs.map(function (f) { return f(); }).join();
    }
    log(find(['a', 'b', 'c'], 'b'), find(['a', 'skip', 'stop', 'b'], 'b'), find(['x'], 'q'));`,
  'labelled exits to outer loops': `
    var out = [];
    outer: for (let i = 0; i < 3; i++) {
      inner: for (let j = 0; j < 3; j++) {
        out.push(function () { return i + ':' + j; });
        if (j === 1) continue outer;
        if (i === 2) break outer;
      }
    }
    log(out.map(function (f) { return f(); }).join());`,
  'switch inside the body': `
    var out = [];
    for (let i = 0; i < 4; i++) {
      out.push(function () { return i; });
      switch (i) { case 1: break; case 2: continue; default: out.push(function () { return 'd' + i; }); }
    }
    log(out.map(function (f) { return f(); }).join());`,
  'head binding changed in the body is copied back': `
    var out = [];
    for (let i = 0; i < 10; i++) {
      out.push(function () { return i; });
      i += 2;
      if (i > 6) break;
    }
    log(out.map(function (f) { return f(); }).join());`,
  'this and arguments in an extracted body': `
    var o = { k: 'K', m: function () {
      var fs = []; for (let i = 0; i < 2; i++) fs.push(function () { return i; }), fs.push(this.k + arguments[0]);
      return fs.map(function (f) { return typeof f === 'function' ? f() : f; }).join();
    } };
    log(o.m('a'));`,
  'let without value restarts each iteration': `
    var out = [];
    for (var i = 0; i < 3; i++) { let x; if (i === 1) x = 'set'; out.push(String(x)); }
    log(out.join());`,
  'nested loops with closures at both levels': `
    var out = [];
    for (let i = 0; i < 2; i++) {
      out.push(function () { return 'i' + i; });
      for (let j = 0; j < 2; j++) out.push(function () { return i + '' + j; });
    }
    log(out.map(function (f) { return f(); }).join());`,
  'renamed block bindings do not capture outer names': `
    var a = 'global';
    function f(b) { { let b = 2; let a = 'inner'; log(a, b); } return a + b; }
    log(f(1));
    { const a = 'block'; log(a); } log(a);`,
  'shadowing in sibling blocks and closures': `
    var fs = [];
    { let x = 1; fs.push(function () { return x; }); }
    { let x = 2; fs.push(function () { return x; }); }
    log(fs[0](), fs[1]());`,
  'for-of over arrays, strings, sets and maps with closures': `
    var fs = [];
    for (const x of [1, 2]) fs.push(function () { return x; });
    for (const c of 'ab') fs.push(function () { return c; });
    for (const s of new Set(['s'])) fs.push(function () { return s; });
    for (const e of new Map([['k', 'v']])) fs.push(function () { return e.join('='); });
    log(fs.map(function (f) { return f(); }).join());`,
  'for-of closes the iterator on break, return and throw': `
    function counter(name) {
      var it = { i: 0, next: function () { return { done: this.i >= 5, value: this.i++ }; },
                 return: function () { log('closed', name); return {}; } };
      var o = {}; o[Symbol.iterator] = function () { return it; }; return o;
    }
    for (const v of counter('break')) { if (v === 1) break; }
    (function () { for (const v of counter('return')) { if (v === 2) return; } })();
    try { for (const v of counter('throw')) { throw new Error('x'); } } catch (e) { log('caught', e.message); }
    var seen = []; for (const v of counter('done')) seen.push(v); log(seen.join());
    outer: for (const a of [1, 2]) { for (const v of counter('continue ' + a)) { continue outer; } }`,
  'for-of with a bare target and an outer label': `
    var x, out = [];
    for (x of [3, 4]) out.push(x);
    lbl: for (const y of [1, 2, 3]) { if (y === 2) continue lbl; out.push(function () { return y; }); }
    log(out.map(function (f) { return typeof f === 'function' ? f() : f; }).join());`,
  'for-of under two labels, continued by the outer one': `
    var out = [];
    a: b: for (const z of new Set([5, 6, 7])) { if (z === 6) continue a; out.push(function () { return z; }); }
    c: d: for (const w of [8, 9]) { if (w === 8) continue c; out.push(function () { return w; }); }
    log(out.map(function (f) { return f(); }).join());`,
  'shorthand of a renamed binding': `
    var a = 0; { let a = 5; var o = { a }; log(JSON.stringify(o)); } log(a);`,
  // The body moves into a function; its own vars must not.
  'vars of an extracted body stay in the enclosing function': `
    var fs = [];
    function f() {
      for (let i = 0; i < 3; i++) {
        var plain = i, none;
        if (i) { { var nested = 'n' + i; } }
        var [a, { b }] = [i, { b: -i }];
        for (var k in { p: 1 }) fs.push(function () { return k + i; });
        fs.push(function () { return i + plain; });
      }
      return [plain, none, nested, a, b, k].join();
    }
    log(f(), typeof plain, fs.map(function (g) { return g(); }).join());
    var seen = 'before';
    for (let j = 0; j < 2; j++) { var seen = seen + j; fs.push(function () { return j; }); }
    log(seen);`,
  'vars of extracted bodies with labelled exits': `
    var out = [];
    outer: for (let i = 0; i < 3; i++) {
      var last = i;
      inner: for (let j = 0; j < 3; j++) {
        var pair = i + ':' + j;
        out.push(function () { return i + '' + j; });
        if (j === 1) continue outer;
        if (i === 2) break outer;
        if (j === 5) continue inner;
      }
    }
    log(last, pair, out.map(function (f) { return f(); }).join());
    function g() { while (true) { let x = 1; var w = function () { return x; }; break; } return w(); }
    log(g());`,
  // More blocks than a function's names, and a block using more names than
  // the function around it reaches: the renaming sees every shadowed name.
  'many blocks shadowing names the function uses': `
    var a = 'A', b = 'B', out = [];
    function f() {
      var c = 'C';
      ${Array.from({ length: 20 }, (_, i) =>
        `{ let a = ${i}; const c = 'c${i}'; out.push(function () { return a + c + b; }); }`).join('\n      ')}
      out.push(function () { return a + b + c; });
    }
    f();
    log(out.map(function (g) { return g(); }).join());`,
  'one block using many names of its function': `
    var out = [];
    function f() {
      ${Array.from({ length: 20 }, (_, i) => `var v${i} = ${i};`).join(' ')}
      var w = 'w';
      { let w = 'inner'; out.push(function () { return w + ${Array.from({ length: 20 }, (_, i) => `v${i}`).join(' + ')}; }); }
      { let v3 = 'x'; out.push(function () { return v3 + w; }); }
      out.push(function () { return w + v3; });
    }
    f();
    log(out.map(function (g) { return g(); }).join());`,
  'a closure made before the body declares its binding': `
    var fs = [];
    for (let i = 0; i < 2; i++) { fs.push(function () { return b; }); let b = i * 10; }
    for (const j of [2, 3]) { if (j) fs.push(function () { return c; }); const c = j * 10; }
    log(fs.map(function (f) { return f(); }).join());`,
  // An eval or `with` keeps the names it can reach: a block binding turned
  // `var` must not become the binding of the same name around it.
  'block bindings beside eval and with': `
    var x = 1; { let x = 2; eval('log(x)'); } log(x);
    function f() { let x = 1; for (let x = 5; x < 6; x++) {} eval(''); return x; }
    function g() { var y = 1; { let y = 2; log(eval('y')); } return y; }
    var c = 1; { class c {} with ({}) 0; } log(c, f(), g());
    for (var i = 0; i < 3; i++) { let x = i; eval(''); if (i === 1) continue; if (x > 1) break; log('i', x); }`,
  'a loop binding assigned in a with body': `
    var fs = [];
    for (let x = 0; x < 3; x++) { fs.push(function () { return x; }); with ({ x: 5 }) x = 0; }
    for (let y = 0; y < 3; y++) { fs.push(function () { return y; }); with ({}) y = y + 1; }
    log(fs.length, fs.map(function (f) { return f(); }).join());`,
};

test('closure-in-loop programs log what they log natively', () => {
  for (const [name, src] of Object.entries(programs)) {
    const out = compiler.transformSync('p.js', src).code;
    assert.equal(run(out), run(src), `${name}\n${out}`);
    assert.doesNotThrow(() => acorn.parse(out, { ecmaVersion: 5 }), `${name} is not ES5:\n${out}`);
  }
});

test('output is the same on every run', () => {
  const src = programs['head binding changed in the body is copied back'].replace(
    'let i = 0', 'let i = 0, k = 1').replace('i += 2;', 'i += 2; k++;');
  const first = compiler.transformSync('p.js', src).code;
  for (let n = 0; n < 5; n++) assert.equal(compiler.transformSync('p.js', src).code, first);
  assert.match(first, /i = i\d*, k = k\d*/);
  // Declaration order, whatever order the body changes them in.
  const three = compiler.transformSync('p.js',
    'for (let z = 0, m = 0, a = 0; z < 3; z++) { f(function () { return z + m + a; }); a++; m++; z++; }').code;
  assert.match(three, /z = z\d*, m = m\d*, a = a\d*/, three);
});

test('a lowered class becomes ES5', () => {
  const out = compiler.transformSync('c.js', 'class A { m() { return 1; } } log(new A().m());').code;
  assert.doesNotThrow(() => acorn.parse(out, { ecmaVersion: 5 }), out);
  assert.equal(run(out), '1');
});
