'use strict';
// The full optimizer's removal of writes nothing reads, of unused classes and
// of `var`s naming parameters again, its label, literal-property, known-call
// and function `length`/`name` rewrites: each with only its options on,
// printed exactly, and run in Node.js (sloppy and strict) beside the input.
const test = require('node:test');
const assert = require('node:assert/strict');
const { checkRows } = require('../../quarn_ecma_transforms_testing/node/minify_rows.js');

const unused = { unused: true };
const g = 'function g(){log("g");return 3}';

test('an assignment to a variable nothing reads keeps only its value', () => {
  checkRows([
    [unused, 'function f(){var a;a=g();return 1}log(f());', 'function f(){g();return 1}log(f());'],
    [unused, 'function f(a){a=g();return 1}log(f(5));', 'function f(a){g();return 1}log(f(5));'],
    [unused, 'function f(){function h(){}h=1;return 2}log(f());', 'function f(){return 2}log(f());'],
    // Called, the value still has no `this`.
    [unused, 'function f(o){var a;(a=o.m)();return(a=o.m)`x`}log(f({m(){return this===void 0}}));',
      'function f(o){(0,o.m)();return(0,o.m)`x`}log(f({m(){return void 0===this}}));'],
    // A function would lose the name the assignment gives it.
    [unused, 'function f(){var a;return(a=function(){}).name}log(f());', null],
    // Writes that may throw: a `let` or `const`, a global read in `typeof`.
    [unused, 'function f(){let a;a=g();return 1}log(f());', 'function f(){let a;a=g();return 1}log(f());'],
    [unused, 'function f(){const a=1;a=2;return 1}log(f());', 'function f(){const a=null;a=2;return 1}log(f());'],
    [unused, 'function f(){var a;return typeof(a=nope)}log(f());', 'function f(){var a;return typeof(a=nope)}log(f());'],
    // `arguments` mirrors a parameter outside strict code.
    [unused, 'function f(a){a=1;return arguments[0]}log(f(5));', 'function f(a){a=1;return arguments[0]}log(f(5));'],
    // A conversion of a compound assignment may call user code.
    [unused, 'function f(o){var a=o;a+=g();return 2}log(f({valueOf(){log("v")}}));', null],
    // A top-level `var` of a script is a property of the global object.
    [unused, 'var a;a=g();log(typeof a);', 'var a;a=g();log(typeof a);'],
    [unused, 'function f(){var a,x=1;return(a=eval)("typeof x")}log(f());', null],
  ], g);
});

test('a var naming a parameter again goes when the parameters are plain names', () => {
  checkRows([
    [unused, 'function f(a){var a;return a}log(f(1));', 'function f(a){return a}log(f(1));'],
    [unused, 'var f=a=>{var a;return a};log(f(3));', 'var f=a=>a;log(f(3));'],
    // With defaults the body's `var` is a binding of its own.
    [unused, 'function f(a=1,h=()=>a){var a;a=2;return h()}log(f());',
      'function f(a=1,h=()=>a){var a;a=2;return h()}log(f());'],
    [unused, 'function f(a){var a=2;return a}log(f(1));', 'function f(a){var a=2;return a}log(f(1));'],
  ]);
});

test('an unused class that runs nothing when it is made goes', () => {
  checkRows([
    [unused, 'function f(){class A{}class B{static x=1;m(){}}return 1}log(f());', 'function f(){return 1}log(f());'],
    [unused, 'function f(){class A extends B{}return 1}log(f());', null],
    [unused, 'function f(){class A{static x=g()}return 1}log(f());', null],
    [unused, 'function f(){class A{static{log("s")}}return 1}log(f());', null],
    [unused, 'function f(){class A{[g()](){}}return 1}log(f());', null],
    // Defining a static `prototype` throws; so may converting a computed key.
    [unused, 'function f(){class A{static["prototype"](){}}return 1}try{f()}catch(e){log(e.name)}', null],
    [unused, 'function f(){class A{static set["prototype"](v){}}return 1}try{f()}catch(e){log(e.name)}', null],
    [unused, 'function f(o){class A{[o](){}}return 1}try{f({toString(){throw 1}})}catch(e){log(e)}', null],
    [unused, 'class A{}log(1);', 'class A{}log(1);'],
  ], g);
});

