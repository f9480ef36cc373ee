'use strict';
// The full optimizer's indexed-arguments, string-context, logical, branch and
// returning-if rewrites through minifySync: each with only its options on,
// printed exactly, and run in Node.js (sloppy and strict) beside the input.
const test = require('node:test');
const assert = require('node:assert/strict');
const { minifyOnly: min, checkRows: check } = require('../../quarn_ecma_transforms_testing/node/minify_rows.js');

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

test('typeof against "undefined", null checks in pairs, negated logicals whose value nobody reads', () => {
  const fn = 'function t(a, o) { var l = 1; ';
  check([
    // Reading the operand throws only for a name nothing declares.
    [{ typeofs: true }, `${fn}return [typeof a == "undefined", "undefined" !== typeof o.p, typeof (a) === "undefined", typeof u == "undefined", typeof l != "undefined"]; }`,
      'function t(a,o){var l=1;return[void 0===a,void 0!==o.p,void 0===a,"undefined"==typeof u,void 0!==l]}'],
    [{}, `${fn}return typeof a == "undefined"; }`, 'function t(a,o){var l=1;return"undefined"==typeof a}'],
    // One operand, one read; not a global (a getter may answer twice), a
    // member of an unknown object, a side that runs code, or two operands.
    [{}, `${fn}return [a === null || a === undefined, null !== a && void 0 !== a, o || a === null || a === void 0, a === null && a === void 0, a === null || o === void 0, o.p === null || o.p === void 0, u === null || u === void 0, a === null || a === void g()]; }`,
      'function t(a,o){var l=1;return[null==a,null!=a,o||null==a,null===a&&void 0===a,null===a||void 0===o,null===o.p||void 0===o.p,null===u||void 0===u,null===a||a===void g()]}'],
    // A name `undefined` of the program's own, or of a with object.
    [{}, 'function t(a) { var undefined = 5; return a === null || a === undefined; }', 'function t(a){var undefined=5;return null===a||undefined===a}'],
    [{}, 'function t(a) { with ({ undefined: 5 }) return a === null || a === undefined; }', 'function t(a){with({undefined:5})return null===a||undefined===a}'],
    [{ side_effects: true }, `${fn}!a && !o && g(1); a(), !o && !a && g(2); }`, 'function t(a,o){var l=1;a||o||g(1);a(),o||a||g(2)}'],
    [{ side_effects: true }, `${fn}a && o && g(1); }`, 'function t(a,o){var l=1;a&&o&&g(1)}'],
  ], 'globalThis.u=null;function g(v){log("g",v)}log(t(),t(null,{p:null}),t(0,{}),t(1,function(){}));');
});

test('assignments a return makes to locals nothing reads afterwards go', () => {
  const on = { dead_code: true, unused: true };
  check([
    [on, 'function f(p, q) { var a, b, c; if (p) return a = g(1); if (q) return b += 2; return c = a = 3; }',
      'function f(p,q){var b;if(p)return g(1);if(q)return b+2;return 3}'],
    [on, 'function f(p) { return p = p + 1; } function h(p) { throw p = new Error(p); } log(f(1)); try { h(2); } catch (e) { log(e.message); }',
      'function f(p){return p+1}function h(p){throw new Error(p)}log(f(1));try{h(2)}catch(e){log(e.message)}'],
    [{ dead_code: true }, 'function f(p) { var a; return a = p; }', 'function f(p){var a;return a=p}'],
    // A closure, a `finally`, `arguments`, a constant, `**=` and `eval`
    // see the variable (or the write) afterwards.
    [on, 'function f(p) { var a = 0, r = () => a; try { return a = 1; } finally { log(r()); } }', null],
    [on, 'function f(p) { var a = 0; try { throw 0; } catch (e) { return a = 2; } finally { log(a); } }', null],
    [on, 'function f(p) { var a = 0; R = () => a; return a = 1; }', null],
    [on, 'function f(p) { var c = () => p; return c(p = 5); }', 'function f(p){var c=()=>p;return c(p=5)}'],
    [on, 'function f(p) { R = () => arguments[0]; return p = 5; }', null],
    [on, 'function f(p) { R = () => p; return p = 5; }', null],
    [on, 'function f(p) { return arguments[0] = 3, p = 4; }', 'function f(p){return arguments[0]=3,p=4}'],
    [on, 'function f() { const c = 1; return c = 2; }', 'function f(){const c=null;return c=2}'],
    [on, 'function f(p) { var a = 2; return a **= p; }', 'function f(p){var a=2;return a**=p}'],
    [on, 'function f(p) { var a = 2; return eval("a = 7"), a = 3; }', null],
    [on, 'var f = function h() { return h = 1; };', 'var f=function h(){return h=1};'],
  ], 'var R;log(f(1),R&&R());function g(v){log("g",v);return v}');
});

