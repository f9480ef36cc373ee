'use strict';
// The full optimizer's indexed-arguments, string-context, logical, branch and
// returning-if rewrites through minifySync: each with only its options on,
// printed exactly, and run in Node.js (sloppy and strict) beside the input.
const test = require('node:test');
const assert = require('node:assert/strict');
const path = require('node:path');
const vm = require('node:vm');

const quarn = require(path.resolve(process.env.QUARN_ADDON || 'build/release/quarn.node'));

const only = (o) => JSON.stringify({ compress: { defaults: false, ...o }, mangle: false });
const min = (o, code) => quarn.minifySync(only(o), 'a.js', code).code;

function show(v) {
  if (typeof v === 'number') return Object.is(v, -0) ? '-0' : String(v);
  if (typeof v === 'string') return JSON.stringify(v);
  if (Array.isArray(v)) return `[${v.map(show).join(',')}]`;
  return `${typeof v}:${String(v)}`;
}
function run(code) {
  const lines = [];
  const context = vm.createContext({ log: (...a) => lines.push(a.map(show).join(' ')) });
  try {
    vm.runInContext(code, context, { timeout: 5000 });
  } catch (e) {
    lines.push(`threw ${e && e.constructor && e.constructor.name}`);
  }
  return lines;
}

// Each row: [options, input, expected output or null]; `calls` (printed as
// it is written) follows both. Each runs with and without "use strict".
function check(rows, calls = '') {
  for (const [o, body, expected] of rows) {
    const input = body + calls;
    const out = min(o, input);
    const label = `${JSON.stringify(o)} ${input}`;
    if (expected !== null) assert.equal(out, expected + calls, label);
    for (const prefix of ['', '"use strict";'])
      assert.deepEqual(run(prefix + out), run(prefix + input), `${label}\n=> ${out}\n${prefix}`);
  }
}

test('indexed arguments become parameters', () => {
  const on = { arguments: true, keep_fargs: false };
  const keep = { arguments: true };
  check([
    [on, 'function f(a, b) { return [arguments[1], arguments["0"]]; }', 'function f(a,b){return[b,a]}'],
    [on, 'function f(a) { return arguments[2]; }', 'function f(a,argument_1,argument_2){return argument_2}'],
    [keep, 'function f(a) { return [arguments[2], arguments[0]]; }', 'function f(a){return[arguments[2],a]}'],
    [on, 'function f(a) { return [arguments[0.5], arguments["01"], arguments["+1"], arguments["x"], arguments.length]; }',
      'function f(a){return[arguments[.5],arguments["01"],arguments["+1"],arguments.x,arguments.length]}'],
    [on, 'function f(a) { return arguments[1e9]; }', 'function f(a){return arguments[1e9]}'],
    [on, 'function f({ a }) { return arguments[0]; }', 'function f({a}){return arguments[0]}'],
    [on, 'function f(a) { var arguments; return arguments; }', 'function f(a){var arguments;return arguments}'],
    // The value is read before the write stops the run.
    [on, 'function f(a, b) { arguments[0] = arguments[1]; return arguments[0]; }',
      'function f(a,b){arguments[0]=b;return arguments[0]}'],
    // Nested functions have their own arguments; arrows share them.
    [on, 'function f(a) { function g() { return arguments[0]; } return [g(5), (() => arguments[0])()]; }',
      'function f(a){function g(argument_0){return argument_0}return[g(5),(()=>arguments[0])()]}'],
    [on, 'function f(a) { class C { constructor() { this.v = arguments[0]; } } return new C(7).v; }',
      'function f(a){class C{constructor(){this.v=arguments[0]}}return new C(7).v}'],
    // A fresh parameter never captures a name of the body.
    [on, 'function f(a) { var argument_1 = 5; return arguments[1] + argument_1; }', null],
    // Writes that make the two differ in strict code or when the argument
    // was not passed: the function stays as it is.
    [on, 'function f(a) { a = 9; return arguments[0]; }', 'function f(a){a=9;return arguments[0]}'],
    [on, 'function f(a) { (() => { a = 9; })(); return arguments[0]; }', null],
    [on, 'function f(a) { var h = () => { arguments[0] = 9; }; h(); return arguments[0]; }', null],
    [on, 'function f(a) { for (var i = 0; i < 2; i++) { log(arguments[0]); arguments[0] = 9; } }', null],
    [on, 'function f(a) { arguments[0]++; return [arguments[0], a]; }', null],
    [on, 'function f(a) { delete arguments[0]; return arguments[0]; }', null],
    [on, 'function f(a) { g(arguments); return arguments[0]; } function g(x) { x[0] = 9; }', null],
    [on, 'function f(a) { return arguments[0](); }', null],
    [on, 'function f(a, a) { return arguments[0]; }', null],
    [on, 'function f(a) { function a() {} return typeof arguments[0]; }', null],
  ], 'log(f(1,2),f(),f(function(){return this}));');
  // Writes stay unreplaced where a read would not see them.
  for (const code of [
    'function f(a) { (() => { a = 9; })(); return arguments[0]; }',
    'function f(a) { var h = () => { arguments[0] = 9; }; h(); return arguments[0]; }',
    'function f(a) { arguments[0]++; return [arguments[0], a]; }',
    'function f(a) { g(arguments); return arguments[0]; } function g(x) { x[0] = 9; }',
  ]) assert.equal(min(on, code), min({}, code), code);
});


