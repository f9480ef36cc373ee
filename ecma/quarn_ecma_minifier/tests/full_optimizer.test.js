'use strict';
// The full optimizer through minifySync: each rewrite with only its option on
// (every other compress option off), printed exactly and run in Node.js beside
// the input; what must stay; deep input; a second run over its own output.
// Covers: src/compress/full_optimizer_point.cpp, src/full/drop_unused.cpp, src/full/exprs.cpp,
//   src/full/optimizer.cpp, src/full/stmts.cpp, src/full/switches.cpp
const test = require('node:test');
const assert = require('node:assert/strict');
const path = require('node:path');

const quarn = require(path.resolve(process.env.QUARN_ADDON || 'build/release/quarn.node'));

const only = (o, extra = {}) => JSON.stringify({ compress: { defaults: false, ...o }, mangle: false, ...extra });
const min = (o, code, extra) => quarn.minifySync(only(o, extra), 'a.js', code).code;

const { run } = require('../../quarn_ecma_transforms_testing/node/minify_rows.js');

// An object whose conversions are logged, so a reordered or dropped
// `valueOf` shows.
const loud = 'function loud(n, v) { return { valueOf() { log("valueOf " + n); return v; }, toString() { log("toString " + n); return String(v); } }; }';

test('each rewrite with only its option on, and the output runs as the input', () => {
  const rows = [
    // [options on, input, expected output]
    // Compound assignments: from the left always; from the right only over a
    // literal (a name's valueOf would run in the other order).
    [{}, `${loud} var x = 1, y = loud("y", 3), o = {b: 1}; x = x + 1; x = 2 * x; x = x - 1; x = y * x; x = 2 + x; x = x ** 2; x = x && y; o.b = o.b + 1; log(x, o.b);`,
      'LOUDvar x=1,y=loud("y",3),o={b:1};x+=1;x*=2;x-=1;x=y*x;x=2+x;x=x**2;x=x&&y;o.b=o.b+1;log(x,o.b);'],
    [{}, 'function* g() { yield undefined; yield void 0; yield* [undefined]; } function* h(undefined) { yield undefined; } log([...g()].length, [...h(4)]);',
      'function*g(){yield;yield;yield*[void 0]}function*h(undefined){yield undefined}log([...g()].length,[...h(4)]);'],
    [{}, 'var {a = void 0, b = undefined, c = 1} = {}; ({a = undefined} = {a: 2}); log(a, b, c);',
      'var{a,b,c=1}={};({a}={a:2});log(a,b,c);'],
    // Equality made loose where both sides have one type.
    [{ comparisons: true }, 'var n = NaN, o = {get p() { return this.k++ ? "1" : 1; }, k: 0}; log(n === n, n !== n, "x" === typeof n, o.p === o.p, typeof n === typeof o);',
      'var n=NaN,o={get p(){return this.k++?"1":1},k:0};log(n==n,n!=n,"x"==typeof n,o.p===o.p,typeof n==typeof o);'],
    // Chains turned to the left, where the value and the conversions keep their order.
    [{}, `${loud} var a = 0, b = "", c = 3, p = loud("p", 1), q = loud("q", 2); log(a || (b || c), a && (b && c), a ?? (b ?? c), 1 + ("s" + c), p + ("s" + q), "s" + (c + "t"), 1 + (2 + 3));`,
      null],
    [{ evaluate: true }, 'var a = 0, c = 2; log((a || false) || c, (c && true) && a, (a || f()) || c); function f() { log("f"); return 0; }',
      'var a=0,c=2;log(a||c,c&&a,a||f()||c);function f(){log("f");return 0}'],
    // Statements.
    [{ conditionals: true }, 'var a = 1, b = 0; if (a) log(1); if (b); if (!a); else log(2); if (b) log(3); else log(4); if (a) { log(5); }',
      'var a=1,b=0;a&&log(1);a&&log(2);b?log(3):log(4);a&&log(5);'],
    [{ booleans: true }, 'var a = 1; if (a) log(1); if (a) log(2); else log(3);', 'var a=1;a&&log(1);a?log(2):log(3);'],
    [{ conditionals: true }, 'function f(a, b) { if (a) return 1; if (b) return 1; return 2; } log(f(0, 1), f(0, 0));',
      'function f(a,b){if(a||b)return 1;return 2}log(f(0,1),f(0,0));'],
    [{}, 'function f(a) { if (a) return 1; else log(2); if (a > 1) throw 0; else { let x = 3; log(x); } } log(f(0), f(1));',
      'function f(a){if(a)return 1;log(2);if(a>1)throw 0;{let x=3;log(x)}}log(f(0),f(1));'],
    [{ sequences: 3 }, 'function f(a) { log(1); log(2); if (a) log(3); log(4); var v; log(5); return a; } var i, x; x = 1; for (i = 0; i < 2; i++) log(i); log(f(0), x);',
      'function f(a){if(log(1),log(2),a)log(3);var v;return log(4),log(5),a}var i,x;for(x=1,i=0;i<2;i++)log(i);log(f(0),x);'],
    [{ sequences: 3 }, 'var a; a = (log(1), 2); b = (log(3), 4); log(a, b);', 'var a;log(1),a=2,b=(log(3),4),log(a,b);'],
    [{ sequences: 3 }, '"use strict"; log(1); log(2);', '"use strict";log(1),log(2);'],
    [{ loops: true }, 'var i; for (i = 0; false; i++) { var a = 1; } while (false) { var b = 2; log(b); } for (;;) break; for (; true;) { log(i); break; } log(i, a, b);',
      'var i;i=0;false;var a;false;var b;for(;;){log(i);break}log(i,a,b);'],
    [{ unused: true }, `${loud.replace('loud', 'l')} var a = 1, b = 2, o = l("o", 5); 1 + 2; a === b; a + b; "use strict"; +o; o < 1; "x" in {}; log(a);`,
      null],
    [{ directives: true }, 'function f() { "use strict"; function g() { "use strict"; return this; } return g(); } log(typeof f());',
      'function f(){"use strict";function g(){return this}return g()}log(typeof f());'],
    [{ conditionals: true }, 'var a = 1; { { log(1); log(2); } } { var v = 3; } { let w = 4; log(w); } {} log(v);',
      'var a=1;log(1);log(2);var v=3;{let w=4;log(w)}log(v);'],
    // Switches.
    ...[
      ['switch (x) { }', ''],
      ['switch (x) { case 1: log(1); break; }', 'if(1===x)log(1)'],
      ['switch (x) { default: log(0); break; case 1: log(1); }', 'if(1===x)log(1);else log(0)'],
      ['switch (x) { case 1: log(1); default: log(0); }', 'if(1===x)log(1);log(0)'],
      ['switch (x) { default: log(0); case 1: log(1); }', 'if(1!==x)log(0);log(1)'],
      ['switch (x) { case 1: log(1); break; case 2: log(2); break; case 3: case 4: }', 'switch(x){case 1:log(1);break;case 2:log(2)}'],
      ['switch (x) { default: log(0); break; case 3: }', 'if(3!==x)log(0)'],
      ['switch (x) { case 1: log(1); break; case g(): }', 'switch(x){case 1:log(1);case g():}'],
      ['switch (x) { case 1: if (x) break; log(1); }', 'switch(x){case 1:if(x)break;log(1)}'],
      ['switch (x) { case 1: { log(1); break; } log(2); }', 'if(1===x)log(1)'],
      ['switch (x) { case 1: log(1); break; default: for (;;) break; log(0); }', 'if(1===x)log(1);else{for(;;)break;log(0)}'],
      ['switch (x) { case 1: let y = 1; log(y); break; default: log(0); }', 'switch(x){case 1:let y=1;log(y);break;default:log(0)}'],
      ['switch (x) { case 1: log(1); break; case 2: log(1); break; case 3: log(3); return; case g(): case 9: log(3); return; case 0: log(0); default: log(0); }',
        'switch(x){case 1:case 2:log(1);break;case 3:case g():case 9:log(3);return;case 0:log(0);default:log(0)}'],
    ].map(([sw, out]) => [{ switches: true, dead_code: true },
      `function g() { log("g"); return 9; } function s(x) { ${sw} } [0, 1, 2, 3, 9].forEach(s);`,
      `function g(){log("g");return 9}function s(x){${out}}[0,1,2,3,9].forEach(s);`]),
    // Values nobody reads keep only their effects.
    [{ side_effects: true }, 'var a = 1, o = {m() { return this === o; }}; function f() { log("f"); return 1; } a ? f() : 0; a ? 0 : f(); [f(), 1, f()]; [...[f()], 1]; !function () { log("i"); }(); (function () {})(); (() => {})(); f() === f(); a && 1; log((0, o.m)(), (1, 2, o.m)(), (f(), 3));',
      'var a=1,o={m(){return this===o}};function f(){log("f");return 1}a&&f();a||f();f(),f();f();!function(){log("i")}();f(),f();log((0,o.m)(),(0,o.m)(),(f(),3));'],
    [{ side_effects: true, unused: true }, 'function f() { log("f"); } void f(); (f(), void 0); log(typeof (0, q));', 'function f(){log("f")}f();f();log(typeof(0,q));'],
    [{ side_effects: true }, 'var x = (0, function () {}), y = (0, () => 1), o = {m() { return this; }}; log(x.name, y.name, (0, o.m)() === o);',
      'var x=(0,function(){}),y=(0,()=>1),o={m(){return this}};log(x.name,y.name,(0,o.m)()===o);'],
    [{ side_effects: true }, 'function f() { log("f"); return 2; } var x; let a = void 0, b = undefined, c = 1; log(void (f(), 1), (f(), x = f(), x), (f(), f(), void 0), a, b, c);',
      'function f(){log("f");return 2}var x;let a,b,c=1;log(void f(),(f(),x=f()),(f(),void f()),a,b,c);'],
    // If statements, for initialisers, labels.
    [{}, 'var a = 0, b = 1; if (!a) log(1); else log(2); if (!a) { if (b) log(3); } else log(4); if (a) log(5); else ;',
      'var a=0,b=1;if(a)log(2);else log(1);if(a)log(4);else if(b)log(3);if(a)log(5);'],
    [{ conditionals: true }, 'var a = 1, b = 1; if (a) if (b) log(1);', 'var a=1,b=1;a&&b&&log(1);'],
    [{}, 'function f(a) { if (a) log(1); else return; log(2); } function g(n) { for (var i = 0; i < n; i++) { if (i % 2) log(i); else continue; log(-i); } } f(0); f(1); g(4);',
      'function f(a){if(!a)return;log(1);log(2)}function g(n){for(var i=0;i<n;i++)if(!!(i%2)){log(i);log(-i)}}f(0);f(1);g(4);'],
    // The test turns the short way: a negated comparison flips, a negated
    // && of negations is an ||.
    [{}, 'function f(a) { if (a !== 1) log(1); else return; log(2); } function g(a, b) { if (!a && !b) log(3); else log(4); } f(0); f(1); g(0, 0); g(1, 0);',
      'function f(a){if(1===a)return;log(1);log(2)}function g(a,b){if(a||b)log(4);else log(3)}f(0);f(1);g(0,0);g(1,0);'],
    [{ side_effects: true }, 'var i; for (1, i = 0; i < 2; i++) log(i); for (0; i < 3; i++) log(i);', 'var i;for(i=0;i<2;i++)log(i);for(;i<3;i++)log(i);'],
    [{ dead_code: true }, 'a: for (var i = 0; i < 2; i++) { b: for (;;) { log(i); continue a; } } c: log(2);',
      'a:for(var i=0;i<2;i++)for(;;){log(i);continue a}log(2);'],
    // Literals and known values.
    [{ booleans: true }, 'var x = 1; log(true, false, x === true);', 'var x=1;log(!0,!1,!0===x);'],
    [{ typeofs: true }, 'var n = 0; log(typeof [], typeof {a: 1}, typeof [n++], typeof function () {}, typeof (() => 1), typeof class {}, n);',
      'var n=0;log("object","object",typeof[n++],"function","function",typeof class{},n);'],
    [{}, 'var a = 1; log("a" == "a", "a" != "b", 1 != 1, null == null, 1 == a, !!(a < 2), !!a, !!!a);',
      'var a=1;log(true,true,false,true,1==a,a<2,!!a,!a);'],
    [{ conditionals: true }, 'var x = 0, o = {b: 1}; log(x ? x : 2, o.b ? o.b : 3);', 'var x=0,o={b:1};log(x||2,o.b?o.b:3);'],
    [{}, 'var o = {}; log(undefined, Infinity, -Infinity, typeof undefined, typeof -Infinity, 5 % -Infinity); function f(undefined) { return undefined; } log(f(3));',
      'var o={};log(void 0,1/0,-Infinity,"undefined",typeof-Infinity,5);function f(undefined){return undefined}log(f(3));'],
    [{ keep_infinity: true }, 'log(Infinity);', 'log(Infinity);'],
    [{ evaluate: true }, 'log(2 / 0, 2 / -0, 1 / 0, 0 / 0, 2 ** 10, 2 ** 0.5, 3 ** 40, NaN ** 0, NaN ** 1);',
      'log(Infinity,-Infinity,1/0,0/0,1024,2**.5,3**40,1,NaN);'],
    [{ arguments: true }, 'var o = {class: 1, "1a": 2, _a: 3, "": 4}; log(o["class"], o["1a"], o["_a"], o[""]);',
      'var o={class:1,"1a":2,_a:3,"":4};log(o.class,o["1a"],o["_a"],o[""]);'],
  ];
  for (const [o, input, expected] of rows) {
    const out = min(o, input);
    const label = `${JSON.stringify(o)} ${input}`;
    if (expected !== null) assert.equal(out, expected.replace('LOUD', min(o, loud)), label);
    assert.deepEqual(run(out), run(input), `${label}\n=> ${out}`);
  }
});

