'use strict';
// The full optimizer's unwrapping of called functions whose arguments take
// the place of their parameters, and the moving of values that run no code
// into their next read past calls, property reads and branches: each row
// with only its options on, printed exactly, and run in Node.js (sloppy and
// strict) beside the input.
// Covers: src/full/iife.cpp, src/full/inline_functions.cpp, src/full/inline_values.cpp,
//   src/full/merge_into_next_use.cpp
const test = require('node:test');
const { checkRows: check } = require('../../quarn_ecma_transforms_testing/node/minify_rows.js');

test('called functions whose arguments take the place of their parameters', () => {
  const on = { inline: 3 };
  check([
    [on, 'function f(x, y) { return (function (a, b) { return a * b + a; })(x, y); }',
      'function f(x,y){return x*y+x}'],
    [on, 'function f(x) { return ((a) => a + 1)(x); }',
      'function f(x){return x+1}'],
    [on, 'function f(x) { return (function (a) { log(a); return [a]; })(x); }',
      'function f(x){return log(x),[x]}'],
    // Literals, long strings too, take the place of their only read; unused
    // parameters leave their arguments to run first.
    [on, 'function f(x) { return (function (a, b) { return a + b; })(1, x); }',
      'function f(x){return 1+x}'],
    [on, 'function f(x) { return (function (a, b) { return [a, b]; })("a longer string", x); }',
      'function f(x){return["a longer string",x]}'],
    [on, 'function f(x) { return (function (a, b) { return b; })(log("first"), x); }',
      'function f(x){return log("first"),x}'],
    // Missing arguments, and extra ones, which still run.
    [on, 'function f(x) { return (function (a, b) { return [a, b]; })(x); }',
      'function f(x){return[x,void 0]}'],
    [on, 'function f(x) { return (function (a) { return a; })(x, log("extra")); }',
      'function f(x){return log("extra"),x}'],
    // Closures made in a loop keep their own parameter.
    [on, 'function f() { var r = []; for (var i = 0; i < 3; i++) { var k = i; r.push((function (a) { return () => a; })(k)); } return r.map((g) => g()); }',
      'function f(){var r=[];for(var i=0;i<3;i++){var k=i;r.push(function(a){return()=>a}(k))}return r.map(g=>g())}'],
    // Names the argument spells alike stay apart.
    [on, 'function f(x) { return [(function (a) { return function (x) { return [a, x]; }; })(x)].map((h) => h(2))[0]; }',
      'function f(x){return[function(x1){return[x,x1]}].map(h=>h(2))[0]}'],
    [on, 'function f(a) { var b = (function (a) { return a + 1; })(a); return [a, b]; }',
      'function f(a){var b=a+1;return[a,b]}'],
    // A parameter written in the body becomes a variable of the function
    // around the call.
    [on, 'function f(x) { return (function (a) { a = a + 1; return a; })(x); }',
      'function f(x){var a;return a=x,a+=1,a}'],
    // Its properties written (the argument's own, then) or updated do not
    // write it.
    [on, 'function f(x) { return (function (a) { a.p = 1; a.q++; return a; })(x); }',
      'function f(x){return x.p=1,x.q++,x}'],
    // A name written by the body or another function, an argument that is
    // no steady name, a parameter read as a shorthand: the parameter becomes
    // a variable too. Left alone: own `this` and `arguments`, a name read
    // inside, patterns, directives, a parameter named twice.
    [on, 'function f(x) { var y = x; return (function (a) { y = 0; return a; })(y); }',
      'function f(x){var y=x;var a;return a=y,y=0,a}'],
    [on, 'function f(x) { var y = x; function g() { y = 0; } return (function (a) { g(); return a; })(y); }',
      'function f(x){var y=x;function g(){y=0}var a;return a=y,g(),a}'],
    [on, 'function f(x) { var y; (function (a) { y = 1; log(a); })(y); }',
      'function f(x){var y;var a;a=y,y=1,void log(a)}'],
    [on, 'function f(x) { return (function (a) { return a * 2; })(x + 1); }',
      'function f(x){var a;return a=x+1,2*a}'],
    [on, 'function f(x) { return (function (a) { return { a }; })(x); }',
      'function f(x){var a;return a=x,{a}}'],
    [on, 'function f(x) { return (function (a) { return arguments.length + a; })(x); }',
      'function f(x){return function(a){return arguments.length+a}(x)}'],
    [on, 'function f(x) { return (function (a) { return this === undefined ? a : 0; })(x); }',
      'function f(x){return function(a){return void 0===this?a:0}(x)}'],
    [on, 'function f(x) { return (function g(a) { return a > 3 ? a : g(a + 1); })(x); }',
      'function f(x){return function g(a){return a>3?a:g(a+1)}(x)}'],
    [on, 'function f(x) { return (function ([a]) { return a; })([x]); }',
      'function f(x){return function([a]){return a}([x])}'],
    [on, 'function f(x) { return (function (a) { "use strict"; return a; })(x); }',
      'function f(x){return function(a){"use strict";return a}(x)}'],
    [on, 'function f(x) { return (function (a, a) { return a; })(x, 2); }',
      'function f(x){return function(a,a){return a}(x,2)}'],
    [on, 'function f(x) { var s = arguments; function h() { s[0] = 9; } function g() { return (function (a) { h(); return a; })(x); } return g(); }',
      'function f(x){var s=arguments;function h(){s[0]=9}function g(){var a;return a=x,h(),a}return g()}'],
    [on, 'function f(x) { arguments[0] = 5; return (function (a) { return a; })(x); }',
      'function f(x){arguments[0]=5;var a;return a=x}'],
  ], 'log(f(1,2),f(),f(function(){return this}));');
  // A method read keeps an undefined `this` where it is called.
  check([
    [on, 'function f(o) { return [(function (a) { return a.m; })(o)(), (function (a) { return a.m; })(o)`x`]; }',
      'function f(o){return[(0,o.m)(),(0,o.m)`x`]}'],
    [on, 'function f(o) { return ((a) => a?.m)(o)?.(); }',
      'function f(o){return(a=>a?.m)(o)?.()}'],
  ], 'var o={m(){return this===o}};log(f(o));');
});

