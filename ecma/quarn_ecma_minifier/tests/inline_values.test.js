'use strict';
// Constants given once at the top of a body copied into later reads, arrays
// read by index, values read once moved to their read: printed exactly, and
// run in Node.js (sloppy and strict) beside the input.
// Covers: src/full/inline_values.cpp
const test = require('node:test');
const { checkRows: check } = require('../../quarn_ecma_transforms_testing/node/minify_rows.js');

test('constants given once at the top of a body are copied into later reads', () => {
  const on = { reduce_vars: true };
  const both = { reduce_vars: true, unused: true };
  check([
    [on, 'function f(x) { var a = 1, s = "ab", t = "long"; const n = -2, b = !0, u = void 0; return [a + x, s, s, t, t, n, b, u, typeof a]; }',
      'function f(x){var a=1,s="ab",t="long";const n=-2,b=!0,u=void 0;return[1+x,"ab","ab",t,t,-2,!0,void 0,"number"]}'],
    [both, 'function f(x) { var a = 1, t = "long"; return [a + x, t]; }', 'function f(x){return[1+x,"long"]}'],
    // A number is copied however long and however often it is read: the
    // compressed output repeats it for little.
    [on, 'function f(x) { var a = 1.2345, b = 12; return [a, a, a, b, b, b, b]; }',
      'function f(x){var a=1.2345,b=12;return[1.2345,1.2345,1.2345,12,12,12,12]}'],
    // Read from a hoisted function, which may run first.
    [on, 'function f() { var r = h(); var a = 1; function h() { return a; } return [r, a]; }',
      'function f(){var r=h();var a=1;function h(){return a}return[r,a]}'],
    // Or one a call before the value reaches: through another hoisted
    // function, a closure, or a cycle of them.
    [on, 'function f() { var r = h(); var a = 1; function h() { return k(); } function k() { return a; } return [r, a]; }',
      'function f(){var r=h();var a=1;function h(){return k()}function k(){return a}return[r,a]}'],
    [on, 'function f() { var c = function () { return k(); }; var r = c(); var a = 1; function k() { return a; } return [r, a]; }',
      'function f(){var c=function(){return k()};var r=c();var a=1;function k(){return a}return[r,a]}'],
    [on, 'function f() { var r = h(0); var a = 1; function h(n) { return n ? a : k(); } function k() { return h(1); } return [r, a]; }',
      'function f(){var r=h(0);var a=1;function h(n){return n?a:k()}function k(){return h(1)}return[r,a]}'],
    // A hoisted function no call before the value reaches reads it after:
    // one that only other such functions name, or whose earlier callers
    // call others.
    [on, 'function f(x) { function h() { return k(x); } function k(y) { return y; } var r = k(x); var a = 1; function g() { return a; } return [r, h(), g()]; }',
      'function f(x){function h(){return k(x)}function k(y){return y}var r=k(x);var a=1;function g(){return 1}return[r,h(),g()]}'],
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
    // There any code may call a function through the global object: only
    // declarations that run nothing before the value leave its reads late.
    [{ ...on, toplevel: true }, 'this.g(); var a = 1; function g() { log(a); }', 'this.g();var a=1;function g(){log(a)}'],
    [{ ...on, toplevel: true }, '"use strict"; var o = { k: [1, function () {}] }; var a = 1; function f() { return [o.k[0], a]; }',
      '"use strict";var o={k:[1,function(){}]};var a=1;function f(){return[o.k[0],1]}'],
  ], 'log(f(1));');
});