test('what stays: conversions that may run code, globals, with and use-asm bodies', () => {
  const all = {
    comparisons: true, conditionals: true, sequences: 3, unused: true, evaluate: true, loops: true, booleans: true,
  };
  const stays = [
    // A getter of the global object may give another value on each read.
    'log(g===g);',
    // Inside with, a name may be a property that changes.
    'with(o)a=(log(1),2);',
    'function f(){"use asm";if(a)b();c()}',
    // typeof (0, q) throws for an undeclared q; an arrow or function alone
    // after a sequence would take its binding's name; a lone function
    // declaration as the body of an if is a syntax error in a module.
    'log(typeof(0,q));',
    'var y=(0,()=>1),z=(0,function(){});log(y.name,z.name);',
  ];
  for (const code of stays) assert.equal(min({ ...all, side_effects: true }, code), code, code);
  // (Without `unused`, which drops q first.)
  assert.equal(min({ ...all, unused: false }, 'if(x){function q(){}}log(1);', { module: true }), 'if(x){function q(){}}log(1);');
  // Each ran otherwise once rewritten: a block-scoped function let out, a
  // string moved to the front of a body as its directive, a read before
  // `let` runs or `this` before `super()` dropped.
  const same = [
    '"use strict"; { function f() {} } log(typeof f);',
    'function f() { g = 1; log(2); "use strict"; return typeof this; } log(f());',
    'function p() { typeof x; } try { p(); } catch (e) { log(e.name); } let x;',
    'class C extends null { constructor() { (() => { this; })(); } } try { new C(); } catch (e) { log(e.name); }',
    'L: { for (;;) { log(1); break L; } } log(2);',
    // A function expression's own name ignores assignments; destructuring
    // undefined throws.
    'var f = function g() { return (g = [], g); }; log(typeof f()); try { let {} = void 0; } catch (e) { log(e.name); }',
    // BigInts throw when mixed or under unary plus.
    'try { 1n + 1; } catch (e) { log(e.name); } try { +1n; } catch (e) { log(e.name); } try { 1n / 0n; } catch (e) { log(e.name); }',
  ];
  for (const code of same) {
    const out = min(all, code);
    assert.deepEqual(run(out), run(code), `${code}\n=> ${out}`);
  }
  // Dropped statements keep the conversions they make.
  const code = `${loud} var p = loud("p", 1), q = loud("q", 2); p + q; p < q; -p; "k" in {k: p}; log(1);`;
  assert.deepEqual(run(min(all, code)), run(code));
});

