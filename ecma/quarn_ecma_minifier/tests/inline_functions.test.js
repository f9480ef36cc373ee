'use strict';
// Functions read once moved into their read, and functions called in place
// unwrapped: printed exactly, and run in Node.js (sloppy and strict) beside the
// input.
// Covers: src/full/iife.cpp, src/full/inline_functions.cpp
const test = require('node:test');
const { checkRows: check } = require('../../quarn_ecma_transforms_testing/node/minify_rows.js');

test('a function read once moves into its read; one called in place with nothing to bind gives its value', () => {
  const on = { reduce_funcs: true, reduce_vars: true, unused: true };
  const iife = { inline: 3 };
  check([
    [on, 'function f(x) { function h() { return x + 1; } return h(); }', 'function f(x){return function(){return x+1}()}'],
    [on, 'function f(x) { var h = function () { return x; }; return g(h); }', 'function f(x){return g(function(){return x})}'],
    [on, 'function f(x) { const h = () => this; return h(); }', 'function f(x){return(()=>this)()}'],
    // A hoisted function read before its declaration; a `var` read before
    // its assignment reads `undefined`.
    [on, 'function f(x) { var r = h(); function h() { return 2; } return r; }', 'function f(x){var r=function(){return 2}();return r}'],
    [on, 'function f(x) { var r = typeof h; var h = function () {}; return r; }', 'function f(x){var r=typeof h;var h=function(){};return r}'],
    // Names the moved function reads stay its own where the read sees others.
    [on, 'function f(x) { function h() { return x; } { let x = 5; return [x, h()]; } }',
      'function f(x){return[5,function(){return x}()]}'],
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
    // What one unwrapped call left is read again by the call around it.
    [iife, 'function f(x) { return (function () { return 1 + (function () { return x + 2; })(); })(); }', 'function f(x){return 1+(x+2)}'],
    [iife, 'function f(x) { return (function () { return 1 + (function () { return x; })(this); })(); }', 'function f(x){return function(){return 1+(this,x)}()}'],
    [iife, 'function f(x) { return (function () { return 1 + (() => this)(); })(); }', 'function f(x){return function(){return 1+this}()}'],
    [iife, 'function f(x) { return (function h() { return 1 + (function () { return typeof h; })(); })(); }', 'function f(x){return function h(){return 1+typeof h}()}'],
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
    // beside a parameter that needs one too, but not a `let` read before it
    // or in a loop.
    [{ inline: 3 }, 'function f(x) { var r = (function (a) { var q = a * 2; g(q); return q + 1; })(5); return r; }',
      'function f(x){var q;var r=(q=10,g(10),11);return r}'],
    [{ inline: 3 }, 'function f(x) { var r = (function () { let q = x * 2; g(q); return q + 1; })(); return r; }',
      'function f(x){var q;var r=(q=2*x,g(q),q+1);return r}'],
    [{ inline: 3 }, 'function f(x) { var r = (function () { g(q); let q = x * 2; return q + 1; })(); return r; }',
      'function f(x){var r=function(){g(q);let q=2*x;return q+1}();return r}'],
    [{ inline: 3 }, 'function f(x) { for (var k = 0; k < 2; k++) g((function () { var q = x + k; return () => q; })()); }',
      'function f(x){for(var k=0;k<2;k++)g(function(){var q=x+k;return()=>q}())}'],
    [{ inline: 3 }, 'function f(x) { return (function (a) { var q = a * 2; return q + a; })(x + 1); }',
      'function f(x){var q;var a;return a=x+1,q=2*a,q+a}'],
    // Together over two passes.
    [{ ...on, ...iife, passes: 2 }, 'function f(x) { var h = function () { return x; }; { let x = 3; return [x, h()]; } }',
      'function f(x){return[3,x]}'],
  ], 'log(f(1));function g(v){return"function"==typeof v?v():v}');
});

test('a parameter of a function called in place becomes a variable of the function around it', () => {
  const on = { inline: 3, reduce_vars: true };
  check([
    [on, 'function k(h) { return (function (a, b) { h(a); return a + b; })(h(1), 2); }',
      'function k(h){var a;return a=h(1),h(a),a+2}'],
    [on, 'function k(h) { return (function (a) { a = a + 1; return a; })(h(1)); }',
      'function k(h){var a;return a=h(1),a+=1,a}'],
    [on, 'function k(h) { for (var i = 0; i < 2; i++) log((function (a) { return [a, a]; })(h(i))); }',
      'function k(h){for(var i=0;i<2;i++){var a;log((a=h(i),[a,a]))}}'],
    // A closure of the body in a loop, a function re-entered from its
    // arguments, a class field and the top level keep the call.
    [on, 'function k(h) { var r = []; for (var i = 0; i < 2; i++) r.push((function (a) { return () => a; })(h(i))); return r.map(f => f()); }',
      'function k(h){var r=[];for(var i=0;i<2;i++)r.push(function(a){return()=>a}(h(i)));return r.map(f=>f())}'],
    [on, 'var k = (n) => (function (a, b) { return a + b; })(n, n > 0 ? k(n - 1) : 0);',
      'var k=n=>(function(a,b){return a+b})(n,n>0?k(n-1):0);'],
    [on, 'class A { x = (function (a) { return [a, a]; })(log(1)); } var k = () => new A().x;', null],
    [on, 'var k = (function (a, b) { return [a, b]; })(log(1), log(2));', null],
  ], 'log(k(String),k(Number),k(3));');
});
