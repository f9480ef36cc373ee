// The lint rules against the shared half of test262, through the shared
// runner: every run is compiled (the test alone, as the runner would compile
// it), and
// - no run that Node.js passes natively may be refused by a lint rule, except
//   a write to a `const` or imported binding in a test that expects the
//   TypeError such a write throws: the const rule refuses those on purpose;
// - every pinned run (a test that must fail to parse, refused by the rules)
//   stays refused by them.
//
//   node --experimental-vm-modules test262_lints.mjs --check pinned.txt
//   node --experimental-vm-modules test262_lints.mjs --write-pinned pinned.txt --report
import fs from 'node:fs';
import path from 'node:path';

import {
  expandRuns, quarnCompiler, runAll, selectTests, selections, suiteRoot,
} from '../../../quarn_ecma_transforms_testing/test262/test262.mjs';

const lintMessages = [
  /cannot reassign to a variable declared with `const`/,
  /cannot reassign to an imported binding/,
  /the name `[^`]*` is defined multiple times/,
  /the name `[^`]*` is exported multiple times/,
  /An export assignment cannot be used in a module with other exported elements\./,
  /multiple `export =` found/,
  /the name `[^`]*` is bound more than once in this parameter list/,
];
const writeMessages = lintMessages.slice(0, 2);

// The error lines of a failed compilation ("  x message").
const findings = (text) => text.split('\n').filter((l) => /^\s*x /.test(l)).map((l) => l.replace(/^\s*x /, ''));
const isLint = (m) => lintMessages.some((re) => re.test(m));

function args(argv) {
  const a = { options: { jsc: { target: 'esnext' } } };
  for (let i = 0; i < argv.length; i++) {
    if (argv[i] === '--check') a.check = argv[++i];
    else if (argv[i] === '--write-pinned') a.writePinned = argv[++i];
    else if (argv[i] === '--report') a.report = true;
    else throw new Error(`unknown argument ${argv[i]}`);
  }
  return a;
}

async function main() {
  const a = args(process.argv.slice(2));
  const base = path.join(suiteRoot, 'test', 'language');
  selections.lints = {
    folders: fs.readdirSync(base, { withFileTypes: true }).filter((d) => d.isDirectory()).map((d) => `${d.name}/`),
    features: [],
  };
  const runs = expandRuns(selectTests('lints'));
  const quarn = quarnCompiler(a.options);
  const started = Date.now();

  // The lint findings of every run that fails to compile.
  const refused = new Map();
  let failed = 0;
  for (const run of runs) {
    const { test, mode } = run;
    const source = mode === 'strict' ? `"use strict";\n${test.src}` : test.src;
    try {
      quarn.compile(test.file, source, mode === 'module');
    } catch (e) {
      failed++;
      const lint = findings(String(e.message)).filter(isLint);
      if (lint.length) refused.set(`${test.rel} ${mode}`, { run, lint });
    }
  }
  const negativeParse = (t) => t.meta.negative && t.meta.negative.phase === 'parse';

  // Refused runs Node.js passes: faults, unless the test expects the
  // TypeError of a write the const rule refuses on purpose.
  const judged = [...refused.values()].filter(({ run }) => !negativeParse(run.test));
  const native = (await runAll(judged.map((r) => r.run), { native: null })).native;
  const faults = [];
  let expectedWrites = 0;
  for (const { run, lint } of judged) {
    const id = `${run.test.rel} ${run.mode}`;
    if (!native[id] || !native[id].pass) continue;
    if (lint.every((m) => writeMessages.some((re) => re.test(m))) && /TypeError/.test(run.test.src)) {
      expectedWrites++;
      continue;
    }
    faults.push(`${id}: ${lint.join('; ')}`);
  }
  for (const f of faults) console.log(`FALSE POSITIVE ${f}`);

  const refusedParse = [...refused.keys()].filter((id) => negativeParse(refused.get(id).run.test)).sort();
  let missing = [];
  if (a.check) {
    const pinned = fs.readFileSync(a.check, 'utf8').split('\n').map((l) => l.trim()).filter((l) => l && !l.startsWith('#'));
    const now = new Set(refusedParse);
    missing = pinned.filter((id) => !now.has(id));
    for (const id of missing) console.log(`NOT REFUSED ${id}`);
    console.log(`${pinned.length - missing.length}/${pinned.length} pinned runs refused by the lint rules`);
  }
  if (a.writePinned) {
    const header = '# The test262 runs that must fail to parse and that the lint rules refuse. Every one\n' +
                   '# must stay refused; regenerate with test262_lints.mjs --write-pinned.\n';
    fs.writeFileSync(a.writePinned, header + refusedParse.join('\n') + '\n');
  }
  if (a.report) {
    const allParse = runs.filter((r) => negativeParse(r.test)).length;
    console.log(`${runs.length} runs, ${failed} refused; ${allParse} must fail to parse, ` +
                `${refusedParse.length} of them refused by the lint rules; ` +
                `${judged.length} other runs refused by the lint rules, ${expectedWrites} of them ` +
                `writes the tests expect to throw; ${faults.length} false positives; ` +
                `${((Date.now() - started) / 1000).toFixed(1)} s`);
  }
  process.exit(faults.length || missing.length ? 1 : 0);
}

main().catch((e) => {
  console.error(e && e.stack ? e.stack : e);
  process.exit(1);
});
