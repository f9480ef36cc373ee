// Source maps of real files: every identifier of the printed code must map
// back to the same identifier in the input. Usage: node srcmap_check.mjs ROUNDTRIP ROOT
import { execFileSync } from "node:child_process";
import { existsSync, mkdtempSync, readFileSync, rmSync } from "node:fs";
import { createRequire } from "node:module";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { missingInput } from "../../../tools/missing_input.mjs";

const [roundtrip, root] = process.argv.slice(2);
const modules = join(root, "node_modules");
const require = createRequire(join(modules, "x.js"));
if (!existsSync(join(modules, "@jridgewell/trace-mapping"))) {
  missingInput("npm packages are not installed (run npm ci at the repository root)");
}
const { TraceMap, originalPositionFor } = require("@jridgewell/trace-mapping");
const ts = require("typescript");

const files = [
  "lodash/lodash.js",
  "react-dom/cjs/react-dom.development.js",
  "d3/dist/d3.js",
  "three/src/math/Vector3.js",
];

function lineStarts(text) {
  const starts = [0];
  for (let i = 0; i < text.length; i++) if (text[i] === "\n") starts.push(i + 1);
  return starts;
}
function offsetOf(starts, line, column) {
  return starts[line] + column;
}

const dir = mkdtempSync(join(tmpdir(), "quarn-srcmap-"));
let failures = 0;
let checked = 0;
for (const rel of files) {
  const input = join(modules, rel);
  if (!existsSync(input)) continue;
  const source = readFileSync(input, "utf8");
  const sourceStarts = lineStarts(source);
  for (const minify of [false, true]) {
    const mapFile = join(dir, "out.map");
    const args = [...(minify ? ["--minify"] : []), "--source-map", mapFile, input];
    const output = execFileSync(roundtrip, args, { encoding: "utf8", maxBuffer: 1 << 30 });
    const map = new TraceMap(readFileSync(mapFile, "utf8"));
    const outStarts = lineStarts(output);
    const scanner = ts.createScanner(ts.ScriptTarget.ESNext, true, ts.LanguageVariant.Standard, output);
    let line = 0;
    let bad = 0;
    const K = ts.SyntaxKind;
    const endsOperand = new Set([K.Identifier, K.NumericLiteral, K.BigIntLiteral, K.StringLiteral,
      K.CloseParenToken, K.CloseBracketToken, K.CloseBraceToken, K.TemplateTail,
      K.NoSubstitutionTemplateLiteral, K.RegularExpressionLiteral, K.ThisKeyword, K.SuperKeyword,
      K.TrueKeyword, K.FalseKeyword, K.NullKeyword, K.PrivateIdentifier]);
    const braces = []; // "t" for a template substitution, "b" for any other brace
    let prev = K.Unknown;
    for (let kind = scanner.scan(); kind !== K.EndOfFileToken; prev = kind, kind = scanner.scan()) {
      // Keep the template and regular-expression states of the scanner right.
      if (kind === K.TemplateHead) braces.push("t");
      else if (kind === K.OpenBraceToken || kind === K.DollarBraceToken) braces.push("b");
      else if (kind === K.CloseBraceToken) {
        if (braces.pop() === "t") {
          kind = scanner.reScanTemplateToken(false);
          if (kind === K.TemplateMiddle) braces.push("t");
        }
      } else if ((kind === K.SlashToken || kind === K.SlashEqualsToken) && !endsOperand.has(prev)) {
        kind = scanner.reScanSlashToken();
      }
      if (kind !== ts.SyntaxKind.Identifier) continue;
      const start = scanner.getTokenStart();
      while (line + 1 < outStarts.length && outStarts[line + 1] <= start) line++;
      const name = scanner.getTokenText();
      const pos = originalPositionFor(map, { line: line + 1, column: start - outStarts[line] });
      checked++;
      const at = pos.line == null ? -1 : offsetOf(sourceStarts, pos.line - 1, pos.column);
      const found = at < 0 ? "(unmapped)" : source.slice(at, at + name.length);
      if (found !== name && !source.startsWith("\\u", at)) {
        if (bad++ < 5)
          console.log(`${rel}${minify ? " (minified)" : ""}: ${name} at ${line + 1}:${start - outStarts[line]} maps to ${JSON.stringify(found)}`);
      }
    }
    failures += bad;
  }
}
rmSync(dir, { recursive: true, force: true });
console.log(`${checked} identifiers checked, ${failures} mapped elsewhere`);
process.exit(failures === 0 && checked > 0 ? 0 : 1);
