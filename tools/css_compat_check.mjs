// Cross-checks the CSS compatibility compiler against lightningcss (a peer)
// on real stylesheets and on a fixture of the newer syntax they rarely use.
// Each feature group runs quarn's compiler with those features and
// lightningcss with the same lowering forced (`include`), plus one run for old
// browser targets; both outputs then pass through one printer (lightningcss,
// no targets, minified), are split into rules and compared rule by rule, with
// colours compared as 8-bit channels within 1. Differences must be accounted
// for by the allow-list below; a feature the peer lowered and quarn left in
// place counts as a difference too. With nesting among the features (the
// old-targets run) the compiler binary flattens first, then runs the other
// features over the flat rules, as a caller wanting both does.
//   node tools/css_compat_check.mjs PATH/TO/quarn_css_compat [FILE...]
import { execFileSync } from "node:child_process";
import { readFileSync, existsSync } from "node:fs";
import { createRequire } from "node:module";
import { fileURLToPath } from "node:url";
import { missingInput } from "./missing_input.mjs";
import { cssCorpusFiles } from "./css_corpus.mjs";

const require = createRequire(import.meta.url);
let lightningcss, csstree, colorNames;
try {
  lightningcss = require("lightningcss");
  csstree = require("css-tree");
  colorNames = require("color-name");
} catch (e) {
  missingInput(`css compat cross-check: ${e.message.split("\n")[0]}`);
}
const [bin, ...args] = process.argv.slice(2);
if (!bin || !existsSync(bin)) missingInput(`css compat cross-check: no compiler at ${bin}`);
const fixture = fileURLToPath(new URL("css_compat_fixture.css", import.meta.url));
const files = args.length ? args : [fixture, ...cssCorpusFiles("css compat cross-check")];
const absent = files.filter((f) => !existsSync(f));
if (absent.length) missingInput(`css compat cross-check: ${absent.join(", ")} not found`);

const F = lightningcss.Features;
const version = (major, minor = 0) => (major << 16) | (minor << 8);
// What lightningcss lowers that quarn's compiler has no feature for: left out
// of the targets run so the comparison sees the nine features.
// The newer colour functions stay in, to show what quarn leaves as written.
const notOurs = F.VendorPrefixes | F.LogicalProperties | F.ClampFunction | F.DirSelector |
  F.LangSelectorList | F.IsSelector | F.TextDecorationThicknessPercent | F.FontFamilySystemUi |
  F.DoublePositionGradients | F.LightDark;

