'use strict';
// Seeded random functions of assignments, aliases, calls in place, branches,
// loops and closures, minified with default compress (with and without
// mangling) and run in Node.js beside their input: what they log and whether
// they throw must agree.
// Covers: src/minifier.cpp
const test = require('node:test');
const assert = require('node:assert/strict');
const vm = require('node:vm');
const { quarn } = require('../../quarn_ecma_transforms_testing/node/minify_rows.js');

function generator(seed) {
  const rnd = (n) => {
    seed = (seed * 1103515245 + 12345) & 0x7fffffff;
    return (seed >> 4) % n;
  };
  const names = ['a', 'b', 'c', 'd', 'x', 'y'];
  const nm = () => names[rnd(names.length)];
  const expr = (d) => {
    switch (rnd(d > 2 ? 3 : 12)) {
      case 0: return String(rnd(5));
      case 1: return nm();
      case 2: return `"s${rnd(3)}"`;
      case 3: return `(${expr(d + 1)} + ${expr(d + 1)})`;
      case 4: return `g(${expr(d + 1)})`;
      case 5: return `(function (p, r) { ${rnd(2) ? 'g(p);' : ''} return p ${['+', '*', '-', '||', '&&'][rnd(5)]} r; })(${expr(d + 1)}, ${expr(d + 1)})`;
      case 6: return `(${expr(d + 1)} ? ${expr(d + 1)} : ${expr(d + 1)})`;
      case 7: return `o.${['m', 'n'][rnd(2)]}`;
      case 8: return `(${nm()} = ${expr(d + 1)})`;
      case 9: return `(() => ${expr(d + 1)})()`;
      case 10: return `${nm()}++`;
      default: return `[${expr(d + 1)}, ${expr(d + 1)}][${rnd(2)}]`;
    }
  };
  const stmt = (d) => {
    const k = rnd(10);
    const n = nm();
    switch (k) {
      case 0: return `var ${n} = ${expr(0)};`;
      case 1: return `${n} = ${expr(0)};`;
      case 2: return `log(${expr(0)});`;
      case 3: if (d < 2) return `if (${expr(0)}) { ${stmt(d + 1)} } else { ${stmt(d + 1)} }`;
      // falls through
      case 4: if (d < 2) return `function h${rnd(3)}() { ${stmt(d + 1)} return ${expr(0)}; } log(typeof h0 == "function" && h0());`;
      // falls through
      case 5: if (d < 2) return `for (var i${d} = 0; i${d} < 2; i${d}++) { ${stmt(d + 1)} }`;
      // falls through
      case 6: return `var ${n} = ${nm()};`;
      case 7: if (d < 2) return `try { ${stmt(d + 1)} } catch (e) { log("c", e.name); }`;
      // falls through
      case 8: return `var ${n} = ${expr(0)}, ${nm()} = ${n};`;
      default: return `log(${n}, typeof ${nm()});`;
    }
  };
  return () => {
    const body = Array.from({ length: 3 + rnd(7) }, () => stmt(0)).join(' ');
    return 'var o = { m: 1, n: 2 }; function g(v) { log("g", v); return v; } ' +
      `function f(a, b) { ${body} return [a, b, typeof c, typeof d, typeof x]; } log(f(1, 2)); log(f("q"));`;
  };
}

function run(code) {
  const lines = [];
  try {
    vm.runInNewContext(code, { log: (...a) => lines.push(JSON.stringify(a)) }, { timeout: 1000 });
  } catch (e) {
    lines.push(`threw ${e.name}`);
  }
  return lines;
}

test('random functions run as their input after minification', () => {
  for (const seed of [3, 5, 7]) {
    const next = generator(seed);
    for (let i = 0; i < 300; i++) {
      const src = next();
      for (const options of ['{"compress":{},"mangle":true}', '{"compress":{"passes":3},"mangle":false}']) {
        const out = quarn.minifySync(options, 'a.js', src).code;
        assert.deepEqual(run(out), run(src), `${options}\n${src}\n=> ${out}`);
      }
    }
  }
});

// Programs aimed at one family of rewrites each (constant switches, loop
// tests, direct eval, BigInt, Math conversions, comparisons, string spreads,
// floating-point chains, kept names, a script's globals, functions in blocks,
// binding orders, `void` in strings, directives, and a mix), each run through
// its roads (the defaults, hoisting, toplevel, mangling):
// a difference fails with the program reduced, its print and both logs.
// QUARN_RANDOM_SECONDS=N runs each kind for N seconds from QUARN_RANDOM_SEED
// (default 1000) on and reports every difference it finds (at most
// QUARN_RANDOM_LIMIT per kind, default 10); QUARN_RANDOM_KINDS=a,b picks kinds.
const random = require('../../quarn_ecma_transforms_testing/node/random_programs.js');

const seconds = Number(process.env.QUARN_RANDOM_SECONDS || 0);
const picked = process.env.QUARN_RANDOM_KINDS ? process.env.QUARN_RANDOM_KINDS.split(',') : Object.keys(random.kinds);
const sanitized = process.env.QUARN_SANITIZED === '1';

for (const kind of picked) {
  test(`random programs: ${kind}`, () => {
    assert.ok(random.kinds[kind], `no kind ${kind}: ${Object.keys(random.kinds).join(', ')}`);
    if (!seconds) {
      const failures = random.check(kind, 1, sanitized ? 60 : 200);
      if (failures.length) assert.fail(failures.join('\n\n'));
      return;
    }
    const limit = Number(process.env.QUARN_RANDOM_LIMIT || 10);
    const failures = [];
    const end = Date.now() + seconds * 1000;
    for (let seed = Number(process.env.QUARN_RANDOM_SEED || 1000); Date.now() < end && failures.length < limit; seed++)
      failures.push(...random.check(kind, seed, 50, limit - failures.length));
    if (failures.length) assert.fail(`${failures.length} differences\n\n${failures.join('\n\n')}`);
  });
}