test('a value given by an assignment, or by one whose value is dropped, is recorded as a declarator\'s', () => {
  const on = { reduce_vars: true };
  const arr = (n) => `[${Array.from({ length: n }, (_, i) => i).join(',')}]`;
  check([
    [on, 'function f(x) { var y; y = 5; return [x, y, y]; }', 'function f(x){var y;y=5;return[x,5,5]}'],
    [{ ...on, unused: true, inline: 3 }, 'function f(x) { var y; y = 5; return [x, y, y]; }', 'function f(x){return[x,5,5]}'],
    [{ ...on, typeofs: true }, 'function f(x) { var o; o = {}; return typeof o; }', 'function f(x){var o;o={};return"object"}'],
    // The assignment's own read goes with a dropped value: a long string
    // then has one read left.
    [on, 'function f(x) { var y; y = "long"; return [y]; }', 'function f(x){var y;y="long";return[y]}'],
    [{ ...on, side_effects: true }, 'function f(x) { var y; y = "long"; return [y]; }', 'function f(x){var y;y="long";return["long"]}'],
    [on, 'function f(x) { var y; y = "long"; return [y, y]; }', 'function f(x){var y;y="long";return[y,y]}'],
    // A value given under a branch, or read by a function that may run first.
    [on, 'function f(x) { var y; if (x) y = 5; return y; }', 'function f(x){var y;if(x)y=5;return y}'],
    [on, 'function f(x) { var y; function g() { return y; } var r = g(); y = 5; return [r, g()]; }',
      'function f(x){var y;function g(){return y}var r=g();y=5;return[r,g()]}'],
    // `this` of the same function; an arrow's is the same but it reads it
    // from another function.
    [on, 'function f(x) { var s = this; return [s.a, s]; }', 'function f(x){var s=this;return[this.a,this]}'],
    [on, 'function f(x) { var s = this; return (() => s)(); }', 'function f(x){var s=this;return(()=>s)()}'],
    // At most 31 elements are read by index; `arguments` is never recorded;
    // nor is an alias of a function expression's name below inline level 3.
    [on, `function f(x) { var a = ${arr(31)}; return a[30]; }`, `function f(x){var a=${arr(31)};return 30}`],
    [on, `function f(x) { var a = ${arr(32)}; return a[31]; }`, `function f(x){var a=${arr(32)};return a[31]}`],
    // An array given by an assignment is read by index as a declarator's;
    // not one written through (an update, a pattern, `delete`, another
    // name, another function), read as a whole, read before it or given
    // under a branch.
    [on, 'function f(x) { var a; a = [1, 2]; return [a[0], a[1], x]; }', 'function f(x){var a;a=[1,2];return[1,2,x]}'],
    [{ ...on, unused: true, side_effects: true }, 'function f(x) { var a; x(), a = [1, 2]; return [a[0], a[1]]; }', 'function f(x){x();return[1,2]}'],
    [on, 'function f(x) { var a, b, c, d; a = [1, 2]; b = [1, 2]; c = [1, 2]; d = [1, 2]; b[0]++; [c[0]] = [5]; delete d[0]; return [a[0], b[0], c[0], d[0]]; }',
      'function f(x){var a,b,c,d;a=[1,2];b=[1,2];c=[1,2];d=[1,2];b[0]++;[c[0]]=[5];delete d[0];return[1,b[0],c[0],d[0]]}'],
    [on, 'function f(x) { var a, b, c, d, e; a = [1, 2]; b = [1, 2]; c = [1, 2]; d = [1, 2]; var o = { b }; o.b[0] = 3; [c][0][1] = 4; e = d; e[0] = 5; return [a[0], b[0], c[1], d[0]]; }',
      'function f(x){var a,b,c,d,e;a=[1,2];b=[1,2];c=[1,2];d=[1,2];var o={b};o.b[0]=3;[c][0][1]=4;e=d;e[0]=5;return[1,b[0],c[1],d[0]]}'],
    [on, 'function f(x) { var a, b, c, d; log(b); a = [1, 2]; b = [1, 2]; if (x) c = [1, 2]; d = [1, 2]; (function () { d[0] = 3; })(); return [a[0], b[0], c && c[0], d[0]]; }',
      'function f(x){var a,b,c,d;log(b);a=[1,2];b=[1,2];if(x)c=[1,2];d=[1,2];(function(){d[0]=3})();return[1,b[0],c&&c[0],d[0]]}'],
    [on, 'function f(x) { var arguments = 1; return [arguments, arguments]; }', 'function f(x){var arguments=1;return[arguments,arguments]}'],
    [{ ...on, inline: 2, unused: true }, 'function f(x) { return (function y() { var z; z = y; return [z === y, z === y]; })(); }',
      'function f(x){var z;return function y(){z=y;return[z===y,z===y]}()}'],
  ], 'log(f(1));');
});

test('a value read once, by code of its function that runs once after it, goes to that read', () => {
  const on = { reduce_vars: true, unused: true };
  check([
    [on, 'function f(x, y) { var o = { p: x }, c = x === y ? 1 : 2, t = typeof x; log(0); return [o, c, t]; }',
      'function f(x,y){log(0);return[{p:x},x===y?1:2,typeof x]}'],
    // Not a value read in a loop, or by another function (each call would
    // make its own object); nor one reading a global, a name given its value
    // later, or one written again.
    [on, 'function f(x, y, v) { var a = [y], b = [v], c = {}, d = typeof q, e = [z], w = [x]; var z = 1; for (var i = 0; i < 2; i++) log(b); var h = () => c; x = 2; return [a, h() === h(), d, e, w]; }',
      'function f(x,y,v){var b=[v],c={},d=typeof q,e=[z],w=[x];var z=1;for(var i=0;i<2;i++)log(b);var h=()=>c;x=2;return[[y],h()===h(),d,e,w]}'],
    // A parameter of a function that names `arguments` may change through it.
    [on, 'function f(x) { var k = x === 1, a = [k], b = [x]; arguments[0] = 5; return [a, b]; }',
      'function f(x){var k=1===x,b=[x];arguments[0]=5;return[[k],b]}'],
  ], 'log(f(1,2,3),f(4,4));');
});
