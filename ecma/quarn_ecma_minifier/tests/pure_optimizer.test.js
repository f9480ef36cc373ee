'use strict';
// The pure optimizer through minifySync: each rewrite alone behind its
// option (every other compress option off; the expression simplifier always
// runs), what stays, use-asm bodies, and
// a seeded check that constant folds print what the engine prints.
// Covers: src/compress/pure_optimizer_point.cpp, src/pure/booleans.cpp, src/pure/calls.cpp,
//   src/pure/drop_unused.cpp, src/pure/gather_vars.cpp, src/pure/helpers.cpp, src/pure/lexical.cpp,
//   src/pure/members.cpp, src/pure/methods.cpp, src/pure/names.cpp, src/pure/operators.cpp,
//   src/pure/pure_optimizer.cpp, src/pure/sequences.cpp, src/pure/shapes.cpp,
//   src/pure/stmt_list.cpp, src/pure/strings.cpp, src/pure/values.cpp
const test = require('node:test');
const assert = require('node:assert/strict');
const path = require('node:path');
const vm = require('node:vm');

const quarn = require(path.resolve(process.env.QUARN_ADDON || 'build/release/quarn.node'));

// Only the named compress options on; names kept so the output reads.
const only = (o) => JSON.stringify({ compress: { defaults: false, ...o }, mangle: false });
const min = (o, code) => quarn.minifySync(only(o), 'a.js', code).code;

// What a script logs, with values told apart exactly (-0, NaN, holes).
function show(v) {
  if (typeof v === 'number') return Object.is(v, -0) ? '-0' : String(v);
  if (typeof v === 'string') return JSON.stringify(v);
  if (Array.isArray(v)) {
    const parts = [];
    for (let i = 0; i < v.length; i++) parts.push(i in v ? show(v[i]) : '<hole>');
    return `[${parts.join(',')}]`;
  }
  if (v && typeof v === 'object') return `{${Object.keys(v).map((k) => `${k}:${show(v[k])}`).join(',')}}`;
  return `${typeof v}:${String(v)}`;
}
function run(code, globals = {}) {
  const lines = [];
  const context = vm.createContext({ ...globals, log: (...a) => lines.push(a.map(show).join(' ')) });
  try {
    vm.runInContext(code, context, { timeout: 5000 });
  } catch (e) {
    lines.push(`threw ${e && e.constructor && e.constructor.name}`);
  }
  return lines;
}

