// Inputs whose print once changed meaning, was invalid or was unstable, by
// cause. Each is printed readable and minified; every print must parse again
// and print the same again, TypeScript's own parser must accept TypeScript
// prints, and runnable JavaScript must log the same as its input.
// Usage: node print_faults_check.mjs ROUNDTRIP ROOT
import { execFileSync } from "node:child_process";
import { existsSync, mkdtempSync, readFileSync, rmSync } from "node:fs";
import { createRequire } from "node:module";
import { tmpdir } from "node:os";
import { join } from "node:path";
import vm from "node:vm";
import { missingInput } from "../../../tools/missing_input.mjs";

const [roundtrip, root] = process.argv.slice(2);
const modules = join(root, "node_modules");
if (!existsSync(join(modules, "typescript")) || !existsSync(join(modules, "@jridgewell/trace-mapping"))) {
  missingInput("npm packages are not installed (run npm ci at the repository root)");
}
const require = createRequire(join(modules, "x.js"));
const ts = require("typescript");
const { TraceMap, originalPositionFor } = require("@jridgewell/trace-mapping");

// An iterator that counts its steps, for the holes of array patterns.
const counter = "const it = { n: 0, [Symbol.iterator]() { return this; }, next() { this.n++; return { done: false, value: this.n }; } };\n";

