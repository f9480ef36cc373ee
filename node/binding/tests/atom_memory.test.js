'use strict';
// Atoms a call is the first to make are freed with the call: a build tool's
// watch mode compiles fresh names and strings for days. Before, each text
// stayed in the process-wide table for good (these loops grew the process by
// about 200 MB each). Release build only: the sanitizers keep freed memory,
// and the loops take half a minute each.
const test = require('node:test');
const assert = require('node:assert/strict');
const v8 = require('node:v8');
const vm = require('node:vm');
const { Compiler, sanitized } = require('./load.js');

v8.setFlagsFromString('--expose-gc');
const gc = vm.runInNewContext('gc');
// The native part of the resident set: the JavaScript heap that the loop's
// own strings make the engine reserve is left out.
const nativeMb = () => {
  gc();
  const m = process.memoryUsage();
  return (m.rss - m.heapTotal) / 1048576;
};
const freshFile = (k) => {
  let s = '';
  for (let i = 0; s.length < 100 * 1024; i++) {
    const t = `${k}_${i}`;
    s += `export const n_${t} = "s_${t}" + \`t_${t}\` + ${k}.${i}1 + /r_${t}/g.source; // c_${t}\n`;
    s += `/* b_${t} */ export function f_${t}(p_${t}) { return { k_${t}: p_${t}, 'q_${t}': "v_${t}" }; }\n`;
  }
  return s;
};
const freshNames = (k) => {
  let s = '';
  for (let i = 0; i < 50; i++) s += `let v${k}_${i} = w${k}_${i};`;
  return s;
};

for (const [label, make, file, warm, rounds, every] of [
  ['2,000 compilations of 100 KB of fresh names and strings', freshFile, 'a.js', 100, 2000, 100],
  ['100,000 calls with 50 fresh names', freshNames, 'b.js', 5000, 100000, 5000],
]) {
  test(label, { skip: sanitized && 'release build only' }, () => {
    const compiler = new Compiler({ quarn: '{"jsc":{"target":"esnext"}}', extensions: {} });
    // First rounds, so that the pools every call uses are there.
    let k = 0;
    for (let i = 0; i < warm; i++) compiler.transformSync(file, make(k++));
    const before = nativeMb();
    for (let i = 0; i < rounds; i++) {
      compiler.transformSync(file, make(k++));
      // Collected as it goes, so that the engine's heap keeps its size.
      if (i % every === 0) gc();
    }
    const grown = nativeMb() - before;
    compiler.release();
    assert.ok(grown < 6, `${label}: grew ${grown.toFixed(1)} MB`);
  });
}