test('each rewrite alone behind its option, and what runs the same', () => {
  const rows = [
    // [options on, input, expected output]
    [{}, 'log(`abc`);', 'log("abc");'],
    [{}, 'log(`a\\u0062c`, `a\nb`);', 'log("abc",`a\nb`);'],
    [{}, 'log(null ?? 1, 0 ?? 2, `t` ?? 3, `${x}` ?? 4);', 'log(1,0,"t",`${x}`??4);'],
    [{}, 'var a = 1, b = 2, c = 3; log((a, b) + c);', 'var a=1,b=2,c=3;log(b+c);'],
    [{}, 'var a = 1, b = 2; log(!(a == b), !(a === b));', 'var a=1,b=2;log(a!=b,a!==b);'],
    [{}, 'log([1,,3].join("-"), [null, void 0, "x", 1.5].join(), [1, 2].join(null));', 'log("1--3",",,x,1.5","1null2");'],
    [{}, 'log([1]?.length, "ab"?.length, null?.x, (void 0)?.x.y, undefined?.());', 'log(1,2,void 0,void 0,void 0);'],
    [{}, 'log({...null, a: 1, ...undefined, ...void 0});', 'log({a:1});'],
    [{}, 'function f() { return arguments["1"] + arguments["01"] + arguments["4294967296"]; } log(f(1, 2));',
      'function f(){return arguments[1]+arguments["01"]+arguments["4294967296"]}log(f(1,2));'],
    [{ evaluate: true }, 'log(`a${1}`, `a${x}`, `a${1}b`);', 'log("a1",`a${x}`,"a1b");'],
    [{ evaluate: true, unsafe: true }, 'log(`a${x}`);', 'log("a"+x);'],
    [{ evaluate: true }, 'var a = 3; log(a * -5, a / -2);', 'var a=3;log(-5*a,-(a/2));'],
    [{ evaluate: true }, 'log((1.005).toFixed(2), (255).toString(16), (255).toString(), (1e21).toFixed(2), (2.5).toString(2));',
      'log("1.00","ff","255","1e+21",2.5.toString(2));'],
    [{ evaluate: true }, 'log((0).toPrecision(3), (123.456).toPrecision(2), (0.000001234).toPrecision(2), (999.9).toPrecision(3), (1).toExponential(), (1500).toExponential(void 0), (0.00015).toExponential(1), (1).toPrecision(101));',
      'log("0.00","1.2e+2","0.0000012","1.00e+3","1e+0","1.5e+3","1.5e-4",1..toPrecision(101));'],
    [{ evaluate: true }, 'log([1, 2, 3].slice(1), [1, 2, 3].slice(0, 2), [1, 2].slice(5), [1, ,3].slice(1));',
      'log([2,3],[1,2],[],[,3]);'],
    [{ evaluate: true }, 'log("abc".charCodeAt(1), "abc".codePointAt(0), "abc".charCodeAt(5), "abc".codePointAt(5), "Abc".toUpperCase(), "\u00c9".toLowerCase());',
      'log(98,97,NaN,"abc".codePointAt(5),"ABC","\\xc9".toLowerCase());'],
    // Past the end is the global NaN, also where a scope has its own; an
    // astral character leaves the positions to the engine.
    [{ evaluate: true }, 'function f(NaN) { return ["a\u00e9b".charCodeAt(3), "".charCodeAt(0), "a\ud83d\ude00".charCodeAt(9)]; } log(f(1));',
      'function f(NaN1){return[NaN,NaN,"a\\uD83D\\uDE00".charCodeAt(9)]}log(f(1));'],
    [{ evaluate: true }, 'log((function(){}).valueOf().length);', 'log((function(){}).length);'],
    [{ booleans: true }, 'log(!x || false, !y && true, !x || true, x || false);', 'log(!x,!y,!x||!0,x||!1);'],
    [{ conditionals: true }, 'var a = 1, b = 0; log(!a || true, !x || true, x ? (a || b) : b, x ? (a || b) : a);',
      'var a=1,b=0;log(!0,!x||true,x&&a||b,x?a||b:a);'],
    [{ booleans: true }, 'var a = 1, b = 2; log(delete (a, b), delete (1 / a), delete (1 / 2), delete (1 / 0 / 0), delete void 0, delete undefined, delete NaN, delete (1 / x));',
      'var a=1,b=2;log(!0,(1/a,!0),!0,(1/0/0,!0),!0,delete undefined,delete NaN,delete(1/x));'],
    [{}, 'log(x ? true : y, x ? false : y, x ? y : false, x ? y : true, y ? 1 : 2);', 'log(!!x||y,!x&&y,!!x&&y,!x||y,y?1:2);'],
    // The single negation takes the short way.
    [{}, 'log(x !== 1 ? false : y, x === 1 ? y : true, x < 1 ? false : y);', 'log(1===x&&y,1!==x||y,!(x<1)&&y);'],
    [{ sequences: 3 }, 'var c = 0, o = {}, f = () => 0; x = (f(), c) ? 1 : 2; o.p = (f(), c) ? 1 : 2; log(x, o.p);',
      'var c=0,o={},f=()=>0;f(),x=c?1:2,o.p=(f(),c)?1:2,log(x,o.p);'],
    [{}, 'function f() { return void 0; } function g() { return undefined; } function h() { return void x; } log(f(), g(), h());',
      'function f(){return}function g(){return}function h(){x}log(f(),g(),h());'],
    [{}, 'async function* f() { return void 0; } async function* g() { yield (() => { return void 0; })(); } log(typeof f, typeof g);',
      'async function*f(){return void 0}async function*g(){yield(()=>{return})()}log(typeof f,typeof g);'],
    [{}, 'log(-"5", +"  12 ", -"", +"0x10", +"abc", -"1e400", +"1_0");', 'log(-5,12,-0,16,NaN,-"1e400",NaN);'],
    [{}, 'var n = 0; for (var i = 0; i < 9; i++) if (i > 3) break; for (;;) if (n++ > 2) break; L: break L; log(i, n);',
      'var n=0;for(var i=0;i<9&&!(i>3);i++);for(;!(n++>2););log(i,n);'],
    [{ loops: true }, 'var n = 0; while (n < 3) n++; do n++; while (0); do { if (n++ > 6) break; } while (1); log(n);',
      'var n=0;for(;n<3;)n++;do n++;while(0);for(;!(n++>6););log(n);'],
    [{ drop_debugger: true }, 'debugger; log(1);', 'log(1);'],
    [{}, 'debugger; log(1);', 'debugger;log(1);'],
    [{}, 'var a, r, f = () => a; log((a = 1, a), (a = 2, f(), a), (r = /x/g, r), (a = 3, 0, a, a));',
      'var a,r,f=()=>a;log((a=1,1),(a=2,f(),a),r=/x/g,(a=3,3));'],
    [{ sequences: 3 }, 'var g; log((g = function () { return this; }, g.call(7)), (g = Math.max, g.apply(0, [1, 2])));',
      'var g;log((g=function(){return this}).call(7),(g=Math.max).apply(0,[1,2]));'],
    [{}, 'var a = 1, b = 0, o = { b: 2 }, f = () => 3, g = () => { a = 5; }; log(a == 1, o.b === 2, a * 3, f() | 1, a == !b, o.b == !1, a == void 0, o.b == void g(), a == undefined, a < 1);',
      'var a=1,b=0,o={b:2},f=()=>3,g=()=>{a=5};log(1==a,2===o.b,3*a,1|f(),!b==a,!1==o.b,void 0==a,o.b==void g(),void 0==a,a<1);'],
    [{ comparisons: true }, 'var a = 1, b = 2, o = { b: 2 }, f = () => 3; log(f() < 1, a < 1, o.b <= 2, a < b);', 'var a=1,b=2,o={b:2},f=()=>3;log(1>f(),a<1,o.b<=2,a<b);'],
    // The simple operand first for the other operators that allow it, and
    // neither that nor the sign out of a product for those that do not.
    [{}, 'var a = 1, o = { b: 2 }; log(a != 1, o.b !== 2, a ^ 3, a & 1, a - 1, a << 1, a % 2, a ** 2);',
      'var a=1,o={b:2};log(1!=a,2!==o.b,3^a,1&a,a-1,a<<1,a%2,a**2);'],
    [{ evaluate: true }, 'var a = 3; log(a % -2, a - -2, a ** -1, a * -5);', 'var a=3;log(a%-2,a- -2,a**-1,-5*a);'],
    [{ comparisons: true, unsafe_comps: true }, 'var a = 1, b = 2; log(a < b, b < a);', 'var a=1,b=2;log(b>a,b<a);'],
    [{}, 'var x = 1, y = 0, f = () => 0; if (f() || true) log(1); if (f() && false) log(2); if (x && true) log(3); if (false || y) log(4); if (true || y) log(5); if (false && y) log(6);',
      'var x=1,y=0,f=()=>0;if(f(),true)log(1);if(f(),false)log(2);if(x)log(3);if(y)log(4);if(true)log(5);if(false)log(6);'],
    [{ booleans: true }, 'var x = 0, f = () => 0; if (!5) log(1); if (!!x) log(2); if (typeof f()) log(3); if ("") log(4); if (7) log(5); if (null) log(6); if ([]) log(7); if (x ?? false) log(8); for (; !!x;) x--; while (typeof z) break; log(!!!x, !"");',
      'var x=0,f=()=>0;0;x&&log(2);f(),log(3);0;log(5);0;log(7);x&&log(8);for(;x;)x--;while(1)break;log(!x,!0);'],
    [{}, 'var x = 1, y = 0, f = () => 0; log(!x ? 1 : 2, (f() || true) ? 3 : 4, (x && true) ? 5 : 6);', 'var x=1,y=0,f=()=>0;log(x?2:1,(f(),3),x?5:6);'],
    [{ booleans: true }, 'var x = 1; log("s" ? 1 : 2, !!x ? 3 : 4, !!!x ? 5 : 6);', 'var x=1;log(1,x?3:4,x?6:5);'],
    [{ drop_console: true }, 'console.log(a); console.a.b(c); console["log"](d);', 'console["log"](d);'],
    [{ pristine_globals: true }, 'log(Boolean(), Boolean(x), Number(), String(), Object(), Array(), Array(3), Array("a"), Array(1, 2), new Error("e").message);',
      'log(false,!!x,0,"",{},[],[,,,],["a"],[1,2],Error("e").message);'],
    [{ pristine_globals: true }, 'log(Array(...[3]), Array(7), Number(x), String(x));', 'log([,,,],Array(7),Number(x),String(x));'],
    [{ pristine_globals: true, unsafe: true, unsafe_math: true }, 'log(Number(x), String(x));', 'log(+x,x+"");'],
    // Patterns that are valid with any flags only: RegExp("(") throws when
    // run, /(/ is an early error of the whole script.
    [{ pristine_globals: true }, 'var s = String(x); log("" + RegExp("ab"), "" + RegExp("a_1", "gi"), "" + RegExp("a", "gg"), "" + RegExp("", "g"), "" + RegExp("a", "s"), "" + RegExp("a+"), "" + new RegExp("a", "g"), "" + new RegExp(s), "" + new RegExp(s + ""));',
      'var s=String(x);log(""+/ab/,""+/a_1/gi,""+RegExp("a","gg"),""+RegExp("","g"),""+RegExp("a","s"),""+RegExp("a+"),""+/a/g,""+new RegExp(s),""+RegExp(s+""));'],
    [{ pristine_globals: true, ecma: 2018 }, 'log("" + RegExp("a", "s"), "" + RegExp("a", "yusmig"));', 'log(""+/a/s,""+/a/gimsuy);'],
    // An else-if that only exits moves into the else block, unless the
    // block's own lexical names would then be in its scope.
    [{}, 'function f(a, b) { if (a) log(1); else if (b) return; else log(2); log(3); } function g(a, b) { if (a) log(1); else if (b) return b; else { let b = 2; log(b); } } for (var i of [1, 2, 3]) { if (i > 2) log(0); else if (i == 1) continue; else log(i); } f(0, 0); f(0, 1); f(1, 0); g(0, 1);',
      'function f(a,b){if(a)log(1);else{if(b)return;log(2)}log(3)}function g(a,b){if(a)log(1);else if(b)return b;else{let b=2;log(b)}}for(var i of[1,2,3])if(i>2)log(0);else{if(1==i)continue;log(i)}f(0,0);f(0,1);f(1,0);g(0,1);'],
    // An arrow property as a method only where it reads no this,
    // arguments, super or new.target of its own.
    [{ unsafe_methods: true }, 'function m() { return { f: () => { log(1); return 1; }, g: () => { return this; }, h: () => { return arguments.length; }, k: async (a, b = 1) => { await a; } }; } var o = m.call({ t: 1 }, 5); log(o.f(), o.g(), o.h(), typeof o.k);',
      'function m(){return{f(){log(1);return 1},g:()=>this,h:()=>arguments.length,async k(a,b=1){await a}}}var o=m.call({t:1},5);log(o.f(),o.g(),o.h(),typeof o.k);'],
    [{ evaluate: true }, 'log([`a${x}`, "b", , "c`$"].join("-"), [`${x}`].join(), [x, "a"].join("-"), [`${x}`, "b"].join(null));',
      'log(`a${x}-b--c\\`$`,`${x}`,[x,"a"].join("-"),`${x}nullb`);'],
    // Past the end of a literal an index reads undefined; a name may have
    // been added to a prototype (String.prototype.x = 1), so it stays.
    [{ pristine_globals: true }, 'function f() { log("f"); return 2; } log("abc".foo, "abc".length, "abc"[5], "abc"[-1], [1, 2][5], [f(), 2][5], [1, 2].length, [1, f(), 2].join === [].join, [f()].join === [].join, ({a: 1, b: f()}).c, ({a: 1}).toString === Object.prototype.toString, ({__proto__: {c: 1}}).c, ({"01": 5})["01"], [5, 6]["01"]);',
      'function f(){log("f");return 2}log("abc".foo,3,void 0,void 0,void 0,void f(),2,[f()].join===[].join,[f()].join===[].join,{a:1,b:f()}.c,{}.toString===Object.prototype.toString,1,5,[5,6]["01"]);'],
    [{ pristine_globals: true }, 'var o = {}; [1][5] = 2; for ([1][0] in o); log([1][5]++, typeof [1][5]);', 'var o={};[1][5]=2;for([1][0]in o);log([1][5]++,"undefined");'],
  ];
  for (const [o, input, expected] of rows) {
    const label = `${JSON.stringify(o)} ${input}`;
    const out = min(o, input);
    assert.equal(out, expected, label);
    const globals = { x: 7, y: 0 };
    assert.deepEqual(run(out, globals), run(input, globals), label);
  }
});

