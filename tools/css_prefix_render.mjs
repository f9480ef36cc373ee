// Rendering: headless Chromium computes the same style for every element of
// fixture pages, and paints the same pixels, with a stylesheet stripped of its
// vendor forms and with that sheet after the prefixer, for "chrome 40" and
// without targets (every vendor form): the added forms must not change what
// a current browser shows.
//   node tools/css_prefix_render.mjs PATH/TO/quarn_css_prefix
import { execFileSync } from "node:child_process";
import { readFileSync, writeFileSync, existsSync, mkdtempSync, rmSync } from "node:fs";
import { createRequire } from "node:module";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { missingInput } from "./missing_input.mjs";
import { cssCorpusFiles } from "./css_corpus.mjs";
import { stripVendor } from "./css_vendor_strip.mjs";

const require = createRequire(import.meta.url);
const [bin] = process.argv.slice(2);
if (!bin || !existsSync(bin)) missingInput(`css prefix render: no tool at ${bin}`);
const executablePath = ["/usr/bin/chromium", "/usr/bin/chromium-browser"].find((p) => existsSync(p));
let puppeteer;
try {
  puppeteer = require("puppeteer-core");
} catch (e) {
  missingInput(`css prefix render: ${e.message.split("\n")[0]}`);
}
if (!executablePath) missingInput("css prefix render: no chromium (scripts/setup installs it)");

// The features of the "chrome 40" era that the prefixer writes forms for.
const era = {
  name: "chrome 40 era",
  css: `.fx{display:flex;flex-direction:row-reverse;justify-content:space-between;align-items:center;flex-wrap:wrap}
.fx>span{flex:1 1 0;order:2;align-self:flex-end}.fx>i{flex:none;order:-1}
.ifx{display:inline-flex;flex-flow:column wrap;align-content:flex-start}
.tr{transform:rotate(12deg) translate(4px,2px);transform-origin:0 0;transition:transform 1s,opacity 2s}
.t3{transform:translate3d(2px,3px,0);perspective:200px;backface-visibility:hidden;transform-style:preserve-3d}
.gr{height:40px;background:linear-gradient(to right,red,blue)}.gr2{height:40px;background-image:linear-gradient(120deg,#fff,#000),radial-gradient(circle at 10px 10px,red,transparent)}
.gr3{height:40px;background:repeating-linear-gradient(45deg,red 0,red 5px,blue 5px,blue 10px)}
.us{user-select:none}.bs{box-shadow:0 0 4px red;border-radius:6px;border-top-left-radius:12px}
.col{columns:2;column-gap:10px;column-rule:1px solid red}
.calc{width:calc(100% - calc(2 * 10px));font-size:clamp(10px,2vw,20px)}
@keyframes spin{from{transform:rotate(0)}to{transform:rotate(360deg)}}.an{animation:spin 3s linear infinite paused;animation-delay:-1s}
.ph::placeholder{color:green}.sel::selection{color:red}
.st{position:sticky;top:0}.fl{filter:blur(1px)}.ap{appearance:none}
.bc{background-clip:text;color:transparent;background-image:linear-gradient(red,blue)}
.ta{text-align-last:right;tab-size:4;hyphens:auto;text-decoration:underline dotted red}
.bz{box-sizing:border-box;width:50px;padding:5px;border:2px solid}
.mi{mask-image:linear-gradient(black,transparent);height:30px;background:red}
.wm{writing-mode:vertical-rl;height:60px}.fit{width:fit-content;background:#eee}
.bi{border-image:linear-gradient(red,blue) 1;border:4px solid}
.ir{image-rendering:pixelated}.bf{break-inside:avoid}.ow{overflow-wrap:break-word;width:40px}
@media (min-resolution:2dppx){.hd{color:red}}@supports (display:flex){.sp{color:blue}}`,
  body: `<div class="fx"><span>a</span><i>b</i><b>c</b></div><div class="ifx"><span>x</span><span>y</span></div>
<div class="tr">t</div><div class="t3">3</div><div class="gr"></div><div class="gr2"></div><div class="gr3"></div>
<p class="us">u</p><div class="bs">b</div><div class="col">one two three four five six seven eight nine ten</div>
<div class="calc">c</div><div class="an">spin</div><input class="ph" placeholder="p"><p class="sel">s</p>
<div class="st">st</div><div class="fl">f</div><button class="ap">b</button><p class="bc">clip</p>
<p class="ta">hyphenation text</p><div class="bz">z</div><div class="mi"></div><div class="wm">vertical</div>
<div class="fit">fit</div><div class="bi">bi</div><p class="ir">i</p><p class="bf">b</p><p class="ow">overflowwrapword</p>
<p class="hd">h</p><p class="sp">s</p>`,
};

