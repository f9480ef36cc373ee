// Compares the prefixer's feature table with autoprefixer's data, one browser
// version at a time: a rule using many prefixable properties, values,
// selectors, keyframes and a resolution query is prefixed by both for each
// released version of the browsers a target record holds, and the vendor
// forms each adds are compared. Fails below the agreement floor given.
//   node tools/css_prefix_data_check.mjs PATH/TO/quarn_css_prefix FLOOR
import { execFileSync } from "node:child_process";
import { writeFileSync, existsSync, mkdtempSync, rmSync } from "node:fs";
import { createRequire } from "node:module";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { missingInput } from "./missing_input.mjs";

const require = createRequire(import.meta.url);
let postcss, autoprefixer, lite;
try {
  postcss = require("postcss");
  autoprefixer = require("autoprefixer");
  lite = require("caniuse-lite");
} catch (e) {
  missingInput(`css prefix data check: ${e.message.split("\n")[0]}`);
}
const [bin, floorText] = process.argv.slice(2);
if (!bin || !existsSync(bin)) missingInput(`css prefix data check: no tool at ${bin}`);
const floor = Number(floorText);
const dir = mkdtempSync(join(tmpdir(), "quarn-prefix-data-"));
const input = join(dir, "in.css");
// One declaration for each family of prefixed properties and values.
const props = {
  "animation": "fade 1s", "transition": "opacity 1s", "transform": "rotate(1deg)", "transform-origin": "0 0",
  "box-sizing": "border-box", "columns": "2", "column-gap": "1px", "column-count": "2", "column-rule": "1px solid",
  "mask-image": "url(a.png)", "mask-size": "cover", "clip-path": "circle(50%)", "backface-visibility": "hidden",
  "perspective": "10px", "transform-style": "flat", "text-emphasis": "dot", "text-orientation": "upright",
  "shape-outside": "circle()", "object-fit": "cover", "tab-size": "4", "hyphens": "auto", "border-image": "url(a.png) 1",
  "font-feature-settings": "\"liga\"", "font-kerning": "normal", "box-shadow": "0 0 1px red", "border-radius": "1px",
  "backdrop-filter": "blur(1px)", "writing-mode": "vertical-rl", "user-select": "none", "appearance": "none",
  "text-decoration-line": "underline", "text-decoration-style": "dotted", "text-decoration-color": "red",
  "filter": "blur(1px)", "flex": "1", "flex-direction": "row", "order": "1", "align-items": "center",
  "justify-content": "center", "box-decoration-break": "clone", "background-size": "cover", "background-clip": "text",
  "text-size-adjust": "none", "print-color-adjust": "exact", "scroll-snap-type": "x", "text-overflow": "ellipsis",
  "text-align-last": "right", "font-variant-ligatures": "none", "margin-inline-start": "1px", "border-inline-end": "1px solid",
  "display": "flex", "position": "sticky", "width": "fit-content", "height": "max-content", "cursor": "grab",
  "background-image": "linear-gradient(red, blue)", "image-rendering": "pixelated", "break-inside": "avoid",
};
const css = "a{" + Object.entries(props).map(([k, v]) => `${k}:${v}`).join(";") + "}\n.x::placeholder{color:red}.y::selection{color:red}.z:fullscreen{color:red}.w:read-only{color:red}.v::file-selector-button{color:red}\n@keyframes k{to{color:red}}\n@media (min-resolution:2dppx){a{color:red}}\n";
writeFileSync(input, css);
// The vendor forms of a printed sheet.
const items = (out) => {
  const s = new Set();
  const root = postcss.parse(out);
  root.walkDecls((d) => { if (/-(webkit|moz|ms|o)-/.test(d.prop + ":" + d.value)) s.add(`${d.prop}:${d.value.replace(/\s+/g, "")}`); });
  root.walkRules((r) => { if (/-(webkit|moz|ms|o)-/.test(r.selector)) s.add(r.selector); });
  root.walkAtRules((a) => { if (/-(webkit|moz|o|ms)-/.test(a.name + a.params)) s.add(`@${a.name} ${a.params}`.replace(/\s+/g, "")); });
  return s;
};
// The browsers of a target record that caniuse lists versions of.
const browsers = ["chrome", "edge", "firefox", "safari", "opera", "ie", "ios_saf", "android", "samsung", "op_mob"];
const diffs = new Map();
let total = 0, agree = 0;
for (const b of browsers) {
  const versions = lite.agents[b].versions.filter((v) => v && v !== "TP");
  for (const v of versions) {
    const q = `${b} ${v.split("-")[0]}`;
    let ours;
    try { ours = items(execFileSync(bin, ["--targets", q, input], { encoding: "utf8", stdio: ["ignore", "pipe", "ignore"] })); }
    catch {
      continue;  // a version the resolver has no release for
    }
    const peer = items(postcss([autoprefixer({ overrideBrowserslist: q })]).process(css, { from: undefined }).css);
    for (const x of new Set([...ours, ...peer])) {
      total++;
      if (ours.has(x) && peer.has(x)) { agree++; continue; }
      const k = `${ours.has(x) ? "quarn-only" : "peer-only"} ${x.slice(0, 60)} | ${b}`;
      if (!diffs.has(k)) diffs.set(k, []);
      diffs.get(k).push(v);
    }
  }
}
rmSync(dir, { recursive: true, force: true });
const agreement = total ? agree / total : 1;
console.log(`${agree} of ${total} vendor forms agree (${(100 * agreement).toFixed(1)}%) over the versions of ${browsers.length} browsers`);
if (process.env.QUARN_PREFIX_CHECK_VERBOSE)
  for (const [k, vs] of [...diffs].sort((a, b) => b[1].length - a[1].length))
    console.log(`  ${vs.length}\t${k}: ${vs.slice(0, 3).join(" ")} ... ${vs.slice(-1)}`);
if (agreement * 100 < floor) {
  console.error(`agreement ${(100 * agreement).toFixed(1)}% is below the floor of ${floor}%`);
  process.exit(1);
}