// strings.cpp: joins of known strings and templates, and the empty string
// as an operand; an operand whose type is not known to be a string stays.
test('strings: known strings and templates joined, empty operands dropped', () => {
  const rows = [
    [{}, 'var s = String(x); log("a" + ("b" + s), s + "b" + "c", "" + s, s + "", (s + 1) + "c", "a" + (1 + s));',
      'var s=String(x);log("ab"+s,s+"bc",""+s,s+"",s+1+"c","a"+(1+s));'],
    [{}, 'var s = `${x}`; log(`a${s}` + "b", "a" + `${s}b`, `a${s}` + `${s}b`, "" + `${x}`, `${s}` + "");',
      'var s=`${x}`;log(`a${s}b`,`a${s}b`,`a${s}${s}b`,`${x}`,`${s}`);'],
    [{}, 'var s = String(x); log("a" + ("" + s), ("a" + s) + "", `a${`b${x}c`}d`, `a${1}`);',
      'var s=String(x);log("a"+s,"a"+s,`ab${x}cd`,"a1");'],
  ];
  for (const [o, input, expected] of rows) {
    const label = `${JSON.stringify(o)} ${input}`;
    const out = min(o, input);
    assert.equal(out, expected, label);
    const globals = { x: 7, y: 0 };
    assert.deepEqual(run(out, globals), run(input, globals), label);
  }
});