test('parts of a template and operands of a concatenation as the strings they give', () => {
  check([
    [{}, 'function f(x) { return [`a${1}b${x}`, `${0/0}`, `${true}${null}${void 0}`, x + "a" + 1, x + "a" + (1), 1 + ("a" + x), "a" + x + 1, x + 1 + "a"]; }',
      'function f(x){return[`a1b${x}`,"NaN","truenullundefined",x+"a1",x+"a1","1a"+x,"a"+x+1,x+1+"a"]}'],
    // A tag receives the values themselves.
    [{}, 'function f(x) { return ((s, ...v) => v.map((y) => typeof y))`${1}${true}${x}`; }', 'function f(x){return((s,...v)=>v.map(y=>typeof y))`${1}${true}${x}`}'],
    // A regular expression prints as its flags come back only in their order.
    [{ evaluate: true }, 'function f(x) { return [x + "" + /ab+c/gi, `${/a/ig}`]; }', 'function f(x){return[x+"/ab+c/gi",""+/a/ig]}'],
    [{}, 'function f(x) { return "" + x + /a/g; }', 'function f(x){return""+x+/a/g}'],
  ], 'log(f(1),f("s"));');
});

test('bindings nobody reads go, what their values run stays', () => {
  const on = { unused: true };
  const fargs = { unused: true, keep_fargs: false };
  check([
    [on, 'function f() { var a = g(1), b = 1, c = 2; return c; }', 'function f(){g(1);var c=2;return c}'],
    [on, 'function f() { let a = g(1), b; const c = g(2); return b; }', 'function f(){let a=g(1),b;g(2);return b}'],
    [on, 'function f() { var a = g(1), b; return b; }', 'function f(){var b;g(1);return b}'],
    [on, 'function f() { var a; var b = 2; return b; }', 'function f(){var b=2;return b}'],
    [on, 'function f() { if (g(0)) var a = g(1); return a; }', 'function f(){if(g(0))var a=g(1);return a}'],
    [on, 'function f() { if (g(0)) var a = g(1); return 1; }', 'function f(){if(g(0))g(1);return 1}'],
    [on, 'function f() { function inner() { return 1; } return 2; }', 'function f(){return 2}'],
    [on, 'function f() { function g2() {} return typeof g2; }', 'function f(){function g2(){}return typeof g2}'],
    // A string the removal brings to the front would become a directive.
    [on, 'function f() { var x; "use strict"; return this === undefined; }', 'function f(){return void 0===this}'],
    [on, 'function f() { function x() {} "use strict"; return this === undefined; }', 'function f(){return void 0===this}'],
    // A class whose definition runs nothing goes; one that reads or checks
    // a parent, runs a static block, computes a key or a static value stays.
    [on, 'function f() { class D {} class I { static x = 1; ["m"]() {} #p = g(1); static #q = 2; get y() { return g(2); } } return 3; }', 'function f(){return 3}'],
    [on, 'function f() { class E extends (g(1), Object) {} class G { static { g(2); } } class H { [g(3)]() {} } class F { static x = g(4); } class J { static [g(5)] = 1; } return 6; }',
      'function f(){class E extends(g(1),Object){}class G{static{g(2)}}class H{[g(3)](){}}class F{static x=g(4)}class J{static [g(5)]=1}return 6}'],
    [on, 'function f() { class E extends 5 {} return 1; }', null],
    [on, 'function f() { class P { static ["prototype"]() {} } return 1; }', null],
    [on, 'function f() { class J { static x = this.y; static get y() { return g(7); } } return 1; }', null],
    [on, 'function f() { class K { static m() { return K; } } return 1; }', 'function f(){return 1}'],
    // Names of a pattern nobody reads, where their reads are not seen: an
    // array element becomes a hole (the iteration steps stay, the read of a
    // step's value does not); a property goes where no rest collects it; the
    // pattern stays, so null still throws.
    [on, 'function f() { var [a, b, c = 1, d = g(4)] = [g(1), g(2)]; return a; }', 'function f(){var[a,,,d=g(4)]=[g(1),g(2)];return a}'],
    [on, 'function f() { function* it() { g(1); yield 1; g(2); yield 2; g(3); } var [a, b] = it(); return a; }', null],
    [on, 'function f() { var it = { [Symbol.iterator]() { return { next() { return { done: false, get value() { return g(1); } }; } }; } }; var [a, b] = it; return a; }', null],
    [on, 'function f() { var { s, t, u = 2, w = g(3), [g(4)]: v } = { s: 1, t: g(2) }; return s; }', 'function f(){var{s,w=g(3),[g(4)]:v}={s:1,t:g(2)};return s}'],
    [on, 'function f() { var o = { get y() { return g(1); }, x: 2 }; var { x, y } = o; return x; }', 'function f(){var o={get y(){return g(1)},x:2};var{x,y}=o;return x}'],
    [on, 'function f() { var { e, ...r } = { e: 1, k: 2 }; return r.k; }', 'function f(){var{e,...r}={e:1,k:2};return r.k}'],
    [on, 'function f() { const { u } = null; return 1; }', 'function f(){const{u}=null;return 1}'],
    [{ ...on, pure_getters: true }, 'function f(o) { var { x, y, n: { p, q } } = { x: o, n: { p: 2 } }; return [x, p]; }', 'function f(o){var{x,n:{p}}={x:o,n:{p:2}};return[x,p]}'],
    [on, 'function f(o) { var { x, n: { p, q } } = { x: o, n: { get q() { return g(5); } } }; return [x, p]; }', null],
    // Written, never read: the writes go, then the binding.
    [on, 'function f() { var a = 1; a = 2; return 3; }', 'function f(){return 3}'],
    // A `var` naming a parameter writes it, which `arguments` shows outside strict code.
    [on, 'function f(a) { var a = 2; return arguments[0]; }', 'function f(a){var a=2;return arguments[0]}'],
    // (The tree shaker's sweeps before compression drop it.)
    [on, 'function f() { var a = async function () {}; return 1; }', 'function f(){return 1}'],
    // eval may read any name.
    [on, 'function f() { var a = 1; return eval("a"); }', 'function f(){var a=1;return eval("a")}'],
    // Top-level bindings are the global object's in a script.
    [on, 'var top = 1; function unused() {}', 'var top=1;function unused(){}'],
    [{ ...on, toplevel: true }, 'var top = g(1), kept = 2; function unused() {} log(kept);', 'g(1);var kept=2;log(kept);'],
    [{ ...on, toplevel: true, top_retain: ['top'] }, 'var top = 1, other = 2; log(g(3));', 'var top=1;log(g(3));'],
    // The name of a function called where it is written, when nothing
    // refers to it; elsewhere `name` shows it.
    [on, 'log((function g2() { return 1; })(), (function g3() { return typeof g3; })());',
      'log(function(){return 1}(),function g3(){return typeof g3}());'],
    [on, 'log((function g2() { return arguments.callee.name; })());', 'log(function g2(){return arguments.callee.name}());'],
    [on, 'var h = function g2() {}; log(h.name, (class K {}).name, [function g3() {}][0].name);',
      'var h=function g2(){};log(h.name,(class K{}).name,(function g3(){}).name);'],
    [{ ...on, keep_fnames: true }, 'log((function g2() { return 1; })());', 'log(function g2(){return 1}());'],
    // A name declared twice stays, for the engine to reject where it must.
    [on, 'function f() { switch (0) { case 1: function d() {} default: let d; } return 3; }',
      'function f(){switch(0){case 1:function d(){}default:let d}return 3}'],
    // Trailing parameters nobody reads go without keep_fargs; positions stay.
    [fargs, 'function f(a, b, c) { return a; }', 'function f(a){return a}'],
    [fargs, 'function f(a, b, c) { return b; }', 'function f(a,b){return b}'],
    [on, 'function f(a, b, c) { return a; }', 'function f(a,b,c){return a}'],
    [fargs, 'function f(a, b) { return arguments.length + (() => arguments[1])(); }', null],
    [fargs, 'var h = (a, b) => a; log(h(1, 2));', 'var h=a=>a;log(h(1,2));'],
    [fargs, 'function f(a, { b }) { return a; }', 'function f(a,{b}){return a}'],
    // A value annotated as pure may be read for nothing: unread parts of a
    // pattern go, and the declarator once nothing is left.
    [on, 'function f() { var [a, b] = /*#__PURE__*/ Array.of(g(1), 2); return 0; }',
      'function f(){g(1);return 0}'],
    [on, 'function f() { var { a, b } = /*#__PURE__*/ Object.assign({}, { a: 1, b: 2 }); return a; }',
      'function f(){var{a}=/*#__PURE__*/Object.assign({},{a:1,b:2});return a}'],
    [on, 'function f() { var [a, b] = /*#__PURE__*/ Array.of(1, 2); return b; }',
      'function f(){var[,b]=/*#__PURE__*/Array.of(1,2);return b}'],
    [on, 'function f() { var [a, b] = Array.of(1, 2); return 0; }',
      'function f(){var[a,b]=Array.of(1,2);return 0}'],
  ], 'log(f(1,2,3));function g(v){log("g",v);return v}');
});