test('values that run no code move past calls, property reads and branches', () => {
  const on = { collapse_vars: true };
  check([
    // `typeof` reads an undeclared name without throwing; `var c = x` throws.
    [on, 'function f() { log(1); var c = x; return typeof c; }', 'function f(){log(1);var c=x;return typeof c}'],
    [on, 'function f(x, o) { var a = !x; log(o.p); return g(a); } function g(v) { return v; }',
      'function f(x,o){log(o.p);return g(!x)}function g(v){return v}'],
    [on, 'function f(x, o) { var a = [x, 1]; return o.p.q(a); }',
      'function f(x,o){return o.p.q([x,1])}'],
    [on, 'function f(x, o) { var a = x === 1; return o ? a : 0; }',
      'function f(x,o){return o?1===x:0}'],
    [on, 'function f(x, o) { var a = typeof x; return o && log(a); }',
      'function f(x,o){return o&&log(typeof x)}'],
    // A call of `eval` read from a name stays indirect.
    [on, 'function f(x) { var c = eval; return c("typeof x"); }',
      'function f(x){return(0,eval)("typeof x")}'],
    // Each declarator of a list in turn, and past functions made between.
    [on, 'function f(x, o) { var a = x ? 1 : 2, b = !o, c = [x]; log(0); return [a, b, c]; }',
      'function f(x,o){log(0);return[x?1:2,!o,[x]]}'],
    [on, 'function f(x, o) { var a = !x; var h = (v) => [v, o]; return h(a); }',
      'function f(x,o){var h=v=>[v,o];return h(!x)}'],
    // A conversion may run a `valueOf` the call between changes; a name
    // another function writes may change; a member read runs a getter.
    [on, 'function f(x) { var a = x + 1; log(x.n = 5); return a; }',
      'function f(x){var a=x+1;log(x.n=5);return a}'],
    [on, 'function f(x) { var a = x; function h() { x = 0; } h(); return a; }',
      'function f(x){var a=x;function h(){x=0}h();return a}'],
    [on, 'function f(x) { var a = x.n; log(x.n = 5); return a; }',
      'function f(x){var a=x.n;log(x.n=5);return a}'],
    [on, 'function f(x) { var a = !x; x = 0; return a; }',
      'function f(x){var a=!x;x=0;return a}'],
  ], 'log(f(1,{p:{q:log}}),f({n:1,valueOf(){return this.n}},0),f());');
});