test('jumps to their own loop or switch lose the label, and the label then goes', () => {
  const on = { dead_code: true };
  checkRows([
    [on, 'var i=0;a:do{i++;if(i<3)continue a;log(i)}while(i<3);', 'var i=0;do{i++;if(i<3)continue;log(i)}while(i<3);'],
    [on, 'a:for(var i=0;i<3;i++){switch(i){case 1:continue a}log(i)}', 'for(var i=0;i<3;i++){switch(i){case 1:continue}log(i)}'],
    [on, 'function f(x){a:switch(x){case 1:if(x)break a;log(1)}log(2)}f(1);', 'function f(x){switch(x){case 1:if(x)break;log(1)}log(2)}f(1);'],
    [on, 'a:for(var i=0;i<3;i++){(function(){b:for(;;)break b})();log(i)}', 'for(var i=0;i<3;i++){(function(){for(;;)break})();log(i)}'],
    // A nested loop or switch would take the jump.
    [on, 'a:for(var i=0;i<2;i++)for(var j=0;j<2;j++){if(j)continue a;log(i,j)}', 'a:for(var i=0;i<2;i++)for(var j=0;j<2;j++){if(j)continue a;log(i,j)}'],
    [on, 'a:for(var i=0;i<3;i++){switch(i){case 1:break a}log(i)}', 'a:for(var i=0;i<3;i++){switch(i){case 1:break a}log(i)}'],
    [on, 'for(var i=0;i<3;i++)a:{switch(i){case 1:break a}log(i)}', 'for(var i=0;i<3;i++)a:{switch(i){case 1:break a}log(i)}'],
    [on, 'a:{log(1);if(log)break a;log(2)}', 'a:{log(1);if(log)break a;log(2)}'],
  ]);
});

test('a property of an object literal read at once', () => {
  const on = { properties: true };
  checkRows([
    [on, 'log({a:1,b:2}.a,{a:g(),b:2}.a,{get b(){log("x")},a:1}.a,{__proto__:[],a:1}.a,{a:1,2:3}.a);', 'log(1,g(),1,1,1);'],
    // The rest of the literal does something, or defines the name again.
    [on, 'log({a:1,b:g()}.a,{a:1,get a(){return 2}}.a,{a:1,...{a:2}}.a,{a:1,[g()]:2}.a);',
      'log({a:1,b:g()}.a,{a:1,get a(){return 2}}.a,2,{a:1,[g()]:2}.a);'],
    // Standing alone, a function would lose the key's name.
    [on, 'log({a:function(){}}.a.name,{a(){}}.a.name,{__proto__:null}.__proto__);',
      'log({a:function(){}}.a.name,{a(){}}.a.name,{__proto__:null}.__proto__);'],
    [on, '({a:1}).a=2;log({a:1}.a++);', '({a:1}).a=2;log({a:1}.a++);'],
  ], g);
});

test('calls of library functions whose arguments decide the result', () => {
  const on = { evaluate: true };
  checkRows([
    [on, 'log(String.fromCharCode(65),String.fromCharCode(65601),String.fromCharCode(-65471),String.fromCharCode(10),String.fromCharCode("66"));',
      'log("A","A","A","\\n","B");'],
    [on, 'log(String.fromCharCode(200),String.fromCharCode(NaN).length);', 'log(String.fromCharCode(200),String.fromCharCode(NaN).length);'],
    [on, 'try{log(String.fromCharCode(1n))}catch(e){log("threw")}', 'try{log(String.fromCharCode(1n))}catch(e){log("threw")}'],
    [on, 'var String={fromCharCode(){return"x"}};log(String.fromCharCode(65));', null],
    [on, 'log(Object.keys({a:1,"b":2}),Object.keys({}));', 'log(["a","b"],[]);'],
    // Index keys come first, `__proto__` is no own key, a repeated key counts once.
    [on, 'log(Object.keys({b:1,1:1}),Object.keys({b:1,"1":1}),Object.keys({b:1,a:2,b:3}),Object.keys({__proto__:null,a:1}),Object.keys({a:g()}));',
      'log(Object.keys({b:1,1:1}),Object.keys({b:1,1:1}),Object.keys({b:1,a:2,b:3}),Object.keys({__proto__:null,a:1}),Object.keys({a:g()}));'],
  ], g);
});