// lang: js, jsx, ts, tsx, dts. run: log the same as the input. has: texts the
// readable (has) or minified (hasMin) print must contain. map: words whose
// printed position must map back to the same word of the input.
const groups = {
  "minified output that changed meaning": [
    { lang: "js", run: true, src: "x = '\\\\ud800-\\\\udfff'; log(x.length, x.charCodeAt(0));" },
    { lang: "js", run: true, src: "x = 'a\\\\ud800\\ud800'; log(x.length, x.charCodeAt(1), x.charCodeAt(7));" },
    { lang: "js", run: true, src: "a = 6; b = 2; x = a / /* c */ b\ny = 2; log(x, y);" },
    { lang: "ts", src: "x = !a! == b;", hasMin: ["!a! =="] },
    { lang: "ts", src: "y = ++c[p]! === d;", hasMin: ["++c[p]! ==="] },
    { lang: "ts", src: "n < <T>i;", hasMin: ["n< <T>i"] },
    // A template literal type is its raw text: a NUL stays a NUL.
    { lang: "ts", src: "type T = `a\u0000b${A}\u00001`;", hasMin: ["`a\u0000b${A}\u00001`"] },
    { lang: "jsx", src: '<div title="&amp;lt;" />;', hasMin: ['"&amp;lt;"'] },
    { lang: "jsx", src: "<div a='\"&quot;' b=\"\\n\" c='&#x27;' />;", hasMin: ["a='\"\"'", 'b="\\n"', "c=\"'\""] },
    { lang: "js", run: true, src: "log(1 //c\n.toString());" },
    // An inner new keeps its () where the outer call or new would take them.
    { lang: "js", run: true, src: "function a() { return function () { return () => 7; }; } log(new (new a())()());" },
    { lang: "js", run: true, src: "function a() { return () => 8; } log((new a())?.());" },
  ],
  "a missing ;": [
    { lang: "dts", src: 'export = p\ndeclare module "x"{}' },
    { lang: "dts", src: 'export as namespace N\ndeclare module "x"{}' },
    { lang: "ts", src: "class A { [key:string]:any\n args: string[] }" },
    { lang: "ts", src: 'declare module "a"\ndeclare module "b"' },
  ],
  "trailing holes of array patterns": [
    { lang: "js", run: true, src: counter + "const [a, , ] = it; log(it.n, a);" },
    { lang: "js", run: true, src: counter + "let a; [a, , , ] = it; log(it.n, a);" },
    { lang: "js", run: true, src: counter + "function f([a, , ]) { return a; } log(f(it), it.n);" },
    { lang: "js", run: true, src: counter + "const g = ([, , ]) => 0; g(it); log(it.n);" },
    { lang: "js", run: true, src: counter + "for (const [a, , ] of [it]) log(a); log(it.n);" },
  ],
  "invalid TypeScript": [
    { lang: "ts", src: 'import type {} from "x";' },
    { lang: "tsx", src: "const f = <T,>(x: T) => x;" },
    { lang: "tsx", src: "x = y as A<\n // c\n B\n>;" },
    { lang: "ts", src: "let x!: number;", has: ["x!: number"] },
    { lang: "ts", src: "class A { a! }", has: ["a!"], hasMin: ["a!"] },
    { lang: "ts", src: "x = a ? b ? c : (d) : e => f;" },
    { lang: "ts", src: "x = a ? b ? (c) : (d) : (e) => f;" },
    { lang: "ts", src: "x = a ? (b) : c => d : e;" },
    { lang: "ts", src: "type T = {[K in A]: {[L in K]: B}};", hasMin: ["type T={[K in A]:{[L in K]:B}}"] },
  ],
  "unstable prints": [
    { lang: "ts", src: "using r = get();\nawait using s = get();" },
    { lang: "js", run: true, src: "a = () => log(1);\nb = () => log(2);\na();\n;\n;\nb();\n;" },
    { lang: "js", src: "if (a) ; else ;\nfor (;;) ;\nl: ;" },
    // An empty statement ends the directive prologue: `"use strict"` after it is no directive.
    { lang: "js", run: true, src: ";'use strict'; x = 010; log(x);" },
    { lang: "js", run: true, src: "function f() { 'a'; ; 'use strict'; return 010; } log(f());" },
  ],
  "valid TypeScript": [
    { lang: "ts", src: "export default function f(): void;\nexport default function f(a?: number) {}" },
    { lang: "ts", src: "export default abstract class A {\n abstract m(): void;\n}" },
    { lang: "ts", src: 'type T = import("x", { with: { "resolution-mode": "import" } }).T;', hasMin: ['import("x",{with:{"resolution-mode":"import"}}).T'] },
    { lang: "ts", src: 'type T = import("x", { with: { "resolution-mode": "require" } });' },
    { lang: "dts", src: 'export declare const a: typeof import("x", { with: { "resolution-mode": "import" } }).a<B>;' },
  ],
  "source-map positions": [
    { lang: "js", src: "function f() {\n  return new.target;\n}", map: ["target"] },
    { lang: "js", src: "x = import.meta.url;", module: true, map: ["meta"] },
    { lang: "ts", src: "x = [1, 2] as const;", map: ["const"] },
    { lang: "ts", src: "export {};\ndeclare global {\n  interface A {}\n}", map: ["global"] },
  ],
  "ascii-only regular expressions": [
    { lang: "js", run: true, ascii: true, src: "log(/é+/.test('éé'), /😀/u.test('😀'), /^[😀]$/.test('\\ud83d'), /\\é/.test('é'));" },
    { lang: "js", run: true, ascii: true, src: "log(/(?<é>a)/.exec('a').groups['é'], /[\\u{1F600}-😂]/u.test('😁'));" },
  ],
};

// Inputs that must be rejected.
const rejected = [
  { lang: "dts", src: "x = function f(): R\nlet y" },
  { lang: "dts", src: "export = function f(a: string): void;" },
  // In a consequent, `(c): d => e` is an arrow before the `:`, which then ends the outer.
  { lang: "ts", src: "x = a ? b ? (c): d => e : f;" },
];

const flags = { js: [], jsx: ["--jsx"], ts: ["--ts"], tsx: ["--ts", "--jsx"], dts: ["--dts"] };

function print(c, src, minify, mapFile) {
  const args = [...flags[c.lang]];
  if (c.module) args.push("--module");
  if (minify) args.push("--minify");
  if (c.ascii) args.push("--ascii-only");
  if (mapFile) args.push("--source-map", mapFile);
  args.push("-");
  return execFileSync(roundtrip, args, { input: src, encoding: "utf8", stdio: ["pipe", "pipe", "pipe"] });
}