test('a second run over its own output changes nothing', () => {
  const code = 'function f(a, b) { if (a) { log(1); } else { log(2); } for (var i = 0; i < b; i++) { log(i); } if (a) return 1; return 2; } var x; x = f(1, 2); x = x + 1; log(x);';
  const all = { comparisons: true, conditionals: true, sequences: 3, unused: true, evaluate: true, loops: true, booleans: true };
  const once = min(all, code);
  assert.equal(min(all, once), once);
  assert.deepEqual(run(once), run(code));
});

test('deep input: long chains and long lists, on a worker thread', async () => {
  const { Worker } = require('node:worker_threads');
  // Deep enough for a 1 MiB worker stack; longer + chains cost the pure
  // optimizer quadratic time.
  const n = 6000;
  const plus = `log(${Array.from({ length: n }, (_, i) => `a${i % 7}`).join(' + ')});`;
  const comma = `log((${Array.from({ length: n }, (_, i) => `a${i % 7}`).join(', ')}));`;
  const stmts = Array.from({ length: 100000 }, (_, i) => `a${i % 7}++;`).join('');
  const decls = 'var a0=1,a1=2,a2=3,a3=4,a4=5,a5=6,a6=7;';
  const worker = new Worker(`
    const { parentPort, workerData } = require('node:worker_threads');
    const quarn = require(workerData.addon);
    parentPort.postMessage(workerData.codes.map((c) => quarn.minifySync(workerData.options, 'a.js', c).code));`,
  { eval: true, resourceLimits: { stackSizeMb: 1 }, workerData: { addon: path.resolve(process.env.QUARN_ADDON || 'build/release/quarn.node'), options: JSON.stringify({ compress: {}, mangle: true }), codes: [decls + plus, decls + comma, decls + stmts + 'log(a0);'] } });
  const outs = await new Promise((resolve, reject) => { worker.on('message', resolve); worker.on('error', reject); });
  assert.deepEqual(run(outs[0]), run(decls + plus));
  assert.deepEqual(run(outs[1]), run(decls + comma));
  assert.deepEqual(run(outs[2]), run(decls + stmts + 'log(a0);'));
});