test('a boolean side that decides nothing goes', () => {
  const fn = 'var a = 0, b = 1, c = 2, n = 1; function f() { log("f"); return true; } ';
  check([
    [{ conditionals: true }, `${fn}log(!a && true, b < c || false, !a && false, !a && f(), n && true, (!a && b > c) && true, !(f() && true), !a && (!b || false));`,
      'var a=0,b=1,c=2,n=1;function f(){log("f");return true}log(!a,b<c,!a&&false,!a&&f(),n&&true,!!(!a&&b>c),!f(),!a&&!b);'],
    [{ reduce_vars: true }, `${fn}if (!f() && true) log(1); var v = (f(), !b) || false; log(v);`,
      'var a=0,b=1,c=2,n=1;function f(){log("f");return true}if(!f())log(1);var v=(f(),!b);log(v);'],
    [{}, `${fn}log(!a && true);`, 'var a=0,b=1,c=2,n=1;function f(){log("f");return true}log(!a&&true);'],
  ]);
});

test('conditionals with similar branches keep one copy', () => {
  const on = { conditionals: true };
  const fn = 'function t(f, a, b, x, y, p, q, r, s, C) { ';
  const calls = 'var C=function(v){this.v=v};function f(...v){return v.join()}t(f,0,1,2,3,4,5,6,7,C);t(f,1,0,2,3,4,5,6,7,C);';
  check([
    [on, `${fn}log(a ? b : b, typeof (a ? function () {} : function () {})); a ? x = 1 : x = 2; log(x); a ? x += 1 : x += 2; log(x); }`,
      'function t(f,a,b,x,y,p,q,r,s,C){log(b,typeof(a?function(){}:function(){}));x=a?1:2;log(x);a?x+=1:x+=2;log(x)}'],
    [on, `${fn}try { !u ? x = 1 : x = 2; } catch (e) { log(e.name, x); } try { (u, a) ? x = 1 : x = 2; } catch (e) { log(e.name, x); } }`,
      'function t(f,a,b,x,y,p,q,r,s,C){try{x=u?2:1}catch(e){log(e.name,x)}try{(u,a)?x=1:x=2}catch(e){log(e.name,x)}}'],
    [on, `${fn}log(a ? b ? p : q : q, a ? f(1, 2, 3) : f(1, 5, 3), a ? f(1, 2) : f(3, 4), a ? f(...[x]) : f(...[y]), f ? f(1) : f(2)); }`,
      'function t(f,a,b,x,y,p,q,r,s,C){log(a&&b?p:q,f(1,a?2:5,3),a?f(1,2):f(3,4),f(a?x:y),f?f(1):f(2))}'],
    [on, `${fn}log(a ? log(1) : log(2), (a ? new C(1) : new C(2)).v, a ? new C(1, 2) : new C(1, 3)); }`,
      'function t(f,a,b,x,y,p,q,r,s,C){log(a?log(1):log(2),new C(a?1:2).v,a?new C(1,2):new C(1,3))}'],
    [on, `${fn}log((a ? x : (y, x)), (a ? (y, x) : x), (a ? (p, q, r) : (s, q, r)), (a ? (q, r) : (s, q, r)), (a ? (p, q, r) : (q, r))); }`,
      'function t(f,a,b,x,y,p,q,r,s,C){log(x,x,r,r,r)}'],
    // What the test does runs before the callee and the arguments in
    // front: each of them is left where a side effect could see the order.
    [on, `${fn}var n = 0; function k() { f = log; return n++; } function h() { return n; } log(a ? f(h(), 2) : f(h(), 5), k() ? f(1) : f(2), ((n++) ? new C(1) : new C(2)).v); }`,
      'function t(f,a,b,x,y,p,q,r,s,C){var n=0;function k(){f=log;return n++}function h(){return n}log(a?f(h(),2):f(h(),5),k()?f(1):f(2),(n++?new C(1):new C(2)).v)}'],
    [{ conditionals: true }, `${fn}if (a) f(1); else f(2); if (a) log(1); else log(2); }`,
      'function t(f,a,b,x,y,p,q,r,s,C){f(a?1:2);a?log(1):log(2)}'],
  ], calls);
});