test('unused values shrink to their effects, and what must stay stays', () => {
  const rows = [
    [{ unused: true }, 'var a = 1; 1; 0; 1e-320; 1e400; a; Math; "use strict"; "abc"; "@quarn/helpers x"; log(a);',
      'var a=1;"use strict";"abc";log(a);'],
    [{ unused: true }, 'var a = 1; a = a; true, null, 1n; void log(1); log(void a, void 2);', 'var a=1;void log(1);log(void 0,void 0);'],
    // Reads that may throw (a lexical binding before its declaration ran)
    // and code that may hold an early error stay.
    [{ unused: true, side_effects: true }, 'let b = 1; b; typeof b; class C {} C; (function () {}); 0, function () {}; /x/; log(b);',
      'let b=1;b;typeof b;class C{}C;(function(){});(function(){});/x/;log(b);'],
    [{ side_effects: true }, 'var a = 1; Math; foo; arguments.length; !a; void a; a || log(1); a && log(2); log(a);',
      'var a=1;foo;a||log(1);a&&log(2);log(a);'],
    [{ side_effects: true }, 'function g() { arguments.length; arguments.callee; return 1; } log(g());',
      'function g(){arguments.callee;return 1}log(g());'],
    [{ side_effects: true }, 'var a = 1; ` ${a}`; `${log(1)}${2}`; +a; log(a);', 'var a=1;` ${a}`;`${log(1)}2`;+a;log(a);'],
    // An update gives a BigInt for a BigInt, which then meets a Number.
    [{ unused: true, side_effects: true }, 'var a = 1, i = 0, f = () => 3; a + f(); 1 + 2; a === f(); i++ + 1; log(a, i);',
      'var a=1,i=0,f=()=>3;a+f();f();i+++1;log(a,i);'],
    [{ unused: true, side_effects: true }, 'var i = 0n; try { i++ + 1; -i * 2; } catch (e) { log(e.name); } log(i);',
      'var i=0n;try{i+++1;2*-i}catch(e){log(e.name)}log(i);'],
    [{ side_effects: true, pristine_globals: true, unused: true },
      'var f = () => (log("f"), 1), b = [2]; [f(), ...b, 1]; [f(), 1]; ({a: f(), ["k"]: 1}); ({get x() {}}); new Map(); new Set(b); Array.isArray; Array(1, f()); Array(-1); Number(f()); new String("a"); ({a: 1})["a" + f()];',
      'var f=()=>(log("f"),1),b=[2];[f(),...b];f();f();({get x(){}});new Set(b);f();Array(-1);Number(f());"a"+f();'],
    [{ side_effects: true, unused: true }, '(function () { if (x) return log(1); return 2; })(); (function f() { f; return 1; })(); (() => 1)(); (async () => 1)();',
      '(function(){if(x)log(1)})();(()=>0)();(async()=>1)();'],
    [{ collapse_vars: true }, 'var a; (a = log(1), a); log(a);', 'var a;a=log(1);log(a);'],
    // A callee or a delete operand keeps its sequence form.
    [{}, 'var a = 1, o = { f() { return this; } }; log((a, o.f)() === o, delete (a, a));', 'var a=1,o={f(){return this}};log((0,o.f)()===o,delete(0,a));'],
    [{ unused: true }, 'var o = { x: 1 }; with (o) { x; } log(1);', 'var o={x:1};with(o)x;log(1);'],
    [{}, 'var a, b, a, c = 1, c, {d} = {}, d; log(a, b, c, d);', 'var a,b,c=1,c,{d}={},d;log(a,b,c,d);'],
  ];
  for (const [o, input, expected] of rows) {
    const label = `${JSON.stringify(o)} ${input}`;
    const out = min(o, input);
    assert.equal(out, expected, label);
    const globals = { x: 7, y: 0 };
    assert.deepEqual(run(out, globals), run(input, globals), label);
  }
});