test('with unsafe, length and name of a function declaration nothing writes', () => {
  const on = { unsafe: true, unused: true };
  checkRows([
    [on, 'function f(a,b){}function h(a,b=1,c){}function k([a],{b},...c){}log(f.length,f.name,h.length,k.length);',
      'function f(a,b){}function h(a,b=1,c){}function k([a],{b},...c){}log(2,"f",1,2);'],
    [on, 'function f(a,b){}f=function(x){};log(f.length);', null],
    [on, 'function f(a,b){}function f(a){}log(f.length);', null],
    [on, 'function f(a,b){}Object.defineProperty(f,"length",{value:7});log(f.length);', null],
  ]);
});

test('a value nobody reads keeps only what it runs', () => {
  const on = { side_effects: true };
  checkRows([
    [on, 'function f(b){({a:g(),b,c:1,[1]:g()});return 1}log(f(2));', 'function f(b){g(),g();return 1}log(f(2));'],
    [on, 'function f(){({a:g(),get x(){return 1}});return 1}log(f());', 'function f(){({a:g(),get x(){return 1}});return 1}log(f());'],
    // A computed key is converted, a spread read; a shorthand's read may throw.
    [on, 'function f(){({a:1,[g()]:2});({...g()});return 1}log(f());', 'function f(){({a:1,[g()]:2});({...g()});return 1}log(f());'],
    [on, 'function f(){({b});let b=1;return 1}try{log(f())}catch(e){log(e.name)}',
      'function f(){b;let b=1;return 1}try{log(f())}catch(e){log(e.name)}'],
    [on, 'function f(x){x?g():[g(),1];x?[1,g()]:g();return 1}log(f(1),f(0));', 'function f(x){x?g():g();x?g():g();return 1}log(f(1),f(0));'],
  ], g);
  // A call of a declared function with an empty body and plain parameters
  // runs only its arguments.
  const calls = { side_effects: true, reduce_vars: true };
  checkRows([
    [calls, 'function noop(){}function f(){noop();noop(g(),1);return 1}log(f());', 'function noop(){}function f(){g();return 1}log(f());'],
    [calls, 'function noop(a=g()){}function f(){noop();return 1}log(f());', 'function noop(a=g()){}function f(){noop();return 1}log(f());'],
    [calls, 'function noop({a}){}function f(){noop();return 1}try{log(f())}catch(e){log(e.name)}', null],
    [calls, 'function noop(){}noop=function(){log("x")};function f(){noop();return 1}log(f());', null],
    [calls, 'function noop(){}function noop(){log("x")}function f(){noop();return 1}log(f());', null],
    [calls, 'function f(){noop(...g());return 1}function noop(){}log(f());', null],
  ], 'function g(){log("g");return[3]}');
});

test('inside an exported function its own unused bindings go', () => {
  const { quarn } = require('../../quarn_ecma_transforms_testing/node/minify_rows.js');
  const o = JSON.stringify({ compress: { defaults: false, unused: true }, mangle: false, module: true });
  const out = quarn.minifySync(o, 'a.mjs', 'export function f(a){function g(){}var x=1;return a}export class C{m(){function h(){}return 1}}').code;
  assert.equal(out, 'export function f(a){return a}export class C{m(){return 1}}');
});

test('the expression simplifier and the dead-branch remover keep what a name or a call sees', () => {
  checkRows([
    // `(0, o?.m)()` calls without `this`, as `(0, o.m)()` does.
    [{ dead_code: true }, 'var o={m(){return this}};log((0,o?.m)()===o,(0,o?.m)?.()===o,(0,o.m)()===o);', null],
    // A local `undefined` may hold anything.
    [{}, 'function f(){var undefined=5;return typeof undefined}log(f(),typeof undefined);',
      'function f(){var undefined=5;return typeof undefined}log(f(),"undefined");'],
    // A `let` after a return is never initialised: a closure writing it throws.
    [{ dead_code: true }, 'function f(){g();return;let x=h();function g(){x=1}}try{f();log("ran")}catch(e){log(e.name)}', null],
    [{ dead_code: true }, 'function f(){g();return;class C{}function g(){log(typeof C)}}try{f()}catch(e){log(e.name)}', null],
    // Nothing that runs names them: they go.
    [{ dead_code: true }, 'function f(){return;let x=h();const y=1;class C{}}log(f());', 'function f(){}log(f());'],
  ]);
});