// Each group: quarn's features, lightningcss's options, and the modern syntax
// that must be gone from quarn's output wherever it is gone from the peer's.
const groups = [
  { name: "nesting", quarn: "nesting", peer: { include: F.Nesting }, residue: /&/g, residueNormalised: true },
  { name: "custom media", quarn: "custom-media", peer: { include: F.CustomMediaQueries, drafts: { customMedia: true } },
    residue: /@custom-media|@media[^{;]*\(--[\w-]+\)/g },
  { name: "media ranges", quarn: "media-ranges", peer: { include: F.MediaRangeSyntax | F.MediaIntervalSyntax },
    residue: /@media[^{;]*[<>=][^{;]*\{/g },
  { name: "hex alpha", quarn: "hex-alpha", peer: { include: F.HexAlphaColors }, residue: /#(?:[0-9a-f]{4}|[0-9a-f]{8})(?![\w-])(?=[^{}]*;|[^{}]*\})/gi },
  { name: "colour notation", quarn: "comma-color-arguments,alpha-function-names,legacy-rgb-and-hsl,hwb",
    peer: { include: F.SpaceSeparatedColorNotation }, residue: /\b(?:rgba?|hsla?)\([^(),]*\s[^(),]*\)|\bhwb\(/gi },
  { name: "not() lists", quarn: "not-selector-list", peer: { include: F.NotSelectorList }, residue: /:not\([^():]*,/g },
  { name: "old targets", quarn: "all", peer: { targets: { chrome: version(60), firefox: version(60), safari: version(11) },
    exclude: notOurs, drafts: { customMedia: true } } },
];

// Differences both sides intend. Each names what it covers and why; a
// difference that none of them covers fails the check. Forms that mean the
// same are made equal before comparing instead (see the normalising steps):
// `:is(.a, .b) .c` and the list `.a .c, .b .c` quarn writes for old browsers
// (the peer's `:is()` takes the highest specificity of its list, quarn's
// selectors keep their own); `:not(:is(a, b))`, `:not(a, b)` and
// `:not(a):not(b)`; a strict bound such as `(width < 600px)`, which quarn
// writes as `(max-width: 599.999px)` and the peer as `not (min-width: 600px)`;
// a selector list and its selectors one rule each; a rule and its repeat.
const allowed = [
  { name: "printing without lowering", why: "the same rule differs when neither side lowers anything: a difference of the printers (Tools.CssCrossCheck checks quarn's), not of the compiler",
    test: (d, base) => (d.quarn !== null && base.ours.has(d.quarn)) || (d.peer !== null && base.theirs.has(d.peer)) },
  { name: "vendor-prefixed rules", why: "once a lowering is forced the peer's prefix handling merges a prefixed rule into its unprefixed twin (or splits a list of prefixed selectors) and, with no browsers named, drops the prefixed form; quarn's compiler never removes rules",
    test: (d) => [d.quarn, d.peer].every((t) => t === null || /^[^{]*(?:::?-(?:webkit|moz|ms|o)-|::?(?:placeholder|autofill|file-selector-button)\b)/.test(t)) },
  { name: "nesting selector after a combinator, in a parent with combinators",
    why: "for `.x .y { .z & {} }` quarn writes `.z .x .y` (old browsers have no `:is()`), which matches the case of .z outside .x; the peer writes `.z :is(.x .y)`, which browsers without `:is()` drop",
    test: (d) => d.quarn !== null && /^[^{]*[ >+~]:is\([^(){]*[ >+~]/.test(d.peer ?? "") },
  { name: "style rules nested inside a top-level conditional/@layer/@scope block are kept nested in nesting mode (as designed)",
    why: "quarn's nesting feature flattens top-level style rules only and leaves every other rule as written, so a block such as `@media print { .a { .b {} } }` keeps `.b` nested; the peer flattens it to `.a .b`",
    test: (d, base, kept) => (d.quarn !== null && !d.residue && kept.texts.has(d.quarn)) ||
      (d.quarn === null && kept.contexts.has(context(d.peer))) ||
      (d.residue && /^[& ]+$/.test(d.quarnRaw) && kept.amps >= d.count) },
  { name: "strict bound on a value that cannot move", why: "a strict comparison of a resolution (or another non-length) has no step to move by, so quarn leaves the whole range as written; lightningcss writes `not (min-…)`",
    test: (d) => /@media[^{]*(?:resolution[<>](?!=)|(?<!=)[<>]resolution)/.test((d.quarn ?? "") + " " + (d.peer ?? "")) ||
      (d.residue && /resolution/.test(d.quarnRaw ?? "")) },
  { name: "colours quarn has no feature for", why: "quarn has no feature for lab(), lch(), oklab(), oklch() or color-mix() and leaves them as written; the peer computes color-mix() and converts the others (its sRGB fallbacks are folded away by the one printer)",
    test: (d) => /\b(?:lab|lch|oklab|oklch|color-mix|color)\(/.test(d.quarn ?? d.peer) },
];

// ---------------------------------------------------------------- running

// The enclosing at-rules of a rule record's text: "@media x > @layer y > ".
const context = (text) => text.slice(0, text.lastIndexOf(" > ") + 3);

function runQuarn(features, file) {
  return execFileSync(bin, ["--features", features, file], { encoding: "utf8", maxBuffer: 1 << 28 });
}
// quarn writes a strict bound as an inclusive one moved by 0.001, the peer
// keeps it strict; the printer rounds 1023.999 to 1024, so the moved bounds
// are read back as strict comparisons before printing.
function strictBounds(text) {
  return text.replace(/\((min|max)-([\w-]+):(-?\d*\.\d{3})([a-z]*)(\/[\d.]+)?\)/g, (m, side, name, v, unit, den) => {
    const r = Math.round(Number(v) * 1000);
    const frac = ((r % 1000) + 1000) % 1000;
    if (side === "max" && frac === 999) return `(${name}<${(r + 1) / 1000}${unit}${den ?? ""})`;
    if (side === "min" && frac === 1) return `(${name}>${(r - 1) / 1000}${unit}${den ?? ""})`;
    return m;
  });
}
// The peer lowers without minifying, so that each side is minified once, by
// the printer below.
function runPeer(opts, code, filename, minify = false) {
  return lightningcss.transform({ filename, code: Buffer.from(code), minify, errorRecovery: true,
                                  drafts: { customMedia: true }, ...opts }).code.toString();
}
// The one printer both outputs pass through.
// Most groups leave a real stylesheet as the others do: print each text once.
const printed = new Map();
function normalise(code) {
  if (!printed.has(code)) printed.set(code, runPeer({}, code, "out.css", true).replace(/\/\*[^]*?\*\//g, ""));
  return printed.get(code);
}

// ---------------------------------------------------------------- rules

// Splits minified CSS into blocks: [{prelude, body}] or [{prelude}] for a
// statement at-rule, honouring strings, parentheses and escapes.
function split(text) {
  const out = [];
  let i = 0;
  while (i < text.length) {
    let depth = 0, start = i;
    for (; i < text.length; i++) {
      const c = text[i];
      if (c === "\\") { i++; continue; }
      if (c === '"' || c === "'") { for (i++; i < text.length && text[i] !== c; i++) if (text[i] === "\\") i++; continue; }
      if (c === "(" || c === "[") depth++;
      else if (c === ")" || c === "]") depth--;
      else if (depth === 0 && (c === "{" || c === ";" || c === "}")) break;
    }
    const prelude = text.slice(start, i).trim();
    if (text[i] !== "{") { if (prelude) out.push({ prelude }); i++; continue; }
    let level = 1, j = i + 1;
    for (; j < text.length && level; j++) {
      const c = text[j];
      if (c === "\\") { j++; continue; }
      if (c === '"' || c === "'") { for (j++; j < text.length && text[j] !== c; j++) if (text[j] === "\\") j++; continue; }
      if (c === "{") level++;
      else if (c === "}") level--;
    }
    out.push({ prelude, body: text.slice(i + 1, j - 1) });
    i = j;
  }
  return out;
}

const groupingAt = /^@(?:media|supports|container|layer|document|-moz-document|scope|starting-style|(?:-\w+-)?keyframes)\b/;

// Rules as {key, decls, text}: the key is the enclosing at-rules and the
// canonical selector, decls the declaration text with colours pulled out.
function rules(text, context = "", out = []) {
  for (const b of split(text)) {
    if (b.body === undefined) {
      const key = context + (b.prelude.startsWith("@custom-media") ? canonMedia(b.prelude) : b.prelude);
      out.push({ key, decls: "", colours: [], text: context + b.prelude });
      continue;
    }
    if (b.prelude.startsWith("@")) {
      const prelude = /^@(?:media|custom-media)\b/.test(b.prelude) ? canonMedia(b.prelude) : b.prelude.replace(/,\s+/g, ",");
      if (groupingAt.test(b.prelude)) rules(b.body, context + prelude + " > ", out);
      else out.push({ key: context + prelude, ...pullColours(b.body), text: context + b.prelude + "{" + b.body + "}" });
      continue;
    }
    // One record per complex selector: a list and its split form mean the same.
    const { decls, colours } = pullColours(b.body);
    for (const sel of canonSelector(b.prelude))
      out.push({ key: context + sel, decls, colours, text: context + sel + "{" + b.body + "}" });
  }
  return out;
}

// Colours of the printer's output (hex or a name) as [r, g, b, a] bytes.
const colourPattern = new RegExp(`#[0-9a-f]{3,8}(?![\\w-])|(?<![\\w-])(?:transparent|${Object.keys(colorNames).join("|")})(?![\\w-])`, "gi");
function pullColours(body) {
  const colours = [];
  const decls = body.replace(colourPattern, (m) => {
    colours.push(rgba(m));
    return "<colour>";
  }).replace(/\s*<colour>\s*/g, "<colour>")
    // Spacing and function-name case the printer keeps inside values it
    // holds as tokens.
    .replace(/\s*([(),*/])\s*/g, "$1")
    .replace(/[\w-]+\(/g, (m) => m.toLowerCase())
    // Selectors of rules left nested: `:not(:is(a,b))` and `:not(a,b)` as
    // `:not(a):not(b)`.
    .replace(/:not\(:is\(([^()\s>+~]*)\)\)|:not\(([^()\s>+~]*,[^()\s>+~]*)\)/g,
             (m, a, b) => (a ?? b).split(",").map((x) => `:not(${x})`).join(""));
  return { decls, colours };
}
function rgba(c) {
  c = c.toLowerCase();
  if (c === "transparent") return [0, 0, 0, 0];
  if (!c.startsWith("#")) return [...colorNames[c], 255];
  let h = c.slice(1);
  if (h.length <= 4) h = [...h].map((x) => x + x).join("");
  if (h.length === 6) h += "ff";
  return [0, 2, 4, 6].map((k) => parseInt(h.slice(k, k + 2), 16));
}
const near = (a, b) => a.length === b.length && a.every((c, i) => c.every((x, k) => Math.abs(x - b[i][k]) <= 1));

// A selector list in one form: `:is()` at the start of a complex selector, or
// holding compounds only, is spread into the list (as quarn's flattening
// writes it), `:not(:is(a, b))` and `:not(a, b)` become `:not(a):not(b)`;
// one string per complex selector.
function canonSelector(text) {
  let ast;
  try {
    ast = csstree.parse(text, { context: "selectorList" });
  } catch {
    return [text];
  }
  const out = new Set();
  for (const sel of ast.children.toArray()) for (const s of spread(sel.children.toArray())) out.add(s);
  return [...out];
}
const gen = (nodes) => nodes.map((n) => csstree.generate(n)).join("");
const isCombinator = (n) => n.type === "Combinator";
function argList(n) {
  const list = n.children && n.children.first;
  return list && list.type === "SelectorList" ? list.children.toArray().map((s) => s.children.toArray()) : null;
}
function spread(parts) {
  for (let i = 0; i < parts.length; i++) {
    const n = parts[i];
    if (n.type !== "PseudoClassSelector") continue;
    const args = argList(n);
    if (!args) continue;
    const name = n.name.toLowerCase();
    const compoundsOnly = args.every((a) => !a.some(isCombinator));
    const atStart = !parts.slice(0, i).some(isCombinator);
    if (name === "is" && (compoundsOnly || atStart)) {
      const res = [];
      for (const a of args) res.push(...spread([...parts.slice(0, i), ...a, ...parts.slice(i + 1)]));
      return res;
    }
    if (name === "not" && args.length > 1 && compoundsOnly) {
      const nots = args.map((a) => csstree.parse(`:not(${gen(a)})`, { context: "selector" }).children.first);
      return spread([...parts.slice(0, i), ...nots, ...parts.slice(i + 1)]);
    }
    if (name === "not" && args.length === 1 && args[0].length === 1 && args[0][0].type === "PseudoClassSelector" &&
        args[0][0].name === "is" && compoundsOnly) {
      const inner = argList(args[0][0]);
      if (inner && inner.every((a) => !a.some(isCombinator)))
        return spread([...parts.slice(0, i), ...inner.map((a) => csstree.parse(`:not(${gen(a)})`, { context: "selector" }).children.first), ...parts.slice(i + 1)]);
    }
  }
  return [gen(parts)];
}

// A media prelude in one form: one pair of parentheses around a feature, and
// the peer's `not (width>=x)` as `(width<x)`.
function canonMedia(text) {
  let t = text, prev;
  do {
    prev = t;
    t = t.replace(/\(\((\w[\w-]*(?:[<>]=?|=)[^()]*|[^()]*(?:[<>]=?|=)\w[\w-]*)\)\)/g, "($1)");
  } while (t !== prev);
  t = t.replace(/not \(([\w-]+)>=([^()]+)\)/g, "($1<$2)").replace(/not \(([\w-]+)<=([^()]+)\)/g, "($1>$2)");
  t = t.replace(/ and \(\(([^()]+)\)\)/g, " and ($1)");
  return t;
}

// ---------------------------------------------------------------- compare

// A rule written twice means what it means once (the peer's merges repeat
// some), so each side is a set.
function unique(list) {
  const seen = new Set();
  return list.filter((r) => {
    const id = r.key + "{" + r.decls + "}" + r.colours.join(";");
    return seen.has(id) ? false : (seen.add(id), true);
  });
}

function compare(ours, theirs) {
  ours = unique(ours);
  theirs = unique(theirs);
  const byKey = new Map();
  for (const r of theirs) {
    if (!byKey.has(r.key)) byKey.set(r.key, []);
    byKey.get(r.key).push(r);
  }
  let matched = 0;
  const onlyOurs = [];
  for (const r of ours) {
    const list = byKey.get(r.key) || [];
    const k = list.findIndex((t) => t.decls === r.decls && near(t.colours, r.colours));
    if (k >= 0) {
      list.splice(k, 1);
      matched++;
    } else {
      onlyOurs.push(r);
    }
  }
  const onlyTheirs = [...byKey.values()].flat();
  return { matched, total: Math.max(ours.length, theirs.length), onlyOurs, onlyTheirs };
}

// Custom properties are left out: quarn keeps their values as written, since
// their tokens are not known to be colours until used.
function residue(group, text) {
  return group.residue ? (text.replace(/--[\w-]+:[^;}]*/g, "").match(group.residue) || []).length : 0;
}

const percent = (a, b) => (b ? ((100 * a) / b).toFixed(2) : "100.00") + "%";
let unexplained = 0;
const summary = [];
const started = Date.now();
for (const file of files) {
  const source = readFileSync(file, "utf8");
  const short = file.replace(/^.*node_modules\//, "").replace(/^.*\/tools\//, "");
  const plain = compare(rules(normalise(runQuarn("", file))), rules(normalise(runPeer({}, source, file))));
  const base = { ours: new Set(plain.onlyOurs.map((r) => r.text)), theirs: new Set(plain.onlyTheirs.map((r) => r.text)) };
  for (const group of groups) {
    const oursRaw = runQuarn(group.quarn, file);
    const theirsRaw = runPeer(group.peer, source, file);
    const ours = rules(normalise(strictBounds(oursRaw))), theirs = rules(normalise(theirsRaw));
    const { matched, total, onlyOurs, onlyTheirs } = compare(ours, theirs);
    const diffs = [];
    // Pair the differences by key, then what is left by declarations, so one
    // changed rule (or selector) is one difference.
    const theirsByKey = new Map(onlyTheirs.map((r) => [r.key, r]));
    const unpaired = [];
    for (const r of onlyOurs) {
      const t = theirsByKey.get(r.key);
      theirsByKey.delete(r.key);
      if (t) diffs.push({ quarn: r.text, peer: t.text });
      else unpaired.push(r);
    }
    const body = (r) => r.decls + r.colours.join(";");
    const theirsLeft = [...theirsByKey.values()];
    for (const r of unpaired) {
      const k = theirsLeft.findIndex((t) => body(t) === body(r));
      diffs.push({ quarn: r.text, peer: k >= 0 ? theirsLeft.splice(k, 1)[0].text : null });
    }
    for (const t of theirsLeft) diffs.push({ quarn: null, peer: t.text });
    // The printer writes every nested rule with an explicit `&`.
    const [oursText, theirsText] = group.residueNormalised ? [normalise(oursRaw), normalise(theirsRaw)] : [oursRaw, theirsRaw];
    const left = residue(group, oursText), peerLeft = residue(group, theirsText);
    if (left > peerLeft) diffs.push({ quarn: `${left - peerLeft} uses of the newer syntax left in place`, peer: null, residue: true, count: left - peerLeft,
                                      quarnRaw: (oursRaw.match(group.residue) || []).join(" ") });
    // quarn's style rules that still hold nested rules inside an enclosing
    // at-rule, where they are and how many `&` they keep.
    const keptNested = ours.filter((r) => r.key.includes(" > ") && r.decls.includes("{"));
    const kept = { texts: new Set(keptNested.map((r) => r.text)), contexts: new Set(keptNested.map((r) => context(r.text))),
                   amps: keptNested.reduce((n, r) => n + (r.text.match(/&/g) || []).length, 0) };
    const classes = new Map();
    for (const d of diffs) {
      const rule = allowed.find((a) => a.test(d, base, kept));
      if (rule) rule.used = (rule.used ?? 0) + 1;
      const name = rule ? rule.name : "UNEXPLAINED";
      if (!rule) unexplained++;
      if (!classes.has(name)) classes.set(name, []);
      classes.get(name).push(d);
    }
    const printing = (classes.get(allowed[0].name) || []).length;
    summary.push({ file: short, group: group.name, matched, total, printing });
    console.log(`${short} / ${group.name}: ${matched} of ${total} rules agree (${percent(matched, total)})` +
                (printing ? `, ${matched} of ${total - printing} leaving out ${printing} printing differences (${percent(matched, total - printing)})` : ""));
    for (const [name, list] of classes) {
      console.log(`   ${list.length} x ${name}`);
      if (name === "UNEXPLAINED" || process.env.QUARN_VERBOSE)
        for (const d of list.slice(0, 4)) console.log(`      quarn: ${d.quarn}\n      peer:  ${d.peer}`);
    }
  }
}
const byGroup = new Map();
for (const s of summary) {
  const g = byGroup.get(s.group) || { matched: 0, total: 0, printing: 0 };
  g.matched += s.matched;
  g.total += s.total;
  g.printing += s.printing;
  byGroup.set(s.group, g);
}
for (const [g, { matched, total, printing }] of byGroup)
  console.log(`${g}: ${matched} of ${total} rules agree (${percent(matched, total)}), ` +
              `${percent(matched, total - printing)} leaving out the printing differences`);
for (const a of allowed) console.log(`allowed, ${a.used ?? 0} times: ${a.name}: ${a.why}`);
console.log(`css compat cross-check: ${files.length} files, ${unexplained} unexplained differences, ${((Date.now() - started) / 1000).toFixed(1)} s`);
process.exit(unexplained ? 1 : 0);