test('deep input: steps that ask about what is below them give a result', () => {
  // Each row took seconds when every level walked all the levels below it;
  // their time is measured by bench/minify/deep.mjs, which holds the shapes.
  const n = 8000;
  const seq = (k, f) => Array.from({ length: k }, (_, i) => f(i)).join('');
  const chain = seq(n, (i) => `a===${i}?${i}:`);
  // Inputs too deep for the engine's own parser: what the output logs, if
  // it can run it, is given.
  const rows = [
    ['{"compress":{"toplevel":true}}', `var a=g();var r=${chain}-1;log(a);`, ['3']],
    ['{}', `x=${'({m(){return '.repeat(n)}super.x${'}})'.repeat(n)};log(typeof x);`, null],
    ['{}', `x=${'({__proto__:p,m(){return '.repeat(n)}super.x${'}})'.repeat(n)};log(typeof x);`, null],
    ['{}', `${seq(3 * n, (i) => `const f${i}=async()=>{await g${i}();`)}${seq(3 * n, (i) => `};f${3 * n - 1 - i}();`)}`, null],
    ['{}', `${seq(2 * n, (i) => `L${i}:for(;;){`)}if(g())continue L0;${'break}'.repeat(2 * n)}`, null],
    ['{}', `var a=0;${'do{log(a);'.repeat(2 * n)}a++${'}while(a<1)'.repeat(2 * n)}`, null],
    ['{}', `${'do{let x=1;f(()=>x);'.repeat(n / 2)}${'}while(0)'.repeat(n / 2)}`, null],
    ['{}', `x=${'function(a='.repeat(n)}0${'){return a}'.repeat(n)};`, null],
    ['{}', `${'{let a=1;'.repeat(n)}${'x(a);}'.repeat(n)}`, null],
    // Single-use functions inlined into one another, unwrapped level by level.
    ...['log(g0())', 'log(String.fromCharCode(g0()))'].map((call) => ['{}',
      `(function(){${seq(n / 8, (i) => `var a${i}=${i};function g${i}(){return a${i}+g${i + 1}()}`)}function g${n / 8}(){return 0}${call}})();`,
      [call.includes('String') ? JSON.stringify(String.fromCharCode(499500)) : '499500']]),
  ];
  for (const [options, code, logs] of rows) {
    const out = quarn.minifySync(options, 'a.js', code).code;
    assert.ok(out.length > 0, code.slice(0, 40));
    if (logs) assert.deepEqual(run(`var g=()=>3;${out}`), logs, out.slice(0, 200));
  }
});

test('async calls on the workers print what the sync call prints', async () => {
  const sources = Array.from({ length: 32 }, (_, i) =>
    `function f${i}(a) { if (a) { log(${i}); } else { log(a); } a = a + ${i}; return a; } log(f${i}(${i % 2}));`);
  const o = JSON.stringify({ compress: {}, mangle: true });
  const sync = sources.map((s) => quarn.minifySync(o, 'a.js', s).code);
  const async = await Promise.all(sources.map((s) => quarn.minify(o, 'a.js', s)));
  assert.deepEqual(async.map((r) => r.code), sync);
});