test('a value dropped unread: dead writes of a local number, typeof of a name, inert classes', () => {
  const on = { unused: true, side_effects: true };
  checkRows([
    [on, 'function f(){var i=0;i++;return 1}function h(){var i;i+=2;return 1}function k(){var i=1;i-="3";return 1}log(f(),h(),k());',
      'function f(){return 1}function h(){return 1}function k(){return 1}log(f(),h(),k());'],
    // Conversions that call code or throw, a value from outside, a read elsewhere.
    [on, 'function f(o){var i=o;i++;return 1}log(f({valueOf(){log("v");return 1}}));', 'function f(o){var i=o;i++;return 1}log(f({valueOf(){log("v");return 1}}));'],
    [on, 'function f(){var i=0;i+={valueOf(){log("v")}};return 1}log(f());', null],
    [on, 'function f(){var i=0;i+=1n;return 1}try{log(f())}catch(e){log(e.name)}', null],
    [on, 'function f(){var i=Symbol();i++;return 1}try{log(f())}catch(e){log(e.name)}', null],
    [on, 'function f(){var i=0;function h(){i++}h();return 1}log(f());', null],
    [on, 'var i=0;i++;log(1);', 'var i=0;i++;log(1);'],
  ]);
  const effects = { side_effects: true };
  checkRows([
    [on, 'function f(p){typeof p;typeof nope;typeof p.x;return 1}log(f({get x(){log("get")}}));',
      'function f(p){p.x;return 1}log(f({get x(){log("get")}}));'],
    // A `let` read before its declaration throws, in `typeof` too.
    [effects, 'function f(){typeof q;let q;return 1}try{log(f())}catch(e){log(e.name)}', 'function f(){typeof q;let q;return 1}try{log(f())}catch(e){log(e.name)}'],
    [on, 'function f(a=(typeof b,1),b){return a}try{log(f())}catch(e){log(e.name)}', 'function f(a=(typeof b,1),b){return a}try{log(f())}catch(e){log(e.name)}'],
    [effects, 'function f(){(class{});(class A{m(){}static x=1});return 1}log(f());', 'function f(){return 1}log(f());'],
    [effects, 'function f(){(class extends Object{});(class{static x=log("x")});(class{static{log("s")}});(class{[log("k")](){}});return 1}log(f());', null],
    [effects, 'function f(){(class extends nope{});return 1}try{log(f())}catch(e){log(e.name)}', null],
  ]);
});

test('typeof of a function declaration nothing writes is known', () => {
  const on = { typeofs: true, reduce_vars: true };
  checkRows([
    [on, 'function f(){log(typeof g);function g(){}}f();', 'function f(){log("function");function g(){}}f();'],
    // Written, declared in a block (sloppy code may leave it undefined), or a class in its dead zone.
    [on, 'function f(){log(typeof g);function g(){}g=1;log(typeof g)}f();', 'function f(){log(typeof g);function g(){}g=1;log(typeof g)}f();'],
    [on, 'function f(){log(typeof k);{function k(){}}}f();', 'function f(){log(typeof k);{function k(){}}}f();'],
    [on, 'function f(){log(typeof C);class C{}}try{f()}catch(e){log(e.name)}', 'function f(){log(typeof C);class C{}}try{f()}catch(e){log(e.name)}'],
  ]);
});

test('an if with an else takes the test that is shorter negated', () => {
  checkRows([
    [{}, 'function f(a,b){if(!a||!b)log(1);else log(2)}f(0,1);f(1,1);', 'function f(a,b){if(a&&b)log(2);else log(1)}f(0,1);f(1,1);'],
    [{}, 'function f(a,b){if(a<b)log(1);else log(2)}f(0,1);f(1,1);', 'function f(a,b){if(a<b)log(1);else log(2)}f(0,1);f(1,1);'],
    // The new consequent would take the else of the old one.
    [{}, 'function f(a,b){if(!a||!b)log(1);else if(b)log(2)}f(0,1);f(1,1);', 'function f(a,b){if(!a||!b)log(1);else if(b)log(2)}f(0,1);f(1,1);'],
  ]);
});