test('constants given once at the top of a body are copied into later reads', () => {
  const on = { reduce_vars: true };
  const both = { reduce_vars: true, unused: true };
  check([
    [on, 'function f(x) { var a = 1, s = "ab", t = "long"; const n = -2, b = !0, u = void 0; return [a + x, s, s, t, t, n, b, u, typeof a]; }',
      'function f(x){var a=1,s="ab",t="long";const n=-2,b=!0,u=void 0;return[1+x,"ab","ab",t,t,-2,!0,void 0,"number"]}'],
    [both, 'function f(x) { var a = 1, t = "long"; return [a + x, t]; }', 'function f(x){return[1+x,"long"]}'],
    // A long number read often prints shorter as a name.
    [on, 'function f(x) { var a = 1.2345, b = 12; return [a, a, a, b, b, b, b]; }',
      'function f(x){var a=1.2345,b=12;return[a,a,a,12,12,12,12]}'],
    // Read from a hoisted function, which may run first.
    [on, 'function f() { var r = h(); var a = 1; function h() { return a; } return [r, a]; }',
      'function f(){var r=h();var a=1;function h(){return a}return[r,a]}'],
    // A declaration under a branch, a name read before it, written again or
    // deleted: each keeps its name.
    [on, 'function f(x) { if (x) { var a = 1; } return a; }', 'function f(x){if(x)var a=1;return a}'],
    [on, 'function f() { var r = typeof a; var a = 1; return [r, a]; }', 'function f(){var r=typeof a;var a=1;return[r,a]}'],
    [on, 'function f() { var a = 1; a++; return a; }', 'function f(){var a=1;a++;return a}'],
    [on, 'function f() { let a = 1; [a] = [2]; return a; }', 'function f(){let a=1;[a]=[2];return a}'],
    [on, 'function f() { var a = 1; return [delete a, a]; }', 'function f(){var a=1;return[delete a,1]}'],
    [on, 'function f() { var a = 1; return eval("a"); }', 'function f(){var a=1;return eval("a")}'],
    // A script's top-level names belong to the global object.
    [on, 'var top = 1; log(top);', 'var top=1;log(top);'],
    [{ ...on, toplevel: true }, 'var top = 1; log(top);', 'var top=1;log(1);'],
    [{ ...on, toplevel: true, top_retain: ['top'] }, 'var top = 1; log(top);', 'var top=1;log(top);'],
  ], 'log(f(1));');
});