function run(src) {
  const lines = [];
  vm.runInNewContext(src, { log: (...a) => lines.push(a.map(String).join(" ")) });
  return lines.join("\n");
}

function tsErrors(c, text) {
  const kind = c.lang === "tsx" ? ts.ScriptKind.TSX : ts.ScriptKind.TS;
  const name = c.lang === "dts" ? "a.d.ts" : c.lang === "tsx" ? "a.tsx" : "a.ts";
  const sf = ts.createSourceFile(name, text, ts.ScriptTarget.Latest, false, kind);
  return sf.parseDiagnostics.map((d) => ts.flattenDiagnosticMessageText(d.messageText, "\n"));
}

const dir = mkdtempSync(join(tmpdir(), "quarn-faults-"));
let failures = 0;
let checked = 0;
const fail = (group, c, what) => {
  ++failures;
  console.log(`FAIL [${group}] ${JSON.stringify(c.src)}: ${what}`);
};

for (const [group, cases] of Object.entries(groups)) {
  for (const c of cases) {
    ++checked;
    for (const minify of [false, true]) {
      const style = minify ? "minified" : "readable";
      let out, again;
      const mapFile = c.map ? join(dir, "out.map") : undefined;
      try {
        out = print(c, c.src, minify, mapFile);
      } catch (e) {
        fail(group, c, `${style} print failed: ${e.stderr || e.message}`);
        continue;
      }
      try {
        again = print(c, out, minify);
      } catch (e) {
        fail(group, c, `${style} print does not parse: ${JSON.stringify(out)}\n${e.stderr || e.message}`);
        continue;
      }
      if (again !== out) fail(group, c, `${style} print is unstable: ${JSON.stringify(out)} then ${JSON.stringify(again)}`);
      for (const want of (minify ? c.hasMin : c.has) || [])
        if (!out.includes(want)) fail(group, c, `${style} print ${JSON.stringify(out)} lacks ${JSON.stringify(want)}`);
      if (c.ascii && /[^\x00-\x7f]/.test(out)) fail(group, c, `${style} print is not ASCII: ${JSON.stringify(out)}`);
      if (c.lang !== "js" && c.lang !== "jsx") {
        const errs = tsErrors(c, out);
        if (errs.length) fail(group, c, `TypeScript rejects the ${style} print ${JSON.stringify(out)}: ${errs.join("; ")}`);
      }
      if (c.run) {
        const want = run(c.src);
        let got;
        try {
          got = run(out);
        } catch (e) {
          got = `throws ${e}`;
        }
        if (got !== want) fail(group, c, `${style} print ${JSON.stringify(out)} logs ${JSON.stringify(got)}, the input ${JSON.stringify(want)}`);
      }
      if (c.map) {
        const map = new TraceMap(readFileSync(mapFile, "utf8"));
        const outLines = out.split("\n");
        const inLines = c.src.split("\n");
        for (const word of c.map) {
          const line = outLines.findIndex((l) => l.includes(word));
          const column = outLines[line].indexOf(word);
          const pos = originalPositionFor(map, { line: line + 1, column });
          const at = pos.line ? inLines[pos.line - 1].slice(pos.column, pos.column + word.length) : null;
          if (at !== word) fail(group, c, `${style}: "${word}" maps to ${JSON.stringify(pos)} (${JSON.stringify(at)})`);
        }
      }
    }
  }
}
for (const c of rejected) {
  ++checked;
  try {
    const out = print(c, c.src, false);
    fail("rejected", c, `accepted, printed ${JSON.stringify(out)}`);
  } catch {}
}
rmSync(dir, { recursive: true, force: true });
console.log(`checked ${checked} inputs, ${failures} failures`);
process.exit(failures ? 1 : 0);
