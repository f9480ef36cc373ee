// Compares the selectors of style rules and the preludes of at-rules of real
// stylesheets with a second parser (npm css-tree, a peer): for every rule, in
// document order, the source text of each complex selector and of each
// at-rule prelude must agree. Prints the agreement per file.
//   node tools/css_cross_parse.mjs PATH/TO/quarn_css_tokens [FILE...]
import { execFileSync } from "node:child_process";
import { readFileSync } from "node:fs";
import { createRequire } from "node:module";
import { missingInput } from "./missing_input.mjs";
import { cssCorpus, cssCorpusFiles } from "./css_corpus.mjs";

const require = createRequire(import.meta.url);
let csstree;
try {
  csstree = require("css-tree");
} catch {
  missingInput("css cross-parse: css-tree is not installed");
}
const [bin, ...args] = process.argv.slice(2);
const files = args.length ? args
  : cssCorpusFiles("css cross-parse", cssCorpus.filter((f) => f !== "tailwindcss/index.css"));

const norm = (s) => s.replace(/\s+/g, " ").trim();
let all = 0, agreed = 0, worst = 1;
for (const file of files) {
  const text = readFileSync(file, "utf8");
  const bytes = Buffer.from(text, "utf8");
  const slice = (lo, hi) => bytes.subarray(lo, hi).toString("utf8");
  const ours = execFileSync(bin, ["--rules", file], { encoding: "utf8", maxBuffer: 1 << 28 })
    .split("\n").filter(Boolean).map((l) => JSON.parse(l))
    .map((r) => (r.rule ? { rule: r.rule.map(([lo, hi]) => norm(slice(lo, hi))) }
                        : { at: r.at, prelude: norm(slice(r.prelude[0], r.prelude[1])) }));
  const theirs = [];
  const ast = csstree.parse(text, { positions: true, parseValue: false, parseCustomProperty: false });
  csstree.walk(ast, (n) => {
    const t = (node) => norm(text.slice(node.loc.start.offset, node.loc.end.offset));
    if (n.type === "Rule" && n.prelude.type === "SelectorList") theirs.push({ rule: n.prelude.children.toArray().map(t) });
    else if (n.type === "Rule") theirs.push({ rule: [] });
    else if (n.type === "Atrule") theirs.push({ at: n.name, prelude: n.prelude ? t(n.prelude) : "" });
  });
  let same = 0;
  const total = Math.max(ours.length, theirs.length);
  for (let i = 0; i < total; i++) if (JSON.stringify(ours[i]) === JSON.stringify(theirs[i])) same++;
    else if (process.env.VERBOSE) console.log("  differs:", JSON.stringify(ours[i]), JSON.stringify(theirs[i]));
  all += total;
  agreed += same;
  worst = Math.min(worst, total ? same / total : 1);
  console.log(`${file}: ${same} of ${total} rules agree`);
}
console.log(`css cross-parse: ${agreed} of ${all} rules agree (${((100 * agreed) / Math.max(all, 1)).toFixed(2)}%)`);
// Known differences: css-tree starts one @supports prelude of bootstrap one
// character late, and tailwind's @theme is an unknown at-rule whose block stays
// as read here, so the nine rules inside it are not rules.
process.exit(all - agreed <= 10 ? 0 : 1);
