'use strict';
// One more minify over quarn's own output (default compress and mangle):
// the program still runs as the input does, and small inputs come back
// unchanged. Annotations must stay on the code they were written for, or the
// next tool drops calls that have effects.
// Covers: src/compress/compressor.cpp, src/metadata/annotations.cpp, src/minifier.cpp
const test = require('node:test');
const assert = require('node:assert/strict');
const { quarn, run } = require('../../quarn_ecma_transforms_testing/node/minify_rows.js');

const minify = (code) => quarn.minifySync('{"compress":{},"mangle":true}', 'a.js', code).code;

// [input, what the first output must (true) or must not (false) match]
const rows = [
  // A function inlined at a call that comes before an annotated
  // initialiser: the annotation stays off the inlined call.
  [`var out = [];
    function mount(v) { out.push("a"); setup(v, v > 0); out.push("b"); }
    mount(1);
    const key = /* @__PURE__ */ Symbol("key");
    function setup(v, deep) { if (deep) out.push("deep"); out.push("setup " + v); out[key] = v; }
    log(out.join(","));`, [/\/\* @__PURE__ \*\/function/, false]],
  // An annotated value moved into a loop head: nothing before the loop.
  [`function fill(seen, i) {
      { seen = seen || /* @__PURE__ */ new Map(); }
      for (; i < 3; i++) seen.set(i, i);
      return seen.size;
    }
    log(fill(null, 0), fill(new Map([[9, 9]]), 1));`, [/\/\* @__PURE__ \*\/for/, false]],
  // An annotation still on its own call is kept.
  [`function make(n) { return { n }; }
    var made = /* @__PURE__ */ make(2);
    log(made.n);`, [/\/\* @__PURE__ \*\/make\(2\)|\/\* @__PURE__ \*\/\w+\(2\)/, true]],
  // A folded infinite value names the global, never a local Infinity.
  [`function f(Infinity) { return [+"1e400", -2e308, 1e308 * 10, -1e308 * 10, +Infinity]; }
    log(f(5), +Infinity);`, [/1\/0/, true]],
  // Returns and ifs the loop folds over several rounds.
  [`function contains(a, b) {
      if (!a || !b) return false;
      if (a === b) return true;
      if (typeof a === "string") return false;
      if (typeof b === "string") return contains(a, b.parent);
      else if ("has" in a) return a.has(b);
      else if (a.cmp) return !!(16 & a.cmp(b));
      else return false;
    }
    log(contains(1, 1), contains(null, 2), contains("x", 3), contains(4, { parent: 4 }),
      contains({ has: () => 7 }, 5), contains({ cmp: () => 16 }, 6), contains({}, 7));`, null],
];

test('a second minify keeps the behaviour and changes nothing', () => {
  for (const [input, pattern] of rows) {
    const once = minify(input);
    const twice = minify(once);
    if (pattern) assert.equal(pattern[0].test(once), pattern[1], `${input}\n=> ${once}`);
    for (const prefix of ['', '"use strict";']) {
      assert.deepEqual(run(prefix + once), run(prefix + input), `${input}\n=> ${once}`);
      assert.deepEqual(run(prefix + twice), run(prefix + input), `${input}\n=> ${twice}`);
    }
    assert.equal(twice, once, input);
  }
});

// `passes: 0` runs the loop until nothing changes: two rewrites that undo
// each other (an ignored `&&` negated into `||` and back) never settle.
test('compress with passes 0 reaches a fixed point', () => {
  const input = `function check(n, v) {
      log(n);
      if (typeof v === 'number') {
        if (isNaN(v)) log("nan", n);
        else if (!isFinite(v)) log("inf", n);
      }
    }
    check(1, NaN); check(2, 1 / 0); check(3, 4); check(4, "x");`;
  const out = quarn.minifySync('{"compress":{"passes":0},"mangle":true}', 'a.js', input).code;
  assert.deepEqual(run(out), run(input), out);
});