test('returning ifs at the end of a body become one return', () => {
  const on = { if_return: true };
  const calls = 'for(const a of[0,1])for(const b of[0,1])log(f(a,b,()=>log("c")));';
  check([
    [on, 'function f(a, b) { if (a) return b; return 3; }', 'function f(a,b){return a?b:(0,3)}'],
    [on, 'function f(a, b) { if (a) return; return b; }', 'function f(a,b){if(a)return;return b}'],
    [on, 'function f(a, b, c) { if (a) c(); return b; }', 'function f(a,b,c){if(a)c();return b}'],
    [on, 'function f(a, b, c) { if (a) return 1; c(); }', 'function f(a,b,c){if(a)return 1;c()}'],
    [on, 'function f(a, b, c) { if (a) return 1; if (b) return 2; c(); }', 'function f(a,b,c){return a?1:(0,b)?2:(0,void c())}'],
    [{ if_return: true, side_effects: true }, 'function f(a, b, c) { c(); return; }', 'function f(a,b,c){void c()}'],
    [on, 'function f(a, b, c) { if (a) return 1; var x; }', 'function f(a,b,c){if(a)return 1;var x}'],
    [on, 'function f(a, b, c) { if (a) return 1; if (b) return 2; { return 3; } c(); }', 'function f(a,b,c){return a?1:(0,b)?2:(0,3)}'],
    [on, 'function f(a, b, c) { if (b) { if (a) return 1; return 2; } if (a) { if (a) return; return; } c(); }',
      'function f(a,b,c){if(b){return a?1:(0,2)}if(a){if(a);return}c()}'],
    [on, 'var f = (a, b, c) => { if (a) return 1; c(); return b; };', 'var f=(a,b,c)=>a?1:(c(),b);'],
    [{}, 'function f(a, b) { if (a) return b; return 3; }', 'function f(a,b){if(a)return b;return 3}'],
    // Nothing after an if that returns on both sides runs; a directive
    // stays a directive.
    [on, 'function f(a, b, c) { if (a) return 1; else return 2; c(); return 3; }', 'function f(a,b,c){return a?1:(0,2)}'],
    [on, 'function f(a, b, c) { "use strict"; if (a) return this; return 2; }', 'function f(a,b,c){"use strict";return a?this:(0,2)}'],
  ], calls);
});