test('a value read once, next, moves into its read', () => {
  const on = { collapse_vars: true };
  check([
    [on, 'function f(b) { var a = g(1); return a; }', 'function f(b){return g(1)}'],
    [on, 'function f(b) { var a = g(1), c = g(2); return [b, a, c]; }', 'function f(b){return[b,g(1),g(2)]}'],
    [on, 'function f(b) { let a = g(1); if (a) return b; }', 'function f(b){if(g(1))return b}'],
    [on, 'function f(b) { const a = g(1); b = a; return b; }', 'function f(b){return b=g(1)}'],
    [on, 'function f(b) { var a = g(1); var c = b === a; return c; }', 'function f(b){return b===g(1)}'],
    // Past declarations that only read local names.
    [on, 'function f(b) { var a = g(1); var c = b, d = 2; return [c, d, a]; }', 'function f(b){return[b,2,g(1)]}'],
    // Into object values, the first part of a template and the right of a
    // compound assignment to a local name.
    [on, 'function f(b) { var a = g(1); return { x: b, b, y: a }; }', 'function f(b){return{x:b,b,y:g(1)}}'],
    [on, 'function f(b) { var a = g(1); return { b, a }; }', 'function f(b){return{b,a:g(1)}}'],
    [on, 'function f(b) { var a = g(1); return `${a}${b}`; }', 'function f(b){return`${g(1)}${b}`}'],
    [on, 'function f(b) { var a = g(1); b += a; return b; }', 'function f(b){return b+=g(1)}'],
    // Not past a computed key, a spread, a part converted before it, a
    // logical assignment or a property's compound write.
    [on, 'function f(b) { var a = g(1); return { [g(2)]: 1, y: a }; }', 'function f(b){var a=g(1);return{[g(2)]:1,y:a}}'],
    [on, 'function f(b) { var a = g([1]); return { ...b, y: a }; }', 'function f(b){var a=g([1]);return{...b,y:a}}'],
    [on, 'function f(b) { var a = g(1); return `${{ toString() { log("s"); return ""; } }}${a}`; }', null],
    [on, 'function f(b) { var a = g(1); b ||= a; return b; }', 'function f(b){var a=g(1);b||=a;return b}'],
    [on, 'function f(b) { var o = { x: 1 }, a = g(1); o.x += a; return o.x; }', null],
    // Not past the binding of a name the value reads.
    [on, 'function f(b) { var a = typeof c; var c = 1, d = a; return [c, d]; }', null],
    // Conversions, member reads, branches and calls run before the read.
    [on, 'function f(b) { var a = g(1); return b + a; }', 'function f(b){return b+g(1)}'],
    [on, 'function f(b) { var a = g(1); return [-b, a]; }', 'function f(b){var a=g(1);return[-b,a]}'],
    [on, 'function f(b) { var a = g(1); return b.x === a; }', 'function f(b){var a=g(1);return b.x===a}'],
    [on, 'function f(b) { var a = g(1); return b && a; }', 'function f(b){var a=g(1);return b&&a}'],
    [on, 'function f(b) { var a = g(1); return [g(2), a]; }', 'function f(b){var a=g(1);return[g(2),a]}'],
    [on, 'function f(b) { var a = g(1); while (a) return b; }', 'function f(b){var a=g(1);while(a)return b}'],
    // Names the value or a closure may write, and parameters `arguments` aliases.
    [on, 'function f(b) { var a = (b = 5); return [b, a]; }', 'function f(b){var a=b=5;return[b,a]}'],
    [on, 'function f(b) { var h = () => { b = 7; }, a = (h(), 1); return [b, a]; }', null],
    [on, 'function f(b) { var a = g(arguments); return [b, a]; }', 'function f(b){var a=g(arguments);return[b,a]}'],
    // A case may read a name of an earlier case before its declaration ran.
    [on, 'function f(b) { switch (b) { case 0: let c = 1; case 1: var a = g(1); return [c, a]; } }', null],
    // A method keeps its `this` only where it is called.
    [on, 'function f(b) { var o = { m() { return this === o; } }; var a = o.m; return a(); }', null],
    [on, 'function f(b) { var a = g(1); return [a, a]; }', 'function f(b){var a=g(1);return[a,a]}'],
    [on, 'function f(b) { var a = function () {}; return a.name; }', 'function f(b){var a=function(){};return a.name}'],
    // An assignment or update moves into the only read of its name that
    // runs next, or into the next assignment of the name; strings added in
    // turn join, numbers do not ("s" + 1 + 2 is not "s" + 3).
    [on, 'function f(b) { var y; y = g(5); return [b, y]; }',
      'function f(b){var y;return[b,y=g(5)]}'],
    [on, 'function f(b) { var y = 1; y++; return [b, y]; }',
      'function f(b){var y=1;return[b,++y]}'],
    [on, 'function f(b) { var x; x = 1; x += 2; return x; }',
      'function f(b){var x;return x=3}'],
    [on, 'function f(b) { b += 1; b += 2; return b; }',
      'function f(b){b+=1;return b+=2}'],
    [on, 'function f(b) { b += "a"; b += "b"; return b; }',
      'function f(b){return b+="ab"}'],
    [on, 'function f(b) { var x; x = g(1); x = 2; return x; }',
      'function f(b){var x;return x=(g(1),2)}'],
    [on, 'function f(b) { var x; x = g(1); return { b, x }; }',
      'function f(b){var x;return{b,x:x=g(1)}}'],
    [on, 'function f(b) { var x; x = g(1); x = x + g(2); return x; }',
      'function f(b){var x;return x=g(1)+g(2)}'],
    // Not past a call, a branch, a conversion or a closure that reads it.
    [on, 'function f(b) { var x; x = g(1); return [g(2), x]; }',
      'function f(b){var x;x=g(1);return[g(2),x]}'],
    [on, 'function f(b) { var x; x = g(1); return b && x; }',
      'function f(b){var x;x=g(1);return b&&x}'],
    [on, 'function f(b) { var x; x = g(1); return [-b, x]; }',
      'function f(b){var x;x=g(1);return[-b,x]}'],
    [on, 'function f(b) { var x, h = () => x; x = g(1); return [h(), x]; }',
      'function f(b){var x,h=()=>x;x=g(1);return[h(),x]}'],
    [on, 'function f(b) { var x; x = g(1); x *= 2; return x; }',
      'function f(b){var x;return x=2*g(1)}'],
  ], 'log(f(1));function g(v){log("g",v);return"object"==typeof v?(v[0]=9,v[0]):v}');
});

