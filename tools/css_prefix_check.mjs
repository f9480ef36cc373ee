// Compares the CSS vendor prefixer with autoprefixer (a peer) on the real
// stylesheets: each sheet has its vendor forms removed first, then both add
// theirs for a set of browser queries. What each side added is collected as
// items (a prefixed or legacy declaration, a copied rule, a vendor at-rule, a
// rewritten media list) keyed by where they stand, and the two sets are
// compared. Prints the agreement and the differences by class; fails when the
// agreement falls below the floor given.
//   node tools/css_prefix_check.mjs PATH/TO/quarn_css_prefix PATH/TO/quarn_css_roundtrip FLOOR [FILE...]
// The differences that remain, by design of either side:
// - browsers a target record has no field for (BlackBerry, KaiOS, UC, QQ,
//   Baidu, Opera Mini, IE Mobile) get nothing from quarn; the floor applies
//   to the second comparison, in which the peer is given only the others;
// - quarn copies a whole selector list once per vendor (the peer splits the
//   prefixed selector off) and uses ::-ms-browse for IE and EdgeHTML, where
//   the peer writes ::-webkit-file-upload-button;
// - quarn adds calc() with its nested calc() written as parentheses for
//   browsers without nested calc, which the peer leaves alone;
// - quarn's rules: animation-direction with a var() first value, and
//   text-size-adjust other than none, get no vendor forms; print-color-adjust
//   gets -webkit-print-color-adjust; touch-action gets a second -ms- form
//   with the -ms- keywords;
// - rules inside an at-rule the parser does not know (Tailwind's @theme)
//   stay tokens, so their keyframes get no copies.
import { execFileSync } from "node:child_process";
import { readFileSync, writeFileSync, existsSync, mkdtempSync, rmSync } from "node:fs";
import { createRequire } from "node:module";
import { tmpdir } from "node:os";
import { join, basename } from "node:path";
import { missingInput } from "./missing_input.mjs";
import { cssCorpusFiles } from "./css_corpus.mjs";
import { VENDOR, stripVendor } from "./css_vendor_strip.mjs";

const require = createRequire(import.meta.url);
let postcss, autoprefixer;
try {
  postcss = require("postcss");
  autoprefixer = require("autoprefixer");
} catch (e) {
  missingInput(`css prefix check: ${e.message.split("\n")[0]}`);
}
const [prefixBin, roundtripBin, floorText, ...args] = process.argv.slice(2);
for (const bin of [prefixBin, roundtripBin])
  if (!bin || !existsSync(bin)) missingInput(`css prefix check: no tool at ${bin}`);
const floor = Number(floorText);
const files = args.length ? args : cssCorpusFiles("css prefix check");
const QUERIES = ["defaults", "last 2 versions", "ie 11", "safari 9", "chrome 40"];
// The browsers of the query that a target record can hold: the others
// (BlackBerry, KaiOS, UC, QQ, Baidu, Opera Mini, IE Mobile) have no field in
// it, so quarn never prefixes for them. The peer is run a second time with
// only these, to tell the data and rules apart from that.
const RECORD = new Set(["chrome", "edge", "firefox", "safari", "opera", "ie", "ios_saf", "android", "and_chr",
  "and_ff", "op_mob", "samsung"]);
const browserslist = require("browserslist");
const recordBrowsers = (query) => browserslist(query).filter((b) => RECORD.has(b.split(" ")[0]));