test('statement lists: dead branches, unreachable code, blocks, joined declarations, early exits', () => {
  const rows = [
    [{ unused: true }, 'if (1) log(1); else { var a; log(2); } if (0) { var b = log(3); } if (x) log(4); if (0) { function q() {} } log(a, b);',
      'var a;log(1);var b;if(x)log(4);if(0){function q(){}}log(a,b);'],
    [{ dead_code: true }, 'function f() { log(1); return 2; log(3); var c = 1; function d() {} } log(f());',
      'function f(){log(1);var c;return 2;function d(){}}log(f());'],
    [{ dead_code: true }, 'function f() { return 1; let z = 2; } function g() { if (x) { log(1); return; } return; } log(f(), g());',
      'function f(){return 1}function g(){if(x)log(1)}log(f(),g());'],
    [{ dead_code: true }, 'function f(a) { for (var v of a) { if (v) return; } return; } function g() { switch (x) { case 7: return; } return; } log(f([0, 1]), g());',
      'function f(a){for(var v of a)if(v)break}function g(){switch(x){case 7:break}}log(f([0,1]),g());'],
    // A finally block's exit overrides the try block's and stops a throw.
    [{ dead_code: true }, 'function f() { try { return log(1); } catch (e) {} return log(1); } function g() { try { throw 1; } finally { return; } return; } log(f(), g());',
      'function f(){try{return log(1)}catch(e){}return log(1)}function g(){try{throw 1}finally{return}}log(f(),g());'],
    [{}, '{ var a = 1; log(a); } { let b = 2; log(b); } { class A {} } { function g() {} } { "use strict"; }',
      'var a=1;log(a);{let b=2;log(b)}{class A{}}{function g(){}}'],
    [{}, 'var n = 0; for (; n < 3;) { n++; continue; } L: for (; n < 5;) { n++; continue L; } M: for (;;) { if (n++ > 7) break M; continue M; } log(n);',
      'var n=0;for(;n<3;)n++;for(;n<5;)n++;M:for(;;)if(n++>7)break M;log(n);'],
    [{}, 'var n = 0; for (var i = 0; i < 5; i++) { if (i % 2) continue; n += i; log(n); } log(n);',
      'var n=0;for(var i=0;i<5;i++)if(!(i%2)){n+=i;log(n)}log(n);'],
    [{ join_vars: true }, 'var a = 1; var b = 2; "use strict"; var c = 3; for (var i = 0; i < 1; i++) {} let d; let e; const f = 1; log(a, b, c, d, e, f);',
      'var a=1,b=2;"use strict";for(var c=3,i=0;i<1;i++);let d,e;const f=1;log(a,b,c,d,e,f);'],
    [{ loops: true }, 'var n = 0; for (;;) { if (n > 2) break; n++; } for (; n < 9;) { if (n % 2) n++; else break; n += 3; } log(n);',
      'var n=0;for(;!(n>2);)n++;for(;n<9&&n%2;){n++;n+=3}log(n);'],
    [{ dead_code: true }, 'var n = 0; L: { if (x) break L; n++; } M: { if (y) n--; else break M; n += 5; } log(n);',
      'var n=0;if(!x)n++;if(y){n--;n+=5}log(n);'],
    [{ booleans: true }, 'var a = 1, b = 0; !(a && b) || log(1); !(!(!a || !b)) || log(2);', 'var a=1,b=0;!(a&&b)||log(1);!a||!b||log(2);'],
    [{}, 'function f() { return [...arguments].join(); } log(f(...[1, , 2], ...[x]), f(...[...[3]]));', 'function f(){return[...arguments].join()}log(f(1,void 0,2,x),f(3));'],
    [{ unsafe_arrows: true, ecma: 2015 }, 'var f = function (a) { return a + 1; }, g = function () { return this; }, h = function () { return arguments.length; }, C = new (function () { this.a = 1; })(), k = function k() { return 2; }; log(f(1), typeof g(), h(1, 2), C.a, k());',
      'var f=a=>a+1,g=function(){return this},h=function(){return arguments.length},C=new function(){this.a=1},k=function k(){return 2};log(f(1),typeof g(),h(1,2),C.a,k());'],
    [{}, 'var a = 1, b = 0; log(!a ? 1 : 2, !(a && b) ? 3 : 4, a != 1 ? 5 : 6);', 'var a=1,b=0;log(a?2:1,a&&b?4:3,1!=a?5:6);'],
    [{ unsafe_symbols: true }, "log(typeof Symbol('x', 1), Symbol('y', log(2)).toString(), Symbol(log(3), 4).toString());",
      'log(typeof Symbol(),Symbol("y",log(2)).toString(),Symbol(log(3)).toString());'],
    [{ arrows: true }, 'var o = { f() { return 1; }, g() { return this.x; }, h() { return arguments[0]; }, *j() { return 1; }, k() { log(1); return 2; }, async l(a = 1) { return a; }, x: 3 }; log(o.f(), o.g(), o.h(4), o.j().next().value, o.k(), typeof o.l);',
      'var o={f:()=>1,g(){return this.x},h(){return arguments[0]},*j(){return 1},k(){log(1);return 2},l:async(a=1)=>a,x:3};log(o.f(),o.g(),o.h(4),o.j().next().value,o.k(),typeof o.l);'],
    // Bare var names gather in one declaration; let ones keep their dead zones.
    [{ collapse_vars: true }, '"use strict"; var a = 1; log(a); var b; if (x) { var c; } let d; log(b, c); let e; log(d, e);',
      '"use strict";var b,c,a=1;log(a);if(x);let d;log(b,c);let e;log(d,e);'],
    // Also from blocks that hold functions, nested.
    [{ collapse_vars: true }, 'function t() { { function h() {} log(h.name); var a; f(); var b = 1; log(a, b); { function k() {} var c; log(k.name, c); } } } var f = () => {}; t();',
      'function t(){{var a,c;function h(){}log(h.name);f();log(a,1);{function k(){}log(k.name,c)}}}var f=()=>{};t();'],
    [{ if_return: true, booleans: true }, 'function f() { log(1); if (x) return; log(2); log(3); } function g() { if (x) return; function h() {} log(h); } function k() { if (x) return; let y = 1; log(y); } f(); g(); k();',
      'function f(){log(1);if(!x){log(2);log(3)}}function g(){!x&&log(h);function h(){}}function k(){if(x)return;let y=1;log(y)}f();g();k();'],
    [{ dead_code: true }, 'function f() { log(1); return; } function g() { return void log(2); } var h = () => { return x + 1; }; f(); g(); log(h());',
      'function f(){log(1)}function g(){log(2)}var h=()=>x+1;f();g();log(h());'],
  ];
  for (const [o, input, expected] of rows) {
    const label = `${JSON.stringify(o)} ${input}`;
    const out = min(o, input);
    assert.equal(out, expected, label);
    const globals = { x: 7, y: 0 };
    assert.deepEqual(run(out, globals), run(input, globals), label);
  }
});

