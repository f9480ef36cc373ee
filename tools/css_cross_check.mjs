// Reads each real stylesheet and our minified print of it with a second,
// independent parser (npm css-tree, a peer) and compares the two trees after
// normalising what minification may change: number spellings, hex-colour
// length, the letter case of names the printer lower-cases, string quotes.
//   node tools/css_cross_check.mjs PATH/TO/quarn_css_roundtrip [FILE...]
import { execFileSync } from "node:child_process";
import { readFileSync } from "node:fs";
import { createRequire } from "node:module";
import { missingInput } from "./missing_input.mjs";
import { cssCorpusFiles } from "./css_corpus.mjs";

const require = createRequire(import.meta.url);
let csstree;
try {
  csstree = require("css-tree");
} catch {
  missingInput("css cross-check: css-tree is not installed");
}
const [bin, ...args] = process.argv.slice(2);
const files = args.length ? args : cssCorpusFiles("css cross-check");

const hex = (v) => {
  v = v.toLowerCase();
  if (v.length === 3 || v.length === 4) v = [...v].map((c) => c + c).join("");
  return v;
};
const num = (v) => String(Number(v));

function canon(text, context) {
  const out = [];
  const ast = csstree.parse(text, context ? { context } : { parseCustomProperty: false });
  csstree.walk(ast, {
    enter(n) {
      switch (n.type) {
        case "Atrule": out.push("@" + n.name.toLowerCase()); break;
        case "Rule": out.push("rule"); break;
        case "Block": out.push("{"); break;
        case "Declaration":
          out.push("decl " + (n.property.startsWith("--") ? n.property : n.property.toLowerCase()) +
                   (n.important ? " !" : ""));
          break;
        case "Raw": {
          // var() fallbacks stay raw in css-tree: read them as values too.
          let inner;
          try {
            inner = canon(n.value, "value");
          } catch {
            inner = ["raw " + n.value.trim()];
          }
          out.push(...inner);
          break;
        }
        case "Number": out.push("n " + num(n.value)); break;
        case "Percentage": out.push("% " + num(n.value)); break;
        case "Dimension": out.push("d " + num(n.value) + n.unit.toLowerCase()); break;
        case "Hash": out.push("# " + hex(n.value)); break;
        case "IdSelector": out.push("id " + n.name); break;
        case "ClassSelector": out.push("class " + n.name); break;
        case "TypeSelector": out.push("type " + n.name.toLowerCase()); break;
        case "PseudoClassSelector": out.push(":" + n.name.toLowerCase()); break;
        case "PseudoElementSelector": out.push("::" + n.name.toLowerCase()); break;
        case "AttributeSelector":
          out.push("attr " + n.name.name + (n.matcher || "") + (n.flags ? " " + n.flags.toLowerCase() : ""));
          break;
        case "Combinator": out.push("comb " + n.name.trim()); break;
        case "Function": out.push("fn " + n.name.toLowerCase()); break;
        case "Identifier": out.push("ident " + n.name); break;
        case "String": out.push("str " + n.value); break;
        case "Url": out.push("url " + n.value); break;
        case "Operator": out.push("op " + n.value); break;
        case "UnicodeRange": out.push("ur " + n.value.toLowerCase()); break;
        case "MediaQuery": out.push("mq"); break;
        case "Feature": out.push("feature " + n.name.toLowerCase()); break;
        default: break;
      }
    },
  });
  return out;
}

// In media queries the printer lower-cases media types and modifiers.
const fold = (xs) => xs.map((x) => (x.startsWith("ident ") ? "ident " + x.slice(6).toLowerCase() : x));

let failed = 0;
for (const file of files) {
  const original = readFileSync(file, "utf8");
  const printed = execFileSync(bin, ["--minify", file], { encoding: "utf8", maxBuffer: 1 << 28 });
  const a = fold(canon(original)), b = fold(canon(printed));
  let same = a.length === b.length;
  let at = -1;
  for (let i = 0; same && i < a.length; i++) if (a[i] !== b[i]) { same = false; at = i; }
  if (!same && at < 0) at = Math.min(a.length, b.length);
  console.log(`${file}: ${same ? "same" : "DIFFERS"} (${a.length} nodes)`);
  if (!same) {
    failed++;
    console.log("   original:", a.slice(Math.max(0, at - 3), at + 3).join(" | "));
    console.log("   printed: ", b.slice(Math.max(0, at - 3), at + 3).join(" | "));
  }
}
console.log(`css cross-check: ${files.length - failed} of ${files.length} files read back the same`);
process.exit(failed ? 1 : 0);