const norm = (s) =>
  s.replace(/\/\*[\s\S]*?\*\//g, "").replace(/\s+/g, " ").replace(/\s*([,()\/>+~:;{}])\s*/g, "$1")
    .replace(/(^|[^0-9.])0\.(\d)/g, "$1.$2").replace(/'/g, '"').trim().toLowerCase();

// Every node of a sheet as a key (its ancestors' keys in front).
function keys(css) {
  const root = postcss.parse(css);
  const out = [];
  const walk = (node, ctx) => {
    node.each((n) => {
      let key;
      if (n.type === "decl") key = `${ctx}{${norm(n.prop)}:${norm(n.value)}${n.important ? "!important" : ""}}`;
      else if (n.type === "rule") key = `${ctx} ${norm(n.selector)}`;
      else if (n.type === "atrule") key = `${ctx} @${norm(n.name)} ${norm(n.params)}`;
      else return;
      out.push({ key, node: n });
      if (n.nodes) walk(n, key);
    });
  };
  walk(root, "");
  return out;
}

// The items of `after` that `before` lacks; a new rule or at-rule stands for
// everything inside it.
function added(before, after) {
  const have = new Map();
  for (const { key } of keys(before)) have.set(key, (have.get(key) ?? 0) + 1);
  const items = new Map();
  const skip = new Set();
  for (const { key, node } of keys(after)) {
    let p = node.parent, inside = false;
    while (p) {
      if (skip.has(p)) inside = true;
      p = p.parent;
    }
    if (inside) continue;
    const left = have.get(key) ?? 0;
    if (left > 0) {
      have.set(key, left - 1);
      continue;
    }
    if (node.type !== "decl") skip.add(node);
    items.set(key, (items.get(key) ?? 0) + 1);
  }
  return items;
}

function classOf(key) {
  const last = key.slice(key.lastIndexOf("{") + 1);
  if (key.endsWith("}")) {
    const prop = last.slice(0, last.indexOf(":"));
    return VENDOR.test(prop) ? "declaration" : "value";
  }
  const at = key.lastIndexOf(" @");
  if (at >= 0 && !key.slice(at).includes(" ", 2 + key.slice(at + 2).indexOf(" ") + 1)) return "at-rule";
  return /@/.test(key.split(" ").slice(-2).join(" ")) ? "at-rule" : "selector";
}

// What a difference is about: the property, the at-rule or the pseudo name.
function topicOf(key) {
  if (key.endsWith("}")) {
    const last = key.slice(key.lastIndexOf("{") + 1, -1);
    const [prop, ...rest] = last.split(":");
    const value = rest.join(":");
    const fn = value.match(/-(?:webkit|moz|ms|o)-[a-z-]+/);
    return VENDOR.test(prop) ? prop : `${prop}: ${fn ? fn[0] : value.slice(0, 30)}`;
  }
  const m = key.match(/@(-[a-z]+-)?[a-z-]+|::?-[a-z]+-[a-z-]+/g);
  return m ? m[m.length - 1] : key.slice(-40);
}

const dir = mkdtempSync(join(tmpdir(), "quarn-prefix-"));
const runs = {
  query: { matched: 0, onlyOurs: 0, onlyPeer: 0, diffs: new Map(), examples: new Map(), perQuery: new Map() },
  record: { matched: 0, onlyOurs: 0, onlyPeer: 0, diffs: new Map(), examples: new Map(), perQuery: new Map() },
};
function tally(run, query, a, b) {
  const q = run.perQuery.get(query) ?? { matched: 0, total: 0 };
  for (const [key, n] of a) {
    const m = Math.min(n, b.get(key) ?? 0);
    run.matched += m;
    q.matched += m;
    q.total += n;
    if (n > m) {
      run.onlyOurs += n - m;
      const d = `${query} | quarn-only ${classOf(key)} ${topicOf(key)}`;
      run.diffs.set(d, (run.diffs.get(d) ?? 0) + n - m);
      run.examples.set(d, key);
    }
  }
  for (const [key, n] of b) {
    const m = Math.min(n, a.get(key) ?? 0);
    if (n > m) {
      run.onlyPeer += n - m;
      q.total += n - m;
      const d = `${query} | peer-only ${classOf(key)} ${topicOf(key)}`;
      run.diffs.set(d, (run.diffs.get(d) ?? 0) + n - m);
      run.examples.set(d, key);
    }
  }
  run.perQuery.set(query, q);
}
try {
  for (const file of files) {
    const stripped = stripVendor(readFileSync(file, "utf8"));
    const input = join(dir, basename(file));
    writeFileSync(input, stripped);
    const ourBase = execFileSync(roundtripBin, [input], { encoding: "utf8", maxBuffer: 1 << 28 });
    const peerBase = postcss.parse(stripped).toString();
    for (const query of QUERIES) {
      const ours = execFileSync(prefixBin, ["--targets", query, input], { encoding: "utf8", maxBuffer: 1 << 28 });
      const peer = postcss([autoprefixer({ overrideBrowserslist: query })]).process(stripped, { from: undefined }).css;
      const peerRecord = postcss([autoprefixer({ overrideBrowserslist: recordBrowsers(query) })])
        .process(stripped, { from: undefined }).css;
      const a = added(ourBase, ours);
      tally(runs.query, query, a, added(peerBase, peer));
      tally(runs.record, query, a, added(peerBase, peerRecord));
    }
  }
} finally {
  rmSync(dir, { recursive: true, force: true });
}

const verbose = process.env.QUARN_PREFIX_CHECK_VERBOSE;
function report(run, what) {
  const total = run.matched + run.onlyOurs + run.onlyPeer;
  const agreement = total ? run.matched / total : 1;
  console.log(`${what}:`);
  for (const [query, q] of run.perQuery)
    console.log(`  ${query}: ${q.matched} of ${q.total} items agree (${((100 * q.matched) / Math.max(q.total, 1)).toFixed(1)}%)`);
  console.log(`  overall: ${run.matched} agree, ${run.onlyOurs} quarn only, ${run.onlyPeer} autoprefixer only: ` +
    `${(100 * agreement).toFixed(1)}% agreement over ${files.length} stylesheets`);
  if (verbose) for (const [d, n] of [...run.diffs].sort((x, y) => y[1] - x[1])) console.log(`    ${n}\t${d}\n\t\t${run.examples.get(d).slice(-160)}`);
  return agreement;
}
report(runs.query, "autoprefixer with the query");
const agreement = report(runs.record, "autoprefixer with the query's browsers that a target record holds");
if (agreement * 100 < floor) {
  console.error(`agreement ${(100 * agreement).toFixed(1)}% is below the floor of ${floor}%`);
  process.exit(1);
}
