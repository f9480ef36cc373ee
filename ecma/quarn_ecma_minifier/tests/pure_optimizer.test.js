'use strict';
// The pure optimizer through minifySync: each rewrite alone behind its
// option (every other compress option off), what stays, use-asm bodies, and
// a seeded check that constant folds print what the engine prints.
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
    [{}, 'var a = 1, b = 2, c = 3; log((a, b) + c);', 'var a=1,b=2,c=3;log((a,b+c));'],
    [{}, 'var a = 1, b = 2; log(!(a == b), !(a === b));', 'var a=1,b=2;log(a!=b,a!==b);'],
    [{}, 'log([1,,3].join("-"), [null, void 0, "x", 1.5].join(), [1, 2].join(null));', 'log("1--3",",,x,1.5","1null2");'],
    [{}, 'log([1]?.length, "ab"?.length, null?.x, (void 0)?.x.y, undefined?.());', 'log([1].length,"ab".length,void 0,void 0,void 0);'],
    [{}, 'log({...null, a: 1, ...undefined, ...void 0});', 'log({a:1});'],
    [{}, 'function f() { return arguments["1"] + arguments["01"] + arguments["4294967296"]; } log(f(1, 2));',
      'function f(){return arguments[1]+arguments["01"]+arguments["4294967296"]}log(f(1,2));'],
    [{ evaluate: true }, 'log(`a${1}`, `a${x}`, `a${1}b`);', 'log("a"+1,`a${x}`,`a${1}b`);'],
    [{ evaluate: true, unsafe: true }, 'log(`a${x}`);', 'log("a"+x);'],
    [{ evaluate: true }, 'var a = 3; log(a * -5, a / -2);', 'var a=3;log(-(5*a),-(a/2));'],
    [{ evaluate: true }, 'log((1.005).toFixed(2), (255).toString(16), (255).toString(), (1e21).toFixed(2), (2.5).toString(2));',
      'log("1.00","ff","255","1e+21",2.5.toString(2));'],
    [{ evaluate: true }, 'log([1, 2, 3].slice(1), [1, 2, 3].slice(0, 2), [1, 2].slice(5), [1, ,3].slice(1));',
      'log([2,3],[1,2],[],[,3]);'],
    [{ evaluate: true }, 'log("abc".charCodeAt(1), "abc".codePointAt(0), "abc".charCodeAt(5), "Abc".toUpperCase(), "\u00c9".toLowerCase());',
      'log(98,97,"abc".charCodeAt(5),"ABC","\\xc9".toLowerCase());'],
    [{ evaluate: true }, 'log((function(){}).valueOf().length);', 'log((function(){}).length);'],
    [{ booleans: true }, 'log(!x || false, !y && true, !x || true, x || false);', 'log(!x,!y,!x||!0,x||!1);'],
    [{ conditionals: true }, 'var a = 1, b = 0; log(!a || true, !x || true, x ? (a || b) : b, x ? (a || b) : a);',
      'var a=1,b=0;log(!0,!x||true,x&&a||b,x?a||b:a);'],
    [{ booleans: true }, 'var a = 1, b = 2; log(delete (a, b), delete (1 / a), delete (1 / 2), delete (1 / 0 / 0), delete void 0, delete undefined, delete NaN, delete (1 / x));',
      'var a=1,b=2;log(!0,(1/a,!0),!0,(1/0/0,!0),!0,delete undefined,delete NaN,delete(1/x));'],
    [{}, 'log(x ? true : y, x ? false : y, x ? y : false, x ? y : true, y ? 1 : 2);', 'log(!!x||y,!x&&y,!!x&&y,!x||y,y?1:2);'],
    [{ sequences: 3 }, 'var a = 1, c = 0, o = {}; x = (a, c) ? 1 : 2; o.p = (a, c) ? 1 : 2; log(x, o.p);',
      'var a=1,c=0,o={};a,x=c?1:2,o.p=(a,c)?1:2,log(x,o.p);'],
    [{}, 'function f() { return void 0; } function g() { return undefined; } function h() { return void x; } log(f(), g(), h());',
      'function f(){return}function g(){return}function h(){return void x}log(f(),g(),h());'],
    [{}, 'async function* f() { return void 0; } async function* g() { yield (() => { return void 0; })(); } log(typeof f, typeof g);',
      'async function*f(){return void 0}async function*g(){yield(()=>{return})()}log(typeof f,typeof g);'],
    [{}, 'log(-"5", +"  12 ", -"", +"0x10", +"abc", -"1e400", +"1_0");', 'log(-5,+12,-0,+16,+"abc",-"1e400",+"1_0");'],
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
    [{ comparisons: true, unsafe_comps: true }, 'var a = 1, b = 2; log(a < b, b < a);', 'var a=1,b=2;log(b>a,b<a);'],
    [{}, 'var x = 1, y = 0, f = () => 0; if (f() || true) log(1); if (f() && false) log(2); if (x && true) log(3); if (false || y) log(4); if (true || y) log(5); if (false && y) log(6);',
      'var x=1,y=0,f=()=>0;if(f(),true)log(1);if(f(),false)log(2);if(x)log(3);if(y)log(4);if(true||y)log(5);if(false&&y)log(6);'],
    [{ booleans: true }, 'var x = 0, f = () => 0; if (!5) log(1); if (!!x) log(2); if (typeof f()) log(3); if ("") log(4); if (7) log(5); if (null) log(6); if ([]) log(7); if (x ?? false) log(8); for (; !!x;) x--; while (typeof z) break; log(!!!x, !"");',
      'var x=0,f=()=>0;0&&log(1);x&&log(2);f(),1&&log(3);0&&log(4);1&&log(5);!1&&log(6);!0&&log(7);x&&log(8);for(;x;)x--;while(1)break;log(!x,!0);'],
    [{}, 'var x = 1, y = 0, f = () => 0; log(!x ? 1 : 2, (f() || true) ? 3 : 4, (x && true) ? 5 : 6);', 'var x=1,y=0,f=()=>0;log(x?2:1,(f(),true)?3:4,x?5:6);'],
    [{ booleans: true }, 'var x = 1; log("s" ? 1 : 2, !!x ? 3 : 4, !!!x ? 5 : 6);', 'var x=1;log(1?1:2,x?3:4,x?6:5);'],
    [{ drop_console: true }, 'console.log(a); console.a.b(c); console["log"](d);', 'console["log"](d);'],
    [{ pristine_globals: true }, 'log(Boolean(), Boolean(x), Number(), String(), Object(), Array(), Array(3), Array("a"), Array(1, 2), new Error("e").message);',
      'log(false,!!x,0,"",{},[],[,,,],["a"],[1,2],Error("e").message);'],
    [{ pristine_globals: true }, 'log(Array(...[3]), Array(7), Number(x), String(x));', 'log(Array(...[3]),Array(7),Number(x),String(x));'],
    [{ pristine_globals: true, unsafe: true, unsafe_math: true }, 'log(Number(x), String(x));', 'log(+x,x+"");'],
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
    switch (Math.floor(rand() * 8)) {
      case 0: return `(${pick(receivers)}).toFixed(${pick(digitArgs)})`;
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
    folded += (src.match(/\.(toFixed|toString|join|slice|charCodeAt|codePointAt|toUpperCase|toLowerCase)\(/g) || []).length -
      (out.match(/\.(toFixed|toString|join|slice|charCodeAt|codePointAt|toUpperCase|toLowerCase)\(/g) || []).length;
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
