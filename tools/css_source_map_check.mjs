// Checks that the source map of a minified stylesheet maps selectors and
// declarations back to their text: for a sample of rules and declarations of
// the printed output, the original position (via @jridgewell/trace-mapping)
// must start with the same selector or property name.
//   node tools/css_source_map_check.mjs PATH/TO/quarn_css_roundtrip [FILE]
import { execFileSync } from "node:child_process";
import { readFileSync, mkdtempSync, rmSync, existsSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { createRequire } from "node:module";
import { missingInput } from "./missing_input.mjs";

const require = createRequire(import.meta.url);
let csstree, tm;
try {
  csstree = require("css-tree");
  tm = require("@jridgewell/trace-mapping");
} catch {
  missingInput("css source maps: css-tree or trace-mapping is not installed");
}
const [bin, fileArg] = process.argv.slice(2);
const file = fileArg || "node_modules/bootstrap/dist/css/bootstrap.css";
if (!existsSync(file)) {
  missingInput("css source maps: " + file + " is absent");
}
const dir = mkdtempSync(join(tmpdir(), "css-map-"));
const mapFile = join(dir, "out.map");
const printed = execFileSync(bin, ["--minify", "--source-map", mapFile, file], { encoding: "utf8", maxBuffer: 1 << 28 });
const map = new tm.TraceMap(JSON.parse(readFileSync(mapFile, "utf8")));
rmSync(dir, { recursive: true, force: true });
const lines = readFileSync(file, "utf8").split(/\r\n|\r|\n/);
let checked = 0, bad = 0;
const ast = csstree.parse(printed, { positions: true, parseValue: false });
csstree.walk(ast, (n) => {
  if (checked >= 2000) return;
  let want;
  if (n.type === "Rule") want = csstree.generate(n.prelude).slice(0, 1);
  else if (n.type === "Declaration") want = n.property.toLowerCase();
  else return;
  const { line, column } = n.loc.start;
  const orig = tm.originalPositionFor(map, { line, column: column - 1 });
  checked++;
  const text = orig.line ? lines[orig.line - 1].slice(orig.column) : "";
  if (!text.toLowerCase().startsWith(want)) {
    bad++;
    if (bad < 5) console.log(`  ${n.type} at ${line}:${column} maps to ${orig.line}:${orig.column} '${text.slice(0, 30)}', want '${want}'`);
  }
});
console.log(`css source maps: ${checked - bad} of ${checked} selectors and declarations map back to their text`);
process.exit(bad ? 1 : 0);