test('a name given another that keeps its value reads that one', () => {
  const on = { reduce_vars: true, inline: 3, unused: true };
  check([
    [on, 'function f(x) { var a = x; return [a, a, typeof a]; }',
      'function f(x){return[x,x,typeof x]}'],
    [on, 'function f(x) { var b = 2 * x, a = b; return [a, a]; }',
      'function f(x){var b=2*x;return[b,b]}'],
    [on, 'function f(x) { var b = g(x); var a = b; return g(a) + g(a); } function g(v) { return v + 1; }',
      'function f(x){var b=g(x);return g(b)+g(b)}function g(v){return v+1}'],
    // Left alone: a target written later, read before its declaration, a
    // block's name (which the `var` outlives), reads from another function.
    [on, 'function f(x) { var a = x; x = 2; return [a, x]; }',
      'function f(x){var a=x;x=2;return[a,x]}'],
    [on, 'function f(x) { var a = b; var b = 3; return [a, a]; }',
      'function f(x){var a=b;var b=3;return[a,a]}'],
    [on, 'function f(x) { for (let i = 0; i < 2; i++) { var a = i; } return a; }',
      'function f(x){for(let i=0;i<2;i++)var a=i;return a}'],
    [on, 'function f(x) { try { throw x; } catch (e) { var a = e; } return [a, a]; }',
      'function f(x){try{throw x}catch(e){var a=e}return[a,a]}'],
    [on, 'function f(x) { var a = x; function k() { return a; } return [a, k()]; }',
      'function f(x){var a=x;function k(){return a}return[a,k()]}'],
    // Literals copied into every read leave no declaration behind.
    [on, 'function f(x) { var a = 5; return [a, x, a]; }',
      'function f(x){return[5,x,5]}'],
    [on, 'function f(x) { var a = 5; return [a, { a }]; }',
      'function f(x){var a=5;return[5,{a}]}'],
    // An alias of a name whose reads are replaced, or of an alias, waits: a
    // copy is not copied again in the same pass.
    [on, 'function f(x) { var a = 1, b = 2; var p = a, q = b; return 10 * p + q; }', null],
    [on, 'function f(x) { var a = x, b = a, c = b; return [c, b, a]; }', null],
    [on, 'function f(x) { function g() { var p = a; return p; } var a = 3; return g() + a; }', null],
  ], 'log(f(1),f());');
});

