// Generators compiled through the add-on with jsc.target es5 must behave as
// the input does natively: each program drives generators through next,
// throw, return and yield* and logs what it sees; both logs must agree.
// The output must hold no generator any more. Then one generator with
// 10,000 nested loops and try blocks lowers without overflowing the stack.
import assert from 'node:assert/strict';
import test from 'node:test';

import {
  compiler as compilerFor,
  describeThrow,
  runLogged,
} from '../../../quarn_ecma_transforms_testing/node/run.mjs';

const compiler = compilerFor({ jsc: { target: 'es5' }, isModule: false });

// Iterator results and arrays show their parts.
function show(v) {
  if (v && typeof v === 'object' && 'done' in v) return `{${show(v.value)},${v.done}}`;
  if (Array.isArray(v)) return `[${v.map(show).join(',')}]`;
  return String(v);
}

function run(code) {
  return runLogged(code, { show, threw: (e) => describeThrow(e, { message: true }) });
}

// Drives an iterator to the end (bounded), logging every step.
const drive = `
  function drive(it, sends) {
    var out = [], r, i = 0;
    sends = sends || [];
    do { r = it.next(sends[i]); out.push(r.value); i++; } while (!r.done && i < 50);
    return out;
  }
`;

const programs = {
  'next with sent values and return value': `
    function* g(a) { var x = yield a; var y = yield x + 1; return x * y; }
    var it = g(1); log(it.next(), it.next(5), it.next(7), it.next());`,
  'throw caught inside, finally runs, return inside try': `
    function* g() {
      try { yield 1; yield 2; } catch (e) { log('caught', e); yield 'c'; } finally { log('fin'); }
      try { return 'r'; } finally { log('fin2'); yield 'f2'; }
    }
    var it = g(); log(it.next(), it.throw('boom'), it.next(), it.next(), it.next());`,
  'return() runs finally blocks, a yield in finally resumes': `
    function* g() { try { try { yield 1; } finally { log('inner'); } } finally { log('outer'); yield 'o'; } log('never'); }
    var it = g(); log(it.next(), it.return(9), it.next(), it.next());
    var it2 = g(); log(it2.return(3), it2.next());`,
  'nested try/finally with return inside and break/continue across finally': `
    function* g() {
      for (var i = 0; i < 4; i++) {
        try { if (i === 1) continue; if (i === 3) break; yield i; }
        finally { log('f', i); }
      }
      try { try { return 'ret'; } finally { log('a'); yield 'in-a'; } } finally { log('b'); }
    }
    log(drive(g()));`,
  'yield* into arrays, strings, generators, and iterators that close': `
    function* inner() { var x = yield 'i1'; log('inner got', x); return 'inner-ret'; }
    function* g() { var r = yield* inner(); log('r', r); yield* [1, 2]; yield* 'ab'; return yield* inner(); }
    log(drive(g(), [0, 'A', 0, 0, 0, 0, 0, 'B']));
    var closed = [];
    var iterable = { [Symbol.iterator]() { var n = 0; return { next() { return { value: n++, done: n > 5 }; }, return() { closed.push('closed'); return { done: true }; } }; } };
    function* d() { yield* iterable; }
    var it = d(); log(it.next(), it.next(), it.return('x'), closed);
    function* t() { try { yield* inner(); } catch (e) { log('t caught', e); } }
    var it3 = t(); log(it3.next(), it3.throw('E'));`,
  'expressions: conditional, logical, nullish, comma, calls, new, members': `
    function* g() {
      var a = (yield 'c') ? yield 't' : yield 'f';
      log('a', a);
      var b = 0 || (yield 'or'); var c = 1 || (yield 'skipped-or'); var d = 1 && (yield 'and');
      var e = 'x' ?? (yield 'skipped-nullish'); var f = null ?? (yield 'nullish');
      log(b, c, d, e, f);
      var o = { m: function (p, q) { return [this.tag, p, q]; }, tag: 'o' };
      log(o.m(1, yield 'arg'));
      function P(x, y) { this.s = x + y; }
      log(new P(1, yield 'new').s);
      var arr = [1, yield 'el', 3, yield 'el2'];
      log(arr);
      var obj = { k: 1, [yield 'key']: yield 'val', get z() { return 'z'; } };
      log(JSON.stringify(obj), obj.z);
      var s = (log('first'), yield 'seq', log('third'), 'last');
      log(s);
    }
    log(drive(g(), [0, true, 'T', 0, 'B', 'D', 'F', 'ARG', 10, 'E1', 'E2', 'K', 'V', 0]));`,
  'evaluation order: compound member assignment, exponent, calls before yields': `
    function* g() {
      var log2 = [];
      function f(n) { log2.push(n); return n; }
      var o = { v: 10 };
      function get() { log2.push('get'); return o; }
      get().v += yield 'c';
      log(o.v);
      o[f('k') && 'v'] -= yield 'd';
      log(o.v);
      var p = f(2) ** (yield 'e');
      log(p);
      var q = f('L') + (yield 'plus');
      log(q, log2);
      o.w ||= yield 'skip-not'; o.v &&= yield 'and-assign';
      log(o.w, o.v);
    }
    log(drive(g(), [0, 5, 3, 3, 'R', 'W', 'AA']));`,
  'loops, labels, switch, for-in with yield': `
    function* g() {
      outer: for (var i = 0; i < 3; i++) {
        for (var j = 0; j < 3; j++) { if (j === 1) continue outer; if (i === 2) break outer; yield [i, j]; }
      }
      var k = 0; while (k < 2) { yield 'w' + k; k++; }
      do { yield 'do' + k; k--; } while (k > 0);
      switch (yield 'disc') {
        case 1: yield 'one';
        case yield 'case-test': yield 'two'; break;
        default: yield 'def';
      }
      var o = { a: 1, b: 2 }, keys = [];
      for (var key in o) { keys.push(key); yield key; }
      log('keys', keys);
      blk: { yield 'in-block'; break blk; }
    }
    log(drive(g(), [0, 0, 0, 0, 0, 0, 0, 0, 1, 7, 0, 0, 0, 0, 0]));`,
  'generator methods, this, arguments and nested generators': `
    var o = { n: 3, *m(k) { yield this.n; yield arguments.length; yield k; } };
    log(drive(o.m('K', 2)));
    class C { constructor() { this.v = 'cv'; } *items() { yield this.v; var self = this; var f = function* () { yield self.v + '!'; }; yield* f(); } static *s() { yield 'static'; } }
    log(drive(new C().items()), drive(C.s()));
    function* fib() { var a = 0, b = 1; for (;;) { yield a; var t = a + b; a = b; b = t; } }
    var out = []; for (var x of fib()) { if (x > 30) break; out.push(x); } log(out);
    log(typeof fib().next, typeof fib()[Symbol.iterator]);`,
  'object spread after a yield': `
    function* g() {
      var o = { a: 1, b: yield 'b', ...(yield 'spread'), c: 3 };
      log(JSON.stringify(o));
    }
    log(drive(g(), [0, 'B', { s: 1, a: 'over' }]));`,
  'parameters: defaults, rest and arguments run at the call': `
    function* p(a, b = a + 1, ...rest) { yield b; yield rest.length; yield arguments.length; }
    log(drive(p(1, undefined, 3, 4)));
    function* q(x = (function () { throw new Error('eager'); })()) { log('body'); yield 1; }
    try { q(); log('not eager'); } catch (e) { log('eager', e.message); }
    function* r(x = arguments.length) { yield x; }
    log(drive(r(undefined, 2, 3)));`,
  'errors: throw before start, after done, running generator': `
    function* g() { yield 1; }
    var it = g(); try { it.throw(new Error('early')); } catch (e) { log('early', e.message); } log(it.next());
    var done = g(); drive(done); log(done.next(), done.return(4));
    function* self() { try { me.next(); } catch (e) { log(e.constructor.name); } yield 2; }
    var me = self(); log(me.next());
    function* thrower() { yield 1; throw new TypeError('inside'); }
    var t = thrower(); t.next(); try { t.next(); } catch (e) { log(e.message); } log(t.next());`,
  'catch bindings across yields and with statements': `
    function* g() {
      try { throw { a: 1, b: 2 }; } catch ({ a, b }) { yield a; yield b; }
      try { throw 1; } catch { yield 'nobind'; }
      var scope = { w: 'with-w' };
      with (scope) { yield w; w = 'changed'; yield w; }
      log(scope.w);
    }
    log(drive(g()));`,
};

