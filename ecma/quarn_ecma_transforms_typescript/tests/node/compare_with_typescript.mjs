// Compiles every TypeScript file of rxjs and zrender with quarn and with
// TypeScript's transpileModule and compares the two outputs as syntax trees.
//   node compare_with_typescript.mjs [--details]
// Prints the agreement and, with --details, the first difference of every
// file that differs.
import fs from 'node:fs';
import path from 'node:path';
import { firstDifference, normalizedTree, quarnCompilers, root, tsFiles, typescriptEmit } from './common.mjs';

// Type stripping removes the `;` that TypeScript keeps at the top level of a module.
function withoutTopLevelEmpty(tree) {
  return { ...tree, body: tree.body.filter((n) => n.type !== 'EmptyStatement') };
}

// The class of a difference, from the first place where the trees differ once
// top-level empty statements are left out.
function classify(d) {
  if (!d) return 'top-level empty statement';
  if (/\.body\.body\[\d+\]\.value$/.test(d.path) && d.ours === null) return 'field initialiser moved into the constructor';
  if (d.ours && d.ours.type === 'Literal' && d.theirs && d.theirs.type === 'MemberExpression') return 'enum member inlined';
  return 'other';
}

export function compareCorpus({ details = false, step = 1 } = {}) {
  const files = [
    ...tsFiles(path.join(root, 'node_modules', 'rxjs', 'src')),
    ...tsFiles(path.join(root, 'node_modules', 'zrender', 'src')),
  ]
    // TypeScript emits no JavaScript for declaration files.
    .filter((f) => !f.endsWith('.d.ts'))
    .filter((_, i) => i % step === 0);
  const quarn = quarnCompilers();
  const result = { files: files.length, same: 0, differing: [], classes: {} };
  try {
    for (const file of files) {
      const code = fs.readFileSync(file, 'utf8');
      const ours = normalizedTree(quarn.compile(file, code));
      const theirs = normalizedTree(typescriptEmit(file, code));
      const d = firstDifference(ours, theirs);
      if (!d) {
        result.same++;
        continue;
      }
      const rest = firstDifference(withoutTopLevelEmpty(ours), withoutTopLevelEmpty(theirs));
      const kind = classify(rest);
      result.classes[kind] = (result.classes[kind] || 0) + 1;
      result.differing.push({ file: path.relative(root, file), kind, ...(details ? rest || d : { path: d.path }) });
    }
  } finally {
    quarn.release();
  }
  return result;
}

if (import.meta.url === `file://${process.argv[1]}`) {
  const details = process.argv.includes('--details');
  const r = compareCorpus({ details });
  console.log(`${r.same} of ${r.files} files agree (${((100 * r.same) / r.files).toFixed(1)}%)`);
  for (const [kind, n] of Object.entries(r.classes)) console.log(`  ${n} x ${kind}`);
  for (const d of r.differing) {
    console.log(`${d.file} (${d.kind}) at ${d.path}`);
    if (details) {
      const show = (x) => JSON.stringify(x, (k, v) => (typeof v === 'bigint' ? `${v}n` : v)).slice(0, 400);
      console.log(`  ours:   ${show(d.ours)}`);
      console.log(`  theirs: ${show(d.theirs)}`);
    }
  }
}