test('small functions called more than once: calls that can unwrap read a copy', () => {
  const on = { inline: 3, reduce_vars: true };
  check([
    [on, 'function f(x, y) { function g(a, b) { return a | b; } return [g(x, y), g(y, 1), g(x)]; }',
      'function f(x,y){function g(a,b){return a|b}return[x|y,1|y,(void 0)|x]}'],
    // Each copy's parameters are its own: names alike in the body of the
    // copy's place stay apart.
    [on, 'function f(x, y) { function g(a) { return -a; } return [g(x), function (a) { return g(a) + a; }(y)]; }',
      'function f(x,y){function g(a){return-a}return[-x,-y+y]}'],
    // An argument that cannot stand for its parameter gives the copy's
    // parameter a variable. Left alone: a body too long, a function written
    // or reading `this`.
    [on, 'function f(x) { function g(a) { return a * a; } return [g(x + 1), g(x)]; }',
      'function f(x){function g(a){return a*a}var a;return[(a=x+1,a*a),x*x]}'],
    [on, 'function f(x) { function g(a) { return log(a, a, a, a, a, a); } return [g(x), g(x)]; }',
      'function f(x){function g(a){return log(a,a,a,a,a,a)}return[g(x),g(x)]}'],
    [on, 'function f(x) { function g(a) { return a + 1; } var h = g; g = (a) => a; return [g(x), h(x), g(x)]; }',
      'function f(x){function g(a){return a+1}var h=g;g=a=>a;return[g(x),h(x),g(x)]}'],
    [on, 'function f(x) { function g(a) { return this; } return [typeof g(x), typeof g(x)]; }',
      'function f(x){function g(a){return this}return[typeof g(x),typeof g(x)]}'],
    // Arrows of reads and operators are copied into their calls, each copy
    // with its own parameters; left alone: an arrow compared with itself,
    // read in a loop, or calling. Regular expressions only when each read may
    // make its own.
    [{ ...on, unused: true }, 'function f(x) { var h = () => 1; return [h(), h()]; }',
      'function f(x){return[1,1]}'],
    [{ inline: 3, reduce_vars: true, unused: true, passes: 3 }, 'function f(x) { var h = () => 1; log(h(), h()); }',
      'function f(x){log(1,1)}'],
    [{ ...on, unused: true }, 'function f(x) { var h = (a) => a.p + x; return [h({ p: 1 }), h({ p: 2 })]; }',
      'function f(x){var a;var a1;return[(a={p:1},a.p+x),(a1={p:2},a1.p+x)]}'],
    [{ ...on, unused: true }, 'function f(x) { var h = () => x; return h === h; }',
      'function f(x){var h=()=>x;return h===h}'],
    [{ ...on, unused: true }, 'function f(x) { var h = () => x; for (var i = 0; i < 2; i++) log(h()); return h(); }',
      'function f(x){var h=()=>x;for(var i=0;i<2;i++)log(h());return h()}'],
    [{ ...on, unused: true }, 'function f(x) { var h = () => String(x); return [h(), h()]; }',
      'function f(x){var h=()=>String(x);return[h(),h()]}'],
    [{ inline: 3, reduce_vars: true, unused: true, unsafe_regexp: true }, 'function f(x) { var r = /ab+/g; return [r.test("abb"), "xab".replace(r, "y")]; }',
      'function f(x){return[/ab+/g.test("abb"),"xab".replace(/ab+/g,"y")]}'],
    [{ ...on, unused: true }, 'function f(x) { var r = /ab+/g; return [r.test("abb"), "xab".replace(r, "y")]; }',
      'function f(x){var r=/ab+/g;return[r.test("abb"),"xab".replace(r,"y")]}'],
    // A body of one expression statement or a bare return; fewer calls allow
    // a longer body.
    [{ ...on, unused: true }, 'function f(x) { function h() { log(x); } h(); h(); }',
      'function f(x){void log(x);void log(x)}'],
    [{ ...on, unused: true }, 'function f(x) { function h() { return; } return [h(), h()]; }',
      'function f(x){return[void 0,void 0]}'],
    [{ ...on, unused: true }, 'function f(x) { function h() { return x.p + 1; } return [h(), h()]; }',
      'function f(x){return[x.p+1,x.p+1]}'],
    [{ ...on, unused: true }, 'function f(x) { function h() { return x.p + x.q + x.r + x.s; } return [h(), h(), h()]; }',
      'function f(x){function h(){return x.p+x.q+x.r+x.s}return[h(),h(),h()]}'],
  ], 'log(f(1,2),f());');
});

