// Random nests of declarations of one name (vars, lets, plain, async and
// generator functions, classes, blocks, switch cases, catch clauses, loop
// heads, labels, nested functions and parameters), with the early-error
// shapes of object literals, lexical patterns and labelled `continue`s, sloppy
// and strict: a script compiles exactly when Node.js parses it.
import assert from 'node:assert/strict';
import test from 'node:test';
import vm from 'node:vm';

import { compiler } from '../../../quarn_ecma_transforms_testing/node/run.mjs';

function random(seed) {
  return (n) => {
    seed = (seed + 0x6d2b79f5) | 0;
    let t = Math.imul(seed ^ (seed >>> 15), 1 | seed);
    t = (t + Math.imul(t ^ (t >>> 7), 61 | t)) ^ t;
    return ((t ^ (t >>> 14)) >>> 0) % n;
  };
}

const leaves = ['var f;', 'var f;', 'function f(){}', 'function f(){}', 'let f;', 'function* f(){}',
                'class f {}', 'f;', 'var g;', 'let g;', 'async function f(){}'];
// Rarer: most of them are errors wherever they stand.
const shapes = ['({ __proto__: f, __proto__: g });', '({ __proto__: f, __proto__: g } = {});',
                '[{ __proto__: f, "__proto__": g }] = [{}];', '({ __proto__: f, ["__proto__"]: g });',
                'let [let] = [];', 'var [let] = [];', 'const { a: [let] } = {};', 'continue L;', 'break L;'];

function program(rnd) {
  const stmt = (depth) => {
    if (depth === 0 || rnd(3) === 0)
      return rnd(6) === 0 ? shapes[rnd(shapes.length)] : leaves[rnd(leaves.length)];
    const body = () => Array.from({ length: 1 + rnd(3) }, () => stmt(depth - 1)).join(' ');
    switch (rnd(11)) {
      case 0: return `{ ${body()} }`;
      case 1: return `if (x) { ${body()} }`;
      case 2: return `switch (1) { case 1: ${body()} case 2: ${body()} }`;
      case 8: return `L: ${rnd(2) ? 'for (;;)' : ''} { ${body()} break L; }`;
      case 9: return `var h = function (f) { ${body()} };`;
      case 10: return `M: L: while (x) { ${body()} }`;
      case 3: return `try {} catch (f) { ${body()} }`;
      case 4: return `try {} catch ([f]) { ${body()} }`;
      case 5: return `for (var f;;) { ${body()} break; }`;
      case 6: return `function h() { ${body()} }`;
      default: return `for (let f;;) { ${body()} break; }`;
    }
  };
  const text = Array.from({ length: 1 + rnd(3) }, () => stmt(3)).join(' ');
  return rnd(4) === 0 ? `"use strict"; ${text}` : text;
}

test('a nest of declarations compiles exactly when Node.js parses it', () => {
  const c = compiler({ quarnrc: false, isModule: false, jsc: { target: 'esnext' } });
  const rnd = random(20261231);
  const wrong = [];
  try {
    for (let i = 0; i < 3000; i++) {
      const code = program(rnd);
      let native = true;
      try {
        new vm.Script(code);
      } catch {
        native = false;
      }
      let ours = true;
      try {
        c.transformSync('a.js', code);
      } catch {
        ours = false;
      }
      if (ours !== native) wrong.push(`${native ? 'refused' : 'compiled'}: ${code}`);
    }
  } finally {
    c.release();
  }
  assert.deepEqual(wrong.slice(0, 10), []);
});