test('buffered writes join a for initialiser after its first write when neither sees the other', () => {
  const on = { sequences: true, reduce_vars: true };
  checkRows([
    [on, 'function f(n){var x,i;x=1;for(i=0;i<n;i++)log(i,x)}f(2);', 'function f(n){var x,i;for(i=0,x=1;i<n;i++)log(i,x)}f(2);'],
    [on, 'function f(n){var i,j;i=1;for(j=i;j<n;j++)log(j)}f(3);', 'function f(n){var i,j;for(i=1,j=i;j<n;j++)log(j)}f(3);'],
    [on, 'function f(n){var x,i=5;x=i;for(i=0;i<n;i++)log(i,x)}f(2);', 'function f(n){var x,i=5;for(x=i,i=0;i<n;i++)log(i,x)}f(2);'],
    // A call may read the counter; a global's setter may read the value.
    [on, 'var i=5;function g(){return i}function f(){var x;x=g();for(i=0;i<1;i++)log(x)}f();', 'var i=5;function g(){return i}function f(){var x;for(x=g(),i=0;i<1;i++)log(x)}f();'],
    [on, 'var x;Object.defineProperty(this,"i",{set(v){log("i",x)},get(){return 1}});x=1;for(i=0;i<1;);',
      'var x;for(Object.defineProperty(this,"i",{set(v){log("i",x)},get(){return 1}}),x=1,i=0;i<1;);'],
  ]);
});

test('RegExp reads its pattern and flags as strings', () => {
  const on = { evaluate: true, unsafe_regexp: true };
  checkRows([
    // Undefined is no pattern and no flags; a regular expression gives its source.
    [on, 'log(RegExp(void 0).source,RegExp("a",void 0).flags,RegExp(/a/g).source,RegExp(1).source);',
      'log(RegExp(void 0).source,RegExp("a",void 0).flags,RegExp(/a/g).source,RegExp(1).source);'],
  ]);
});

test('a default export loses a class name nothing reads', async () => {
  const { quarn } = require('../../quarn_ecma_transforms_testing/node/minify_rows.js');
  const o = JSON.stringify({ compress: { defaults: false, unused: true }, mangle: false, module: true });
  const rows = [
    ['export default class A{static m(){return 1}}', 'export default class{static m(){return 1}}'],
    ['export default class A{static m(){return A.name}}', 'export default class A{static m(){return A.name}}'],
    ['export default class A{static m(){return 2}}export const b=A.m();', 'export default class A{static m(){return 2}}export const b=A.m();'],
  ];
  const load = (code) => import('data:text/javascript,' + encodeURIComponent(code));
  for (const [input, expected] of rows) {
    const out = quarn.minifySync(o, 'a.mjs', input).code;
    assert.equal(out, expected);
    const [a, b] = [await load(input), await load(out)];
    assert.deepEqual([a.default.m(), a.b], [b.default.m(), b.b]);
  }
  const keep = JSON.stringify({ compress: { defaults: false, unused: true, keep_classnames: true }, mangle: false, module: true });
  assert.equal(quarn.minifySync(keep, 'a.mjs', rows[0][0]).code, rows[0][0]);
});

test('a function or class expression exported as the default prints as the declaration', async () => {
  const { quarn } = require('../../quarn_ecma_transforms_testing/node/minify_rows.js');
  const mod = { compress: { module: true }, mangle: false, module: true };
  const rows = [
    [mod, 'export default (function f() { return f.name; });', 'export default function f(){return f.name}'],
    [mod, 'export default (class K { m() { return K.name; } });', 'export default class K{m(){return K.name}}'],
    [mod, 'export default (function () { return 1; });', 'export default function(){return 1}'],
    [{ ...mod, compress: { toplevel: true } }, 'export default (function f() { return f.name; });', 'export default function f(){return f.name}'],
    [{ ...mod, compress: { top_retain: ['x'] } }, 'export default (class K { m() { return K.name; } });', 'export default class K{m(){return K.name}}'],
    // The declaration would bind the name in the module: not beside another
    // binding of that name, nor for a function that writes it.
    [mod, 'let f = String(1); export const v = f; export default (function f() { return f.name; });',
      'let f=String(1);export const v=f;export default(function f(){return f.name});'],
    [mod, 'export default (function f() { f = 2; return typeof f; });', null],
  ];
  const load = (code) => import('data:text/javascript,' + encodeURIComponent(code));
  const call = async (code) => {
    const m = await load(code);
    try {
      return [m.default.name, typeof m.default === 'function' && !m.default.prototype?.m ? m.default() : new m.default().m(), m.v];
    } catch (e) {
      return [m.default.name, e.constructor.name];
    }
  };
  for (const [options, input, expected] of rows) {
    const out = quarn.minifySync(JSON.stringify(options), 'a.mjs', input).code;
    if (expected !== null) assert.equal(out, expected, input);
    else assert.match(out, /^export default\(/, input);
    assert.deepEqual(await call(out), await call(input), `${input}\n=> ${out}`);
  }
});
