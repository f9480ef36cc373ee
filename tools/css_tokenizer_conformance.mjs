// Runs the CSS working group's tokenizer tests (npm @rmenke/css-tokenizer-tests)
// through the lexer and prints the pass rate. Comments are dropped from the
// expected tokens: the lexer hands them to the comments store instead.
//   node tools/css_tokenizer_conformance.mjs PATH/TO/quarn_css_tokens [--verbose]
import { execFileSync } from "node:child_process";
import { mkdtempSync, writeFileSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { createRequire } from "node:module";
import { missingInput } from "./missing_input.mjs";

const require = createRequire(import.meta.url);
let corpus;
try {
  ({ testCorpus: corpus } = require("@rmenke/css-tokenizer-tests"));
} catch {
  missingInput("css tokenizer conformance: @rmenke/css-tokenizer-tests is not installed");
}
const [bin, flag] = process.argv.slice(2);
const verbose = flag === "--verbose";
const names = {
  Ident: "ident-token", Function: "function-token", AtKeyword: "at-keyword-token", Hash: "hash-token",
  String: "string-token", BadString: "bad-string-token", Url: "url-token", BadUrl: "bad-url-token",
  Delim: "delim-token", Number: "number-token", Percentage: "percentage-token", Dimension: "dimension-token",
  WhiteSpace: "whitespace-token", CDO: "CDO-token", CDC: "CDC-token", Colon: "colon-token",
  Semi: "semicolon-token", Comma: "comma-token", LBracket: "[-token", RBracket: "]-token", LParen: "(-token",
  RParen: ")-token", LBrace: "{-token", RBrace: "}-token",
};
const dir = mkdtempSync(join(tmpdir(), "css-tok-"));
let pass = 0, total = 0;
const failed = [];
for (const [name, test] of Object.entries(corpus)) {
  total++;
  const file = join(dir, "in.css");
  const bytes = Buffer.from(test.css, "utf8");
  writeFileSync(file, bytes);
  let got;
  try {
    got = JSON.parse(execFileSync(bin, ["--json", file], { encoding: "utf8", stdio: ["ignore", "pipe", "ignore"] }));
  } catch (e) {
    got = e.stdout ? JSON.parse(e.stdout) : null;
  }
  const want = test.tokens.filter((t) => t.type !== "comment");
  let ok = got && got.tokens.length === want.length;
  for (let i = 0; ok && i < want.length; i++) {
    const g = got.tokens[i], w = want[i];
    const raw = bytes.subarray(g.lo, g.hi).toString("utf8");
    if (names[g.kind] !== w.type || raw !== w.raw) ok = false;
    const s = w.structured;
    if (ok && s && typeof s.value === "string" && w.type !== "delim-token" && g.value !== s.value) ok = false;
    if (ok && s && w.type === "delim-token" && g.value !== s.value) ok = false;
    if (ok && s && typeof s.value === "number" && Number(g.number) !== s.value && !(isNaN(s.value))) ok = false;
    if (ok && s && s.unit !== undefined && g.value !== s.unit) ok = false;
    if (ok && s && s.type === "integer" && !g.integer) ok = false;
    if (ok && s && s.type === "number" && g.integer) ok = false;
    if (ok && w.type === "hash-token" && s && s.type && (s.type === "id") !== g.is_id) ok = false;
  }
  if (ok) pass++;
  else failed.push(name);
}
rmSync(dir, { recursive: true, force: true });
console.log(`css tokenizer conformance: ${pass} of ${total} passed (${((100 * pass) / total).toFixed(1)}%)`);
if (verbose) for (const f of failed) console.log("  differs: " + f);
// The differences the lexer is built to have (no preprocessing of CR LF, FF
// and U+0000) stay below this count.
process.exit(total - pass > 23 ? 1 : 0);
