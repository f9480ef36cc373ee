// Comments through tools/roundtrip on the whole real-code corpus, counted by
// other tokenizers: acorn for JavaScript, TypeScript's own for TypeScript.
// Every comment of a file must come out once and in order, readable and
// minified, and printing the print must give the same text.
//   node tools/comments_check.mjs [BUILD_DIR]     (default build/release)
import { execFileSync } from "node:child_process";
import { mkdtempSync, readFileSync, readdirSync, rmSync, statSync, writeFileSync } from "node:fs";
import { createRequire } from "node:module";
import { tmpdir } from "node:os";
import { basename, dirname, join } from "node:path";
import { fileURLToPath } from "node:url";

const root = join(dirname(fileURLToPath(import.meta.url)), "..");
const require = createRequire(join(root, "package.json"));
const acorn = require("acorn");
const ts = require("typescript");
const roundtrip = join(root, process.argv[2] ?? "build/release", "tools/quarn_roundtrip");
const modules = join(root, "node_modules");

function under(dir, deep, ends) {
  const out = [];
  for (const e of readdirSync(dir, { withFileTypes: true })) {
    const p = join(dir, e.name);
    if (e.isDirectory()) {
      if (deep) out.push(...under(p, deep, ends));
    } else if (ends.some((end) => e.name.endsWith(end))) {
      out.push(p);
    }
  }
  return out.sort();
}

// The same files as the real-code tests read.
const js = [];
for (const pkg of ["react-dom", "lodash", "three", "d3"])
  js.push(...under(join(modules, pkg), true, [".js", ".mjs", ".cjs"]));
js.push(...under(join(modules, "typescript/lib"), false, [".js"]));
const tsFiles = [
  ...under(join(modules, "rxjs/src"), true, [".ts", ".tsx"]),
  ...under(join(modules, "zrender/src"), true, [".ts", ".tsx"]),
  ...under(join(modules, "typescript/lib"), false, [".d.ts"]),
];

function jsComments(text) {
  for (const sourceType of ["module", "script"]) {
    const found = [];
    try {
      acorn.parse(text, {
        ecmaVersion: "latest",
        sourceType,
        allowHashBang: true,
        allowReturnOutsideFunction: sourceType === "script",
        onComment: (block, value) => found.push((block ? "/*" : "//") + value),
      });
      return found;
    } catch {}
  }
  return null;
}

function tsComments(text, name) {
  const kind = name.endsWith(".tsx") ? ts.ScriptKind.TSX : ts.ScriptKind.TS;
  const sf = ts.createSourceFile(name, text, ts.ScriptTarget.Latest, false, kind);
  const seen = new Map();
  const take = (ranges) => {
    for (const r of ranges ?? []) if (!seen.has(r.pos)) seen.set(r.pos, text.slice(r.pos, r.end));
  };
  const walk = (node) => {
    take(ts.getLeadingCommentRanges(text, node.pos));
    take(ts.getTrailingCommentRanges(text, node.end));
    for (const child of node.getChildren(sf)) walk(child);
  };
  walk(sf);
  return [...seen.entries()].sort((a, b) => a[0] - b[0]).map(([, t]) => t.trimEnd());
}

const work = mkdtempSync(join(tmpdir(), "quarn_comments_"));
const totals = {};
for (const [label, files, count] of [
  ["JavaScript", js, (t) => jsComments(t)],
  ["TypeScript", tsFiles, (t, n) => tsComments(t, n)],
]) {
  const t = (totals[label] = { files: files.length, kept: 0, in: 0, out: 0, failures: [] });
  for (const file of files) {
    const text = readFileSync(file, "utf8");
    const want = count(text, file);
    let ok = want !== null;
    for (const minify of [false, true]) {
      if (!ok) break;
      const flags = minify ? ["--minify"] : [];
      const out = join(work, (minify ? "m." : "r.") + basename(file));
      let first;
      try {
        first = execFileSync(roundtrip, [...flags, file], { maxBuffer: 1 << 30, encoding: "utf8" });
        writeFileSync(out, first);
      } catch (e) {
        t.failures.push(`${file}: roundtrip failed`);
        ok = false;
        break;
      }
      const got = count(first, out);
      t.in += want.length;
      t.out += got ? got.length : 0;
      const same = got && got.length === want.length && got.every((c, i) => c === want[i]);
      if (!same) {
        t.failures.push(`${file} (${minify ? "minified" : "readable"}): ${got ? got.length : "?"} of ${want.length} comments, or not in order`);
        ok = false;
        break;
      }
      const second = execFileSync(roundtrip, [...flags, out], { maxBuffer: 1 << 30, encoding: "utf8" });
      if (second !== first) {
        t.failures.push(`${file} (${minify ? "minified" : "readable"}): the second print differs`);
        ok = false;
      }
    }
    if (ok) t.kept++;
  }
}
rmSync(work, { recursive: true, force: true });
let failed = false;
for (const [label, t] of Object.entries(totals)) {
  console.log(`${label}: ${t.kept} of ${t.files} files keep every comment, stable; comments in ${t.in}, out ${t.out} (both prints)`);
  for (const f of t.failures.slice(0, 20)) console.log("  " + f);
  if (t.failures.length) failed = true;
}
process.exit(failed ? 1 : 0);