test('calls annotated pure, and calls of functions declared free of effects, go when unused', () => {
  // Each annotation on a line of its own: on the line of an earlier
  // statement it is that statement's trailing comment. The printer keeps
  // comments where they stood, so the rows compare the code without them.
  const rows = [
    // [options on, input, expected output, what it logs]
    [{}, 'var a = 1;\n/*#__PURE__*/ f(a, g());\nlog(1);', 'var a=1;g();log(1);', ['g', '1']],
    [{}, '/*#__PURE__*/ new F(g(), ...[h()]);\nlog(1);', 'g(),[h()];log(1);', ['g', 'h', '1']],
    [{}, '/*#__PURE__*/ f(...s);\nlog(1);', '[...s];log(1);', ['s', '1']],
    [{}, '/*#__PURE__*/ t`a${g()}b`;\nlog(1);', 'g();log(1);', ['g', '1']],
    [{}, 'var x = /*#__PURE__*/ f(g()), y = (/*#__PURE__*/ f(), 2);\nlog(x, y);', 'var x=f(g()),y=2;log(x,y);', ['g', 'f', '1 2']],
    [{}, '/*#__NO_SIDE_EFFECTS__*/ function k(v) { log("k"); return v; }\nk(g());\nlog(k(1));',
      'function k(v){log("k");return v}g();log(k(1));', ['g', 'k', '1']],
    [{ side_effects: true, unused: true }, 'for (/*#__PURE__*/ f(g()); 0;);\nvoid /*#__PURE__*/ f(h());', 'for(g();0;);h();', ['g', 'h']],
  ];
  for (const [o, input, expected, logs] of rows) {
    const out = min(o, input).replace(/\/\*#__PURE__\*\/\s*/g, '');
    assert.equal(out, expected, input);
    const lines = [];
    const log = (...a) => lines.push(a.join(' '));
    const named = (name, v) => (...a) => { log(name); return v ?? a.length; };
    const s = { *[Symbol.iterator]() { log('s'); } };
    const context = vm.createContext({ log, s, f: named('f'), g: named('g'), h: named('h'), t: named('t'), F: function () { log('F'); } });
    vm.runInContext(out, context);
    assert.deepEqual(lines, logs, out);
  }
});

test('property names and templates in their shortest forms', () => {
  const rows = [
    [{ properties: true }, "var a = { if: 1, _x: 2, $a1: 3, 'b-c': 4, 1: 5 }; log(a['if'], a['_x'], a['$a1'], a['b-c'], a['1'], 'x'['length'], [1]['length']);",
      'var a={if:1,_x:2,$a1:3,"b-c":4,1:5};log(a.if,a._x,a.$a1,a["b-c"],a["1"],1,1);'],
    [{ properties: true, evaluate: true }, "var a = { ab1: 1 }; log('x'['length'], a['ab1']);", 'var a={ab1:1};log(1,a.ab1);'],
    [{ computed_props: true }, "log({['1']: 1, [1.5]: 2, [-1]: 3, ['constructor']: 4, ['a b']: 5, ['if']: 6, ['__proto__']: 7});",
      'log({1:1,1.5:2,[-1]:3,["constructor"]:4,"a b":5,if:6,["__proto__"]:7});'],
    [{}, "var o = {'a b': 1, '007': 2, '0': 3, '4294967296': 4, 'à': 5, 'if': 6, '__proto__': null}; var {'a b': q, '0': r} = o; log(o, q, r, Object.getPrototypeOf(o));",
      'var o={"a b":1,"007":2,0:3,"4294967296":4,à:5,if:6,__proto__:null};var{"a b":q,0:r}=o;log(o,q,r,Object.getPrototypeOf(o));'],
    [{}, 'log(`a${"b"}c`, `a${"`$"}c${x}`, "ab" + `c${x}`, `${x}a` + "b", `a${x}b` + `c${y}d`, `a${`b${x}d`}e`, "a\\101" + `${x}`, `a${"${x}"}b`, "${" + `${x}`);',
      'log("abc",`a\\`$c${x}`,`abc${x}`,`${x}ab`,`a${x}bc${y}d`,`ab${x}de`,`aA${x}`,"a${x}b",`\\${${x}`);'],
    // Nested templates flatten whole, up to one with an escape or a tag.
    [{}, 'log(`a${`b${`c${x}d`}e`}f`, `a${`b${`c${x}d${y}`}e`}f`, `a${`b\\n${`c${x}${y}`}`}`, `a${t`b${`c${x}${y}`}`}`);',
      'log(`abc${x}def`,`abc${x}d${y}ef`,`a${`b\nc${x}${y}`}`,`a${t`b${`c${x}${y}`}`}`);'],
    [{ evaluate: true, unsafe: true }, 'log(`x${`p${y}q`}`, `x${`${`p${y}`}${x}`}`, `a${`b${`c${x}`}`}`, `a${`b${x}${`c${y}`}`}`, `${`${`${x}`}`}`);',
      'log(`xp${y}q`,`x${"p"+y}${x}`,"abc"+x,`ab${x}${"c"+y}`,""+x);'],
    [{ evaluate: true }, 'log(`a${`b${`c${1}`}`}`, `a${`b${`c${x}${1}`}`}d`, `a${`${`c${x}`}${y}`}`);',
      'log("abc1",`abc${x}1d`,`ac${x}${y}`);'],
    [{}, 'log(typeof x === "number", x === y, typeof x !== typeof y);', 'log("number"==typeof x,x===y,typeof x!==typeof y);'],
    [{ comparisons: true }, 'var a = [1], b = [2]; log(a.length === b.length, !a === !b, typeof a === typeof b);',
      'var a=[1],b=[2];log(a.length===b.length,!a==!b,typeof a==typeof b);'],
  ];
  for (const [o, input, expected] of rows) {
    const label = `${JSON.stringify(o)} ${input}`;
    const out = min(o, input);
    assert.equal(out, expected, label);
    const globals = { x: 7, y: 0 };
    assert.deepEqual(run(out, globals), run(input, globals), label);
  }
});

test('nothing changes with every option off, and use-asm bodies keep their shape', () => {
  const code = 'function f(){"use asm";return`abc`??1}log(`abc`);';
  assert.equal(min({}, code), 'function f(){"use asm";return`abc`??1}log("abc");');
  assert.equal(min({}, `"use asm";log(\`abc\`);`), '"use asm";log(`abc`);');
  const plain = 'var a=1;function g(b){return b*a}log(g(2));';
  assert.equal(min({}, plain), plain);
});

test('long lists visited on the pool print what one thread prints', (t) => {
  const { execFileSync } = require('node:child_process');
  const fs = require('node:fs');
  if (!fs.existsSync('/usr/bin/taskset')) return t.skip('no taskset');
  // Through a compilation that gives pool jobs arenas: lists of 3,000
  // statements, arguments and sequence elements, each with rewrites.
  const script = `
    const quarn = require(${JSON.stringify(path.resolve(process.env.QUARN_ADDON || 'build/release/quarn.node'))});
    const n = 3000, parts = [];
    for (let i = 0; i < n; i++) parts.push(\`if (\${i % 3}) log(\\\`a\\\${"\${i}"}\\\`, x["k\${i}"], [\${i}, , 2].join("-"), (\${i}.5).toFixed(1)); var v\${i}, v\${i}; { var w\${i} = \${i}; }\`);
    const args = Array.from({ length: n }, (_, i) => \`"\${i}" + \\\`t\\\`\`).join(', ');
    const src = \`function f(x) { \${parts.join('\\n')} return void log(1); }\\nlog(f({}), (\${args}), \${args});\`;
    // Long array and object literals too.
    const elems = Array.from({ length: n }, (_, i) => '"' + i + '" + "t"').join(', ');
    const props = Array.from({ length: n }, (_, i) => 'k' + i + ': [' + i + ', , 2].join("-")').join(', ');
    // A long sequence with nested ones, and a long block spliced into its list.
    const nested = Array.from({ length: n }, (_, i) => i % 2 ? \`(a\${i}(), b\${i})\` : \`c\${i}()\`).join(', ');
    const block = Array.from({ length: n }, (_, i) => \`log("\${i}" + "u"); var u\${i};\`).join(' ');
    const all = src + '\\nlog([' + elems + '], {' + props + '});\\n(' + nested + ');\\n{' + block + '} if (0) log(0);';
    const compiler = new quarn.Compiler({ quarn: JSON.stringify({ jsc: { minify: { compress: {}, mangle: false } } }), extensions: {} });
    process.stdout.write(compiler.transformSync('/src/a.js', all).code);`;
  const one = execFileSync('/usr/bin/taskset', ['-c', '0', process.execPath, '-e', script], { maxBuffer: 1 << 26 }).toString();
  const many = execFileSync(process.execPath, ['-e', script], { maxBuffer: 1 << 26 }).toString();
  assert.ok(one.includes('log("a1",x.k1,"1--2","1.5")') || one.includes('log("a1", x.k1, "1--2", "1.5")'), one.slice(0, 300));
  assert.ok(one.includes('"1t"') && /k1: ?"1--2"/.test(one), one.slice(-300));
  assert.ok(/c0\(\), ?a1\(\), ?b1, ?c2\(\)/.test(one) && /log\("1u"\)/.test(one) && !/\{ *log\("0u"\)/.test(one), one.slice(-300));
  assert.equal(many, one);
});

test('deep input goes through the stack guard', () => {
  const n = 2000;
  const shapes = [
    'void ' + '(a || '.repeat(n) + 'b' + ')'.repeat(n) + ';',
    '(a, '.repeat(n) + 'b' + ')'.repeat(n) + ';',
    '!'.repeat(10 * n) + 'a;',
    '`${'.repeat(n) + 'a' + '}`'.repeat(n) + ';',
    '(function () { '.repeat(n) + 'f();' + '})();'.repeat(n),
    'if (a) '.repeat(n) + 'f();',
  ];
  for (const s of shapes) assert.ok(quarn.minifySync(only({ unused: true, side_effects: true, booleans: true }), 'a.js', s).code.length > 0);
  assert.equal(min({}, '{'.repeat(n) + 'var q; f();' + '}'.repeat(n)), 'var q;f();');
});

test('async calls on the workers print what the sync call prints', async () => {
  const sources = Array.from({ length: 64 }, (_, i) =>
    `log([${i},,${i + 1}].join("-"), (${i}.5).toFixed(1), \`t${i}\`, null ?? ${i});`);
  const o = only({ evaluate: true });
  const sync = sources.map((s) => quarn.minifySync(o, 'a.js', s).code);
  const async = await Promise.all(sources.map((s) => quarn.minify(o, 'a.js', s)));
  assert.deepEqual(async.map((r) => r.code), sync);
});

// A small seeded generator: the same expressions on every run.
function rng(seed) {
  let s = seed >>> 0;
  return () => {
    s = (s + 0x6d2b79f5) >>> 0;
    let t = s;
    t = Math.imul(t ^ (t >>> 15), t | 1);
    t ^= t + Math.imul(t ^ (t >>> 7), t | 61);
    return ((t ^ (t >>> 14)) >>> 0) / 4294967296;
  };
}

test('constant folds evaluate as the engine does (seeded, 4,000 expressions)', () => {
  const rand = rng(0x5eed);
  const pick = (xs) => xs[Math.floor(rand() * xs.length)];
  const receivers = ['0', '1', '0.1', '0.5', '1.005', '1.45', '123.456', '1e21', '9.99e20', '1e-7', '5e-324',
    '1.7976931348623157e308', '9007199254740993', '4294967295', '255', '2.5', '1e100', '0.000001', '123456789012345680000'];
  const digitArgs = ['', '0', '1', '2', '5', '10', '15', '20', '21', '100', '101', '-1', '-0', '2.9', 'NaN', 'void 0', '"3"', 'null', '1e21'];
  const radixArgs = ['', '2', '8', '10', '16', '36', '37', '1', '0', '10.5', '2.5', 'void 0', '"16"', '-0', 'NaN'];
  const strings = ['""', '"abc"', '"ABC def"', '"\\u00e9t\\u00e9"', '"a\\ud83d\\ude00b"', '"\\ud83d\\ude00"', '"\\ud800x"', '"x\\u0130y"', '"\\u00df"'];
  const indices = ['0', '1', '2', '3', '-1', '1.5', '-0', '100'];
  const elems = ['', '1', '-0', '"a"', 'null', 'void 0', 'undefined', '"\\ud83d\\ude00"', '1e21', '0.1', 'NaN'];
  const seps = ['', '""', '"-"', 'null', 'void 0', 'undefined', '"\\ud83d\\ude00"', '","'];
  const gen = () => {
    switch (Math.floor(rand() * 9)) {
      case 0: return `(${pick(receivers)}).toFixed(${pick(digitArgs)})`;
      case 7: return `(${pick(receivers)}).${pick(['toPrecision', 'toExponential'])}(${pick(digitArgs)})`;
      case 1: return `(${pick(receivers)}).toString(${pick(radixArgs)})`;
      case 2: return `${pick(strings)}.${pick(['charCodeAt', 'codePointAt'])}(${pick(indices)})`;
      case 3: return `${pick(strings)}.${pick(['toUpperCase', 'toLowerCase'])}()`;
      case 4: {
        const n = Math.floor(rand() * 5);
        const xs = Array.from({ length: n }, () => pick(elems));
        const trailing = xs.length && xs[xs.length - 1] === '' ? ',' : '';
        return `[${xs.join(',')}${trailing}].join(${pick(seps)})`;
      }
      case 5: {
        const n = Math.floor(rand() * 5);
        const xs = Array.from({ length: n }, () => pick(elems));
        const trailing = xs.length && xs[xs.length - 1] === '' ? ',' : '';
        const args = Array.from({ length: Math.floor(rand() * 3) }, () => pick(['0', '1', '2', '-0', '3.7', '10', '"1"']));
        return `[${xs.join(',')}${trailing}].slice(${args.join(',')})`;
      }
      case 6:
        return `${pick(['+', '-'])}${pick(['""', '" 12 "', '"0x1F"', '"0b101"', '"0o17"', '"1e3"', '".5"', '"5."', '"-0"', '"\\u00a012\\u2028"', '"\\ufeff7"', '"Infinity"', '"-Infinity"', '"1e400"', '"12px"', '"\\t\\n3"', '"00012"', '"1_000"', '"0x"', '"+0x10"', '"9007199254740993"'])}`;
      default:
        return `\`${pick(['', 'a', '\\u00e9', '\\ud83d\\ude00'])}\${${pick(['1', '-0', '"x"', 'null', '1e21', '0.1'])}}\` + ${pick(['""', '"b"'])}`;
    }
  };
  let folded = 0;
  for (let batch = 0; batch < 20; batch++) {
    const exprs = Array.from({ length: 200 }, gen);
    // Each expression alone, so one throw does not hide the others.
    const src = exprs.map((e) => `try { log(${e}); } catch (e) { log("threw " + e.constructor.name); }`).join('\n');
    const out = min({ evaluate: true, pristine_globals: true }, src);
    const want = run(src);
    const got = run(out);
    assert.equal(got.length, want.length);
    for (let i = 0; i < want.length; i++) assert.equal(got[i], want[i], exprs[i]);
    const calls = /\.(toFixed|toPrecision|toExponential|toString|join|slice|charCodeAt|codePointAt|toUpperCase|toLowerCase)\(/g;
    folded += (src.match(calls) || []).length - (out.match(calls) || []).length;
  }
  // The check is worth something only when most calls fold.
  assert.ok(folded > 1200, `folded ${folded}`);
});

test('random expressions run the same after the rewrites, getters and calls included (seeded)', () => {
  const rand = rng(0xb001);
  const pick = (xs) => xs[Math.floor(rand() * xs.length)];
  const leaves = ['a', 'b', 'o.p', 'f()', '0', '1', '-0', '"x"', '""', 'null', 'void 0', 'undefined', 'true', 'false', 'NaN', '[1,,2]', '"5"', '`t`'];
  const gen = (d) => {
    if (d <= 0 || rand() < 0.25) return pick(leaves);
    const x = () => gen(d - 1);
    switch (Math.floor(rand() * 12)) {
      case 0: return `(${x()} ${pick(['==', '!=', '===', '!==', '<', '<=', '>', '*', '|', '&', '^', '/', '+', '-'])} ${x()})`;
      case 1: return `(${x()} ${pick(['&&', '||', '??'])} ${x()})`;
      case 2: return `(!${x()})`;
      case 3: return `(${x()} ? ${x()} : ${x()})`;
      case 4: return `(${x()}, ${x()})`;
      case 5: return `(typeof ${x()})`;
      case 6: return `\`a\${${x()}}\``;
      case 7: return `(- ${x()})`;
      case 8: return `(a = ${x()})`;
      case 9: return `(${x()})?.length`;
      case 10: return `(delete ${x()})`;
      default: return `(${x()} ? true : false)`;
    }
  };
  const o = { booleans: true, comparisons: true, conditionals: true, evaluate: true, sequences: 3, loops: true, pristine_globals: true };
  // The getter and the function log when they run, so a dropped or
  // reordered read shows.
  const args = ['1, "2", {p: 3}, () => 4',
    'null, 0, {get p() { log("get"); return 0; }}, () => { log("call"); return ""; }',
    '{valueOf() { return 2; }}, {toString() { return "s"; }}, {p: null}, () => null'];
  for (let batch = 0; batch < 80; batch++) {
    const exprs = Array.from({ length: 20 }, () => gen(4));
    const body = exprs.map((e) => `try { log(${e}); } catch (e) { log("threw " + e.constructor.name); } if (${e}) log("T"); else log("F");`).join('\n');
    const src = `function run(a, b, o, f) {\n${body}\n}`;
    const out = min(o, src);
    for (const a of args) assert.deepEqual(run(`${out}\nrun(${a});`), run(`${src}\nrun(${a});`), `${a}\n${src}`);
  }
});

test('member reads on literals evaluate as the engine does (seeded, 2,000 reads)', () => {
  const rand = rng(0x11ae);
  const pick = (xs) => xs[Math.floor(rand() * xs.length)];
  const literals = ['""', '"abc"', '"\\u00e9t\\u00e9"', '"\\ud83d\\ude00"', '"a\\ud83d\\ude00b"', '[]', '[1, 2]', '[1, , 3]', '[, ]',
    '[f(), 2]', '[f(), f()]', '[1, f(), 2]', '[-0, NaN]', '({})', '({a: 1})', '({a: 1, b: f()})', '({1: "x", "01": "y"})',
    '({__proto__: {c: 1}})', '({"__proto__": {a: 2}})', '({__proto__: null})', '({1.5: 3, 1e21: 4})', '({toString: 5})',
    '(f(), [1])', '(0, "ab")'];
  const keys = ['.foo', '.length', '.join', '.toString', '.constructor', '.__proto__', '.a', '.c', '.valueOf', '.yield',
    '[0]', '[1]', '[2]', '[5]', '[-1]', '[-0]', '[1.5]', '[NaN]', '[1e21]', '["0"]', '["1"]', '["01"]', '["1.0"]', '["-0"]',
    '["length"]', '["foo"]', '["__proto__"]', '["" + "a"]', '[Infinity]', '["Infinity"]'];
  // What a read gives, told apart: functions by name, objects by their own keys.
  const src = Array.from({ length: 2000 }, () => `${pick(literals)}${pick(keys)}`)
    .map((e) => `try { log(${e}); } catch (e) { log("threw " + e.constructor.name); }`).join('\n');
  const out = min({ pristine_globals: true }, `function f() { log("f"); return 7; }\n${src}`);
  const want = run(`function f() { log("f"); return 7; }\n${src}`);
  const got = run(out);
  assert.equal(got.length, want.length);
  for (let i = 0; i < want.length; i++) assert.equal(got[i], want[i], `line ${i}`);
  // Most reads fold: the literals are gone from the output.
  const left = (out.match(/\[1, ?2\]|"abc"|\{a:1\}/g) || []).length;
  assert.ok(left < 200, `left ${left}`);
});