test('a function read once moves into its read; one called in place with nothing to bind gives its value', () => {
  const on = { reduce_funcs: true, reduce_vars: true, unused: true };
  const iife = { inline: 3 };
  check([
    [on, 'function f(x) { function h() { return x + 1; } return h(); }', 'function f(x){return function(){return x+1}()}'],
    [on, 'function f(x) { var h = function () { return x; }; return g(h); }', 'function f(x){return g(function(){return x})}'],
    [on, 'function f(x) { const h = () => this; return h(); }', 'function f(x){return(()=>this)()}'],
    // A hoisted function read before its declaration; a `var` read before
    // it holds nothing yet.
    [on, 'function f(x) { var r = h(); function h() { return 2; } return r; }', 'function f(x){var r=function(){return 2}();return r}'],
    [on, 'function f(x) { var r = typeof h; var h = function () {}; return r; }', 'function f(x){var r=typeof h;var h=function(){};return r}'],
    // Names the moved function reads stay its own where the read sees others.
    [on, 'function f(x) { function h() { return x; } { let x = 5; return [x, h()]; } }',
      'function f(x){{let x1=5;return[x1,function(){return x}()]}}'],
    [on, 'function f(x) { function h() { throw 1; } try { return h(); } catch (e) { return 2; } }',
      'function f(x){try{return function(){throw 1}()}catch(e){return 2}}'],
    [on, 'function f(x) { function h() {} "use strict"; return g(h) === undefined; }', 'function f(x){return void 0===g(function(){})}'],
    // Made once, read in a loop, read twice, by itself,
    // deleted, named with keep_fnames, or a script's global: it stays.
    [on, 'function f(x) { function h() {} var r = []; for (var i = 0; i < 2; i++) r.push(h); return r[0] === r[1]; }',
      'function f(x){function h(){}var r=[];for(var i=0;i<2;i++)r.push(h);return r[0]===r[1]}'],
    [on, 'function f(x) { function h() { return 1; } return [h(), h()]; }', 'function f(x){function h(){return 1}return[h(),h()]}'],
    [on, 'function f(x) { function h(n) { return n ? h(n - 1) : 0; } return h(3); }', 'function f(x){function h(n){return n?h(n-1):0}return h(3)}'],
    [on, 'function f(x) { function h() {} return delete h; }', 'function f(x){function h(){}return delete h}'],
    [{ ...on, keep_fnames: true }, 'function f(x) { function h() { return x; } return h(); }', 'function f(x){function h(){return x}return h()}'],
    [on, 'function h() { return 1; } function f(x) { return h(); }', 'function h(){return 1}function f(x){return h()}'],
    // A declared function called from a nested function is made there, in
    // code as strict as its own; a value, a read that is not a call, or a
    // call in a loop stays.
    [on, 'function f(x) { function h() { return this; } function k() { return h(); } return k(); }',
      'function f(x){return function(){return function(){return this}()}()}'],
    [on, 'function f(x) { function h() { return this; } function k() { "use strict"; return h(); } return k(); }',
      'function f(x){function h(){return this}return function(){"use strict";return h()}()}'],
    [on, 'function f(x) { function h() { return this; } class K { m() { return h(); } } return new K().m(); }', null],
    [on, 'function f(x) { function h() { return 1; } return (() => h())(); }', 'function f(x){return(()=>(function(){return 1})())()}'],
    [on, 'function f(x) { function h() { return 1; } var k = () => g(h); return k(); }', 'function f(x){function h(){return 1}return(()=>g(h))()}'],
    [on, 'function f(x) { function h() { return 1; } var k = () => { for (;;) return h(); }; return k(); }', null],
    [on, 'function f(x) { var h = function () { return 1; }; function k() { return h(); } return k(); }',
      'function f(x){var h=function(){return 1};return function(){return h()}()}'],
    // Called in place: only what a function binds itself tells it apart.
    [iife, 'function f(x) { return (function () { return x + 1; })(); }', 'function f(x){return x+1}'],
    [iife, 'function f(x) { return [(() => x * 2)(), (function () {})(), (function () { return; })(), (() => {})()]; }',
      'function f(x){return[2*x,void 0,void 0,void 0]}'],
    [iife, 'function f(x) { return [(() => this)(), (() => { return x; })()]; }', 'function f(x){return[this,x]}'],
    [iife, 'function f(x) { return (function () { return function () { return typeof f; }; })()(); }', 'function f(x){return typeof f}'],
    // Expression statements run as a sequence; a leading string is a
    // directive; other statements stay.
    [iife, 'function f(x) { return [(function () { g(x); g(2); return x; })(), (function () { g(3); return o.m; })()]; } var o = { m: 1 };',
      'function f(x){return[(g(x),g(2),x),(g(3),o.m)]}var o={m:1};'],
    [iife, 'function f(x) { return (() => { g(x); return this; })(); }', 'function f(x){return g(x),this}'],
    [iife, 'function f(x) { return (function () { "use strict"; return this; })(); }', 'function f(x){return function(){"use strict";return this}()}'],
    [iife, 'function f(x) { return (function () { g(this); })(); }', 'function f(x){return function(){g(this)}()}'],
    [iife, 'function f(x) { return (function () { g(1); if (x) return 2; })(); }', 'function f(x){return function(){g(1);if(x)return 2}()}'],
    [iife, 'function f(x) { return (function () { return this; })(); }', 'function f(x){return function(){return this}()}'],
    [iife, 'function f(x) { return (function () { return arguments.length; })(); }', 'function f(x){return function(){return arguments.length}()}'],
    [iife, 'function f(x) { return (function () { return () => this; })()(); }', 'function f(x){return(function(){return()=>this})()()}'],
    [iife, 'function f(x) { return (function h() { return typeof h; })(); }', 'function f(x){return function h(){return typeof h}()}'],
    // Arguments without parameters only run, first; a spread iterates.
    [iife, 'function f(x) { return [(function () { return x; })(g(1), g(2)), (() => x)(g(3))]; }', 'function f(x){return[(g(1),g(2),x),(g(3),x)]}'],
    [iife, 'function f(x) { return (function () { return x; })(...g([1])); }', 'function f(x){return function(){return x}(...g([1]))}'],
    [iife, 'function f(x) { return (function () { return arguments[0]; })(g(1)); }', 'function f(x){return function(){return arguments[0]}(g(1))}'],
    [iife, 'function f(x) { return (function (a) { return a; })(x); }', 'function f(x){return x}'],
    [iife, 'function f(x) { return (function () { return new.target; })(); }', 'function f(x){return function(){return new.target}()}'],
    [iife, 'function f(x) { return (function () { var y = x; return y; })(); }', 'function f(x){var y;return y=x}'],
    [iife, 'function f(x) { return [(async function () { return x; })() instanceof Promise, (function* () { return x; })().next().value]; }', null],
    // A method read keeps its `this` only where it is called; `typeof` of a
    // missing global does not throw; `eval` called there is a direct eval.
    [iife, 'function f(x) { var o = { m() { return this === o; } }; return (function () { return o.m; })()(); }', null],
    [iife, 'function f(x) { return typeof (function () { return nope; })(); }', 'function f(x){return typeof function(){return nope}()}'],
    [iife, 'function f(x) { return (function () { return eval; })()("typeof x"); }', 'function f(x){return(function(){return eval})()("typeof x")}'],
    // A direct eval declares its `var`s in the function around it and may
    // name its `arguments`.
    [iife, 'function f(x) { (function () { eval("var e = 1"); })(); return typeof e; }', null],
    [iife, 'function f(x) { (() => { eval("var e = 1"); })(); return typeof e; }', null],
    [iife, 'function f(x) { return (function () { return () => eval("arguments.length"); })()(); }', null],
    // Negated where only the truth of the value counts, or nothing of it.
    [{ negate_iife: true }, 'function f(x) { (function () { for (;;) return g(x); })(); }',
      'function f(x){!function(){for(;;)return g(x)}()}'],
    [{ negate_iife: true }, 'function f(x) { return (function () { for (;;) return x; })() ? "a" : "b"; }',
      'function f(x){return!function(){for(;;)return x}()?"b":"a"}'],
    // Arguments nobody reads only run: a literal becomes 0, a trailing one
    // goes; a parameter past the arguments changes nothing.
    [{ unused: true }, 'function f(x) { return (function (a, b, c) { for (;;) return g(b); })(1, x, g(2)); }',
      'function f(x){return function(a,b,c){for(;;)return g(b)}(0,x,g(2))}'],
    [{ unused: true }, 'function f(x) { return (function (a, b, c) { for (;;) return g(a + b); })(1, x); }',
      'function f(x){return function(a,b,c){for(;;)return g(a+b)}(1,x)}'],
    [{ unused: true }, 'function f(x) { return (function (a, b) { for (;;) return g(b); })(1, 2, 3); }',
      'function f(x){return function(a,b){for(;;)return g(b)}(0,2)}'],
    // Short literals and a rest read once for a property take the place
    // of their parameters; a longer string, a spread or a function naming
    // itself leave the call alone.
    [{ reduce_vars: true }, 'function f(x) { return (function (a, b) { for (;;) return g(a + b); })("abc", "abcd"); }',
      'function f(x){return function(a,b){for(;;)return g("abc"+b)}(0,"abcd")}'],
    [{ reduce_vars: true }, 'function f(x) { return (function (a, ...r) { for (;;) return r.length; })(1, 2, 3); }',
      'function f(x){return function(a){for(;;)return 2}()}'],
    [{ reduce_vars: true, unused: true }, 'function f(x) { return (function (a, b) { for (;;) return g(a + b); })(...g([x]), 3); }',
      'function f(x){return function(a,b){for(;;)return g(a+b)}(...g([x]),3)}'],
    [{ reduce_vars: true, unused: true }, 'function f(x) { return (function h(a) { for (;;) return a > 3 ? a : h(a + 1); })(1); }',
      'function f(x){return function h(a){for(;;)return a>3?a:h(a+1)}(1)}'],
    // Called with nothing to bind: an empty body, an arrow's value read
    // for a property; a call annotated to stay one.
    [{ inline: 3 }, 'function f(x) { return [(function () {})(), (() => 1)().toFixed, (() => 1)()]; }',
      'function f(x){return[void 0,1..toFixed,1]}'],
    [{ inline: 3 }, 'function f(x) { return /*#__NOINLINE__*/ (function () { return x; })(); }',
      'function f(x){return function(){return x}()}'],
    // Declarations of the body become variables of the function around,
    // but not a `let` read before it, in a loop, or beside a parameter
    // that would need one too.
    [{ inline: 3 }, 'function f(x) { var r = (function (a) { var q = a * 2; g(q); return q + 1; })(5); return r; }',
      'function f(x){var q;var r=(q=10,g(q),q+1);return r}'],
    [{ inline: 3 }, 'function f(x) { var r = (function () { let q = x * 2; g(q); return q + 1; })(); return r; }',
      'function f(x){var q;var r=(q=2*x,g(q),q+1);return r}'],
    [{ inline: 3 }, 'function f(x) { var r = (function () { g(q); let q = x * 2; return q + 1; })(); return r; }',
      'function f(x){var r=function(){g(q);let q=2*x;return q+1}();return r}'],
    [{ inline: 3 }, 'function f(x) { for (var k = 0; k < 2; k++) g((function () { var q = x + k; return () => q; })()); }',
      'function f(x){for(var k=0;k<2;k++)g(function(){var q=x+k;return()=>q}())}'],
    [{ inline: 3 }, 'function f(x) { return (function (a) { var q = a * 2; return q + a; })(x + 1); }',
      'function f(x){return function(a){var q=2*a;return q+a}(x+1)}'],
    // Together over two passes.
    [{ ...on, ...iife, passes: 2 }, 'function f(x) { var h = function () { return x; }; { let x = 3; return [x, h()]; } }',
      'function f(x){{let x1=3;return[x1,x]}}'],
  ], 'log(f(1));function g(v){return"function"==typeof v?v():v}');
});