test('what a local holds from its declaration on: its typeof, a comparison of its string', () => {
  const on = { typeofs: true, reduce_vars: true };
  check([
    [on, 'function f(x) { var o = {}, a = [x], g = function () {}, h = () => 1; return [typeof o, typeof a, typeof g, typeof h, o.p, a, g(), h()]; }',
      'function f(x){var o={},a=[x],g=function(){},h=()=>1;return["object","object","function","function",o.p,a,g(),h()]}'],
    // Left alone: a name written later, read before its declaration, or
    // read from another function.
    [on, 'function f(x) { var o = {}; o = x; return typeof o; }',
      'function f(x){var o={};o=x;return typeof o}'],
    [on, 'function f(x) { var t = typeof o; var o = {}; return [t, typeof o]; }',
      'function f(x){var t=typeof o;var o={};return[t,typeof o]}'],
    [on, 'function f(x) { var o = {}; return [() => typeof o][0](); }',
      'function f(x){var o={};return[()=>typeof o][0]()}'],
    // A long string read many times stays one name, except beside a literal
    // it is compared with.
    [{ reduce_vars: true }, 'function f(x) { var s = "abcd"; return [s === "abcd", x === s, s, "abce" !== s]; }',
      'function f(x){var s="abcd";return[true,x===s,s,true]}'],
    // An array of short literals read only by index: each read is its element.
    [{ reduce_vars: true }, 'function f(x) { var a = [1, "b", null, true]; return [a[0], a[1], a[2], a[3], a[x]]; }',
      'function f(x){var a=[1,"b",null,true];return[1,"b",null,true,a[x]]}'],
    [{ reduce_vars: true }, 'function f(x) { var a = ["long string", 2]; return [a[0], a[1]]; }',
      'function f(x){var a=["long string",2];return[a[0],a[1]]}'],
    // Left alone: long elements, a read past the end (and the reads after
    // it), writes to an element in any form, the array escaping.
    ...[
      '[a[0], a[2], a[1]]', '(a[0] = 5, a[0])', '(a[0]++, a[0])',
      '(delete a[0], a[0])', '([a[0]] = [7], a[0])', '({ x: a[0] } = { x: 7 }, a[0])',
      '((a)[0] = 4, a[0])', '(a.reverse(), a[0])', '(g(a), a[0])', '(x = a, x[0] = 4, a[0])',
      '((x ? a : [])[0] = 4, a[0])',
    ].map((r) => [{ reduce_vars: true }, `function f(x) { var a = [1, 2]; return ${r}; } function g(v) { v[0] = 3; }`, null]),
    [{ reduce_vars: true, inline: 3, unused: true }, 'function f() { var a = 1; return [delete a, a]; }',
      'function f(){var a=1;return[delete a,1]}'],
  ], 'log(f(1),f());');
});

test('functions read once move into their read, one moved into another', () => {
  const on = { reduce_funcs: true, reduce_vars: true, unused: true };
  check([
    [on, 'function f(x) { function g(a) { return a + 1; } var h = function (b) { return g(b) * 2; }; return [h][0](x); }',
      'function f(x){return[function(b){return 2*function(a){return a+1}(b)}][0](x)}'],
    // A shorthand keeps its name.
    [on, 'function f(x) { var h = function (b) { return g(b) * 2; }; function g(a) { return a + 1; } return { h }.h(x); }',
      'function f(x){var h=function(b){return 2*function(a){return a+1}(b)};return({h}).h(x)}'],
    // Reads in items apart, a chain of moves, and two functions that read
    // only each other (both go).
    [on, 'function f(x) { function a() { return 1; } function b() { return a() + x; } log(0); var c = function (y) { return b() * y; }; log(1); function p() { return q(); } function q() { return p(); } return [c][0](2); }',
      'function f(x){log(0);log(1);return[function(y){return function(){return function(){return 1}()+x}()*y}][0](2)}'],
    [on, 'function f(x) { var v = function () { return g(); }; log(x); function g() { return v(); } var w = () => h() + x; function h() { return 1; } return [w][0](); }',
      'function f(x){var v=function(){return function(){return v()}()};log(x);return[()=>(function(){return 1})()+x][0]()}'],
  ], 'log(f(1),f());');
  // Reads inside nested functions: a plain call of a declared function
  // (in a body or a parameter's default) takes it; any other read, or one of
  // a variable's function, keeps the binding.
  check([
    [on, 'function f(x) { function g(a) { return a + 1; } return function () { return g(x); }; }',
      'function f(x){return function(){return function(a){return a+1}(x)}}'],
    [on, 'function f(x) { function g(a) { return a + 1; } return function (y = g(x)) { return y; }; }',
      'function f(x){return function(y=function(a){return a+1}(x)){return y}}'],
    [on, 'function f(x) { function g(a) { return a + 1; } return function () { return [g][0](x); }; }',
      'function f(x){function g(a){return a+1}return function(){return[g][0](x)}}'],
    [on, 'function f(x) { var g = function (a) { return a + 1; }; return () => g(x); }',
      'function f(x){var g=function(a){return a+1};return()=>g(x)}'],
  ], 'log(f(1)(),f(2)());');
});