function fixture(css, max) {
  const classes = [...new Set([...css.matchAll(/\.(-?[A-Za-z_][\w-]*)/g)].map((m) => m[1]))];
  const step = Math.max(1, Math.floor(classes.length / max));
  const picked = classes.filter((_, i) => i % step === 0).slice(0, max);
  const tags = ["div", "span", "a", "button", "p", "ul", "li", "input", "h2", "i"];
  let body = '<h1>Title</h1><p>Text <a href="#">link</a></p><input type="text" placeholder="p"><button>b</button>';
  picked.forEach((c, i) => {
    const tag = tags[i % tags.length];
    body += `<div class="${c}"><${tag} class="${picked[(i + 1) % picked.length]}">x</${tag}></div>`;
  });
  return body;
}

async function render(page, css, body) {
  await page.setViewport({ width: 1000, height: 800 });
  await page.setContent(`<!doctype html><html><head><style>${css.replace(/<\/style/gi, "<\\/style")}</style></head><body>${body}</body></html>`);
  // The whole page in one viewport: a full-page screenshot resizes the
  // viewport, which restarts the animations it pauses below.
  const height = await page.evaluate(() => document.documentElement.scrollHeight);
  await page.setViewport({ width: 1000, height: Math.min(height, 16000) });
  const styles = await page.evaluate(() => {
    for (const a of document.getAnimations()) {
      a.pause();
      a.currentTime = 500;
    }
    const out = [];
    for (const el of document.querySelectorAll("body *")) {
      const s = getComputedStyle(el);
      const props = {};
      for (let i = 0; i < s.length; i++) if (!s[i].startsWith("--")) props[s[i]] = s.getPropertyValue(s[i]);
      out.push(props);
    }
    return out;
  });
  const pixels = await page.screenshot();
  return { styles, pixels };
}

const sheets = cssCorpusFiles("css prefix render", [
  "bootstrap/dist/css/bootstrap.css", "bulma/css/bulma.css", "animate.css/animate.css",
  "@fortawesome/fontawesome-free/css/all.css", "normalize.css/normalize.css",
]);
const dir = mkdtempSync(join(tmpdir(), "quarn-prefix-render-"));
const args = process.getuid && process.getuid() === 0 ? ["--no-sandbox"] : [];
const browser = await puppeteer.launch({ executablePath, headless: true, args });
let failed = 0, compared = 0;
try {
  const page = await browser.newPage();
  const pages = [era, ...sheets.map((f) => {
    const css = stripVendor(readFileSync(f, "utf8"));
    return { name: f, css, body: fixture(css, 120) };
  })];
  for (const { name, css, body } of pages) {
    const input = join(dir, "in.css");
    writeFileSync(input, css);
    const before = await render(page, css, body);

    for (const targets of [["--targets", "chrome 40"], []]) {
      const prefixed = execFileSync(bin, [...targets, input], { encoding: "utf8", maxBuffer: 1 << 28 });
      const after = await render(page, prefixed, body);
      const diffs = [];
      before.styles.forEach((props, i) => {
        for (const [k, v] of Object.entries(props)) {
          // The old flexible box's own properties: set by their vendor forms,
          // they act only under display: -webkit-box, which the standard
          // display after them replaces (the pixels show it).
          if (/^-webkit-box-(align|direction|flex|ordinal-group|orient|pack)$/.test(k)) continue;
          compared++;
          if (after.styles[i][k] !== v) diffs.push(`element ${i} ${k}: ${JSON.stringify(v)} became ${JSON.stringify(after.styles[i][k])}`);
        }
      });
      const what = `${name} (${targets.length ? targets[1] : "every vendor form"})`;
      if (diffs.length) {
        failed++;
        console.error(`${what}: ${diffs.length} computed values differ\n  ${diffs.slice(0, 10).join("\n  ")}`);
      }
      if (!before.pixels.equals(after.pixels)) {
        failed++;
        console.error(`${what}: the page paints differently`);
      }
    }
  }
} finally {
  await browser.close();
  rmSync(dir, { recursive: true, force: true });
}
console.log(`${compared} computed values compared over ${sheets.length + 1} pages, two prefixings each`);
if (failed) process.exit(1);