for (const [name, body] of Object.entries(programs)) {
  test(`generators: ${name}`, () => {
    const source = drive + body;
    const native = run(source);
    const { code } = compiler.transformSync('program.js', source);
    assert.doesNotMatch(code, /function\s*\*|\*\s*\w+\s*\(|yield/, 'no generator left');
    assert.equal(run(code), native, code.slice(code.indexOf('function drive')));
  });
}

// A yield inside a destructuring default runs between the steps of the
// destructuring: without the destructuring lowering the generator is kept.
test('generators: a yield inside a destructuring pattern keeps its order', () => {
  const source = drive + `
    function* g() { var x, y; [x = yield 'dx', y] = [undefined, 2]; log(x, y); var { p = yield 'dp' } = {}; log(p); }
    log(drive(g(), [0, 'X', 'P']));`;
  const { code } = compiler.transformSync('program.js', source);
  assert.equal(run(code), run(source));
});

test('generators: 10,000 nested loops and try blocks in one generator', () => {
  // Under the sanitizers the frames of the other es5 members are several
  // times larger: a plain function 10,000 blocks deep overflows there too.
  const depth = process.env.QUARN_SANITIZED ? 4000 : 10000;
  let src = 'function* g() { var n = 0;';
  for (let i = 0; i < depth; i++) src += i % 2 ? 'try {' : 'while (n < 1) {';
  src += 'n++; yield n;';
  for (let i = depth - 1; i >= 0; i--) src += i % 2 ? '} finally { n++; }' : ' break; }';
  src += ' return n; } var it = g(); log(it.next(), it.next());';
  // Too deep for the engine itself to run natively.
  const { code } = compiler.transformSync('deep.js', src);
  assert.equal(run(code), `{1,false} {${depth / 2 + 1},true}`);
});
