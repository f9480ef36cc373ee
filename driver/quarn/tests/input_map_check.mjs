// Input source maps, checked with a real consumer. A previous tool (esbuild)
// compiles a TSX component and writes its map; the driver compiles that output
// again, finding the map inline, in a file named by the comment, next to the
// file, or given as an option. Every identifier of the final code must trace
// (through @jridgewell/trace-mapping) to the same place as looking it up in
// the two maps one after the other, and land on the same identifier in the
// original source. Usage: node input_map_check.mjs QUARN_COMPILE ROOT
import { execFileSync } from "node:child_process";
import { existsSync, mkdirSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from "node:fs";
import { createRequire } from "node:module";
import { tmpdir } from "node:os";
import { dirname, join } from "node:path";
import { fileURLToPath } from "node:url";
import { missingInput } from "../../../tools/missing_input.mjs";

const [compile, root] = process.argv.slice(2);
const modules = join(root, "node_modules");
const require = createRequire(join(modules, "x.js"));
for (const pkg of ["@jridgewell/trace-mapping", "esbuild", "typescript"]) {
  if (!existsSync(join(modules, pkg))) {
    missingInput(`${pkg} is not installed (run npm ci at the repository root)`);
  }
}
const { TraceMap, originalPositionFor } = require("@jridgewell/trace-mapping");
const esbuild = require("esbuild");
const ts = require("typescript");

const here = dirname(fileURLToPath(import.meta.url));
const original = readFileSync(join(here, "fixtures/TodoList.tsx"), "utf8");
const dir = mkdtempSync(join(tmpdir(), "quarn-input-map-"));
mkdirSync(join(dir, "build"));
const input = join(dir, "build/TodoList.tsx");

const first = esbuild.transformSync(original, {
  loader: "tsx",
  jsx: "preserve",
  sourcemap: "external",
  sourcefile: "src/TodoList.tsx",
});
const firstMap = new TraceMap(first.map);

function run(args) {
  return execFileSync(compile, args, { encoding: "utf8" });
}

// Identifiers of a TSX text with their 0-based lines and columns.
function identifiers(text) {
  const file = ts.createSourceFile("out.tsx", text, ts.ScriptTarget.ESNext, true, ts.ScriptKind.TSX);
  const out = [];
  const visit = (node) => {
    if (ts.isIdentifier(node)) {
      const { line, character } = file.getLineAndCharacterOfPosition(node.getStart(file));
      out.push({ name: node.text, line, column: character });
    }
    ts.forEachChild(node, visit);
  };
  visit(file);
  return out;
}
function textAt(text, line, column) {
  const lines = text.split("\n");
  return lines[line].slice(column);
}

// The second step on its own: the driver's map of the intermediate code.
writeFileSync(input, first.code);
const plainMapFile = join(dir, "plain.map");
const plainCode = run(["--options", '{"sourceMaps":true,"inputSourceMap":false,"jsc":{"target":"es2022"}}', "--map", plainMapFile, input]);
const plainMap = new TraceMap(readFileSync(plainMapFile, "utf8"));

const b64 = Buffer.from(first.map).toString("base64");
const cases = [
  ["inline data URL", first.code + `\n//# sourceMappingURL=data:application/json;base64,${b64}\n`, {}, []],
  ["file named by the comment", first.code + "\n//# sourceMappingURL=TodoList.js.map\n",
   { "build/TodoList.js.map": first.map }, []],
  ["file next to the input", first.code, { "build/TodoList.tsx.map": first.map }, []],
  ["option text", first.code, {}, ["--input-map", join(dir, "given.map")], { "given.map": first.map }],
];

let failures = 0;
const maps = [];
for (const [label, code, files, extra, more] of cases) {
  rmSync(join(dir, "build"), { recursive: true, force: true });
  mkdirSync(join(dir, "build"));
  writeFileSync(input, code);
  for (const [name, content] of Object.entries({ ...files, ...(more ?? {}) })) writeFileSync(join(dir, name), content);
  const mapFile = join(dir, "out.map");
  const output = run(["--options", '{"sourceMaps":true,"jsc":{"target":"es2022"}}', "--map", mapFile, ...extra, input]);
  const mapText = readFileSync(mapFile, "utf8");
  maps.push(mapText);
  const map = new TraceMap(mapText);
  const withoutUrl = (text) => text.replace(/\s*\/\/# sourceMappingURL=.*$/m, "").trimEnd();
  if (withoutUrl(output) !== withoutUrl(plainCode)) {
    console.log(`${label}: the code differs from the code compiled without an input map`);
    failures++;
  }
  // Identifiers the passes made (the JSX pragma's names) have no place of
  // their own; only those found at their place in the driver's input are
  // expected on the same identifier in the original.
  let checked = 0, same = 0, bad = 0, fromInput = 0;
  for (const id of identifiers(output)) {
    const composed = originalPositionFor(map, { line: id.line + 1, column: id.column });
    const mid = originalPositionFor(plainMap, { line: id.line + 1, column: id.column });
    if (mid.line == null) continue;
    const two = originalPositionFor(firstMap, { line: mid.line, column: mid.column });
    if (two.line == null) continue;
    checked++;
    if (composed.source !== two.source || composed.line !== two.line || composed.column !== two.column) {
      if (bad++ < 5)
        console.log(`${label}: ${id.name} at ${id.line + 1}:${id.column} maps to ${JSON.stringify(composed)}, expected ${JSON.stringify(two)}`);
      continue;
    }
    if (!textAt(first.code, mid.line - 1, mid.column).startsWith(id.name)) continue;
    fromInput++;
    if (textAt(original, composed.line - 1, composed.column).startsWith(id.name)) same++;
  }
  const sources = JSON.parse(mapText).sources;
  if (JSON.stringify(sources) !== JSON.stringify(["src/TodoList.tsx"])) {
    console.log(`${label}: sources ${JSON.stringify(sources)}`);
    failures++;
  }
  if (checked < 100 || bad > 0 || same < fromInput * 0.9) {
    console.log(`${label}: ${checked} identifiers traced, ${bad} wrong, ${same} on the same identifier`);
    failures++;
  } else {
    console.log(`${label}: ${checked} identifiers traced, ${same} of the ${fromInput} from the input on the same identifier in the original`);
  }
}
if (new Set(maps).size !== 1) {
  console.log("the four ways to give the input map produced different maps");
  failures++;
}

// Real code: a large file squeezed by the previous tool (names kept), then
// compiled with its inline map. The output must pass node's syntax check, and
// its identifiers must trace as the two maps one after the other do.
for (const rel of ["lodash/lodash.js", "react-dom/cjs/react-dom.development.js"]) {
  const path = join(modules, rel);
  if (!existsSync(path)) continue;
  const source = readFileSync(path, "utf8");
  const squeezed = esbuild.transformSync(source, {
    loader: "js", minifyWhitespace: true, minifySyntax: true, sourcemap: "inline", sourcefile: rel,
  });
  const file = join(dir, "real.js");
  writeFileSync(file, squeezed.code);
  const mapFile = join(dir, "real.map");
  const output = execFileSync(compile, ["--options", '{"sourceMaps":true,"isModule":false}', "--map", mapFile, file],
                              { encoding: "utf8", maxBuffer: 1 << 30 });
  writeFileSync(join(dir, "real.out.js"), output);
  execFileSync(process.execPath, ["--check", join(dir, "real.out.js")]);
  const map = new TraceMap(readFileSync(mapFile, "utf8"));
  execFileSync(compile, ["--options", '{"sourceMaps":true,"isModule":false,"inputSourceMap":false}',
                         "--map", mapFile, file], { encoding: "utf8", maxBuffer: 1 << 30 });
  const plain = new TraceMap(readFileSync(mapFile, "utf8"));
  const inline = squeezed.code.slice(squeezed.code.lastIndexOf("base64,") + 7);
  const previous = new TraceMap(Buffer.from(inline, "base64").toString());
  let checked = 0, same = 0, bad = 0;
  const sourceLines = source.split("\n");
  for (const id of identifiers(output)) {
    const pos = originalPositionFor(map, { line: id.line + 1, column: id.column });
    const mid = originalPositionFor(plain, { line: id.line + 1, column: id.column });
    const two = mid.line == null ? mid : originalPositionFor(previous, { line: mid.line, column: mid.column });
    if (two.line == null) continue;
    checked++;
    if (pos.source !== two.source || pos.line !== two.line || pos.column !== two.column) {
      if (bad++ < 5) console.log(`${rel}: ${id.name} at ${id.line + 1}:${id.column} maps to ${JSON.stringify(pos)}, expected ${JSON.stringify(two)}`);
      continue;
    }
    if (sourceLines[pos.line - 1].slice(pos.column).startsWith(id.name)) same++;
  }
  console.log(`${rel}: ${checked} identifiers traced, ${bad} wrong, ${same} on the same identifier in the original`);
  if (checked < 1000 || bad > 0 || same < checked * 0.9) failures++;
}

rmSync(dir, { recursive: true, force: true });
process.exit(failures ? 1 : 0);