test('literals read by functions made after their declaration', () => {
  const on = { reduce_vars: true, inline: 3, unused: true };
  check([
    [on, 'function f(x) { var a = 1, s = "ab"; return function (y) { return [x + a, y + s]; }; }',
      'function f(x){return function(y){return[x+1,y+"ab"]}}'],
    [on, 'function f(x) { var a = 2; return [(y) => y * a, function () { function k() { return a; } return k; }()]; }',
      'function f(x){return[y=>2*y,function(){function k(){return 2}return k}()]}'],
    // Function declarations are made first, but none named up to the
    // declaration runs before it.
    [on, 'function f(x) { var a = 1; function g() { return [a, x]; } function h() { return g; } return h(); }',
      'function f(x){function g(){return[1,x]}function h(){return g}return h()}'],
    [on, 'function f(x) { var a = 1; { function g() { return a; } } return g; }',
      'function f(x){{function g(){return 1}}return g}'],
    // Left alone: a function declaration called before the declaration
    // runs, itself or through another, and a function made earlier.
    [on, 'function f(x) { var r = g(); var a = 1; function g() { return [a, x]; } return () => [r, g()]; }',
      'function f(x){var r=g();var a=1;function g(){return[a,x]}return()=>[r,g()]}'],
    [on, 'function f(x) { var r = k(); var a = 1; function g() { return a; } function k() { return g(); } return () => [r, g()]; }',
      'function f(x){var r=k();var a=1;function k(){return a}return()=>[r,a]}'],
    [on, 'function f(x) { var g = () => a; var r = g(); var a = 1; return () => [r, g()]; }',
      'function f(x){var g=()=>a;var r=g();var a=1;return()=>[r,g()]}'],
  ], 'log(f(1)(2),f(3)(),f(0)[0](4),f()[1]());');
});

test('calls the pass left get copies of the recorded function at its end', () => {
  const on = { reduce_vars: true, inline: 3, unused: true, toplevel: true };
  check([
    // Arguments that cannot take the parameter's place: each call its own
    // copy, each copy its own parameter.
    [on, 'function f(a) { return a + a; } var h = () => [1], k = () => [2]; log(f(h()), f(k()));',
      'var h=()=>[1],k=()=>[2];log(function(a){return a+a}(h()),function(a){return a+a}(k()));'],
    // In property values, a getter and a method.
    [on, 'function f(a, b) { return a | b; } var o = { p: f(o1(), 2), get q() { return f(3, o1()); }, m() { return [f(o1(), o1())]; } }; function o1() { return 4; } log(o.p, o.q, o.m());',
      'var o={p:6,get q(){return 7},m(){return[4]}};log(o.p,o.q,o.m());'],
    // Deep in nested statements, two in one statement, in a parameter's
    // default and in an arrow's body: each copy its own parameter.
    [on, 'function f(a) { return a + a; } var h = () => 1; if (h()) { for (var i = 0; i < 1; i++) { log(f(h()), f(h())); } } function w(x = f(h())) { { log(f(h()), x); } return () => f(h()); } log(w()());',
      'var h=()=>1;if(h())for(var i=0;i<1;i++)log(function(a){return a+a}(h()),function(a){return a+a}(h()));function w(x=function(a){return a+a}(h())){var a;log((a=h(),a+a),x);return()=>(function(a){return a+a})(h())}log(w()());'],
    // Functions calling each other: the copies end where a call meets a copy
    // of itself.
    [on, 'function f(x) { return g(x); } function g(x) { return f(x); } try { log(f(1), f(2), g(1), g(2)); } catch (e) { log("deep"); }',
      null],
  ]);
});

test('a value read once as the callee', () => {
  const on = { collapse_vars: true };
  check([
    [on, 'function f(d, a, b) { var s = d ? a : b; return s(1); }',
      'function f(d,a,b){return(d?a:b)(1)}'],
    // The conditional's value is the method alone: `this` stays undefined.
    [on, 'function f(d, o) { var s = d ? o.m : o.n; return s(2); }',
      'function f(d,o){return(d?o.m:o.n)(2)}'],
    [on, 'function f(d, o) { var s = d && o.m; return s(3); }',
      'function f(d,o){return(d&&o.m)(3)}'],
    // A member read called through its name has no `this` either.
    [on, 'function f(d, o) { var s = o.m; return s(4); }',
      'function f(d,o){var s=o.m;return s(4)}'],
  ], 'var o={m(){return this===o},n(){return typeof this}};log(f(1,o),f(0,o),f(1,o.m,o.n));');
});
