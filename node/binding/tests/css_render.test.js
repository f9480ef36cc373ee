'use strict';
// Rendering: headless Chromium computes the same style for every element and
// property of fixture pages with the original and with the minified
// stylesheet of each framework. Release build only (it takes a few seconds).
const test = require('node:test');
const assert = require('node:assert');
const fs = require('node:fs');
const path = require('node:path');
const quarn = require('./load.js');

const nodeModules = path.join(__dirname, '..', '..', '..', 'node_modules');
const sheets = [
  'bootstrap/dist/css/bootstrap.css', 'bulma/css/bulma.css', 'normalize.css/normalize.css',
  'animate.css/animate.css', '@fortawesome/fontawesome-free/css/all.css', 'tailwindcss/preflight.css',
];
// Rewrites and guards of our own, on elements made for them.
const own = {
  name: 'guards',
  css: `.imp{color:red!important;color:red}p.imp{color:blue}.imp2{color:red!important;color:blue}
.fx{display:flex}.fx>span{flex:0px}.fx>i{flex:1 1 0px}
.cv{--z:0px;width:calc(10px + var(--z))}
@layer r{} @layer b{.ly{color:red}} @layer r{.ly{color:blue}}
@keyframes Spin{from{opacity:0}to{opacity:1}}.an{animation:"Spin" 1s paused}
.bi{border:10px solid;border-image:linear-gradient(red,blue) 1 1 1 1 fill}
.c1{color:rgb(255,0,0);background:hsl(120deg 100% 25%);border-color:WHITE}
.c2{width:calc(100% - (10px + 5px));margin:1px 2px 1px 2px;transform:translate(0,10px) rotate(0.25turn)}
.c3{transition:opacity 0.05s cubic-bezier(0.25,0.1,0.25,1);font-weight:bold;opacity:50%}
.m{margin:initial;padding:0px 0em}
li:nth-child(1){color:green}li:nth-child(2n+1){background:red}[data-x='value']{top:1px}
*.st{position:relative}.st::before{content:"x";display:block}
.iv{width:10px;width:initial white;overflow:hidden;overflow:inherit inherit}
.ng{margin-left:calc(1px / -0);transition-duration:calc(50ms + 50ms);transform:translate(1px, 0.0)}
.ng2{margin:0px 0em;font-weight:initial;margin-left:max(-1cm,-40px)}`,
  body: '<p class="imp">a</p><p class="imp2">b</p><div class="fx"><span>s</span><i>i</i></div>' +
    '<div class="cv">c</div><p class="ly">l</p><p class="an">n</p><div class="bi">b</div>' +
    '<p class="c1">c</p><div class="c2">c</div><p class="c3">c</p><div class="m">m</div>' +
    '<ul><li>1</li><li>2</li><li>3</li></ul><p data-x="value">v</p><p class="st">s</p>' +
    '<div class="iv">i</div><p class="ng">n</p><p class="ng2">n</p>',
};

// Declarations after nested rules: they follow the nested rule in the cascade,
// so they must neither move in front of it nor merge with the ones before it.
const nesting = {
  name: 'nesting',
  css: `.n1{color:red;&{color:blue}color:red}
.n2{color:red;@media screen{color:blue}color:red}
.n3{color:red;@supports (display:grid){color:blue}color:red}
.n4{&{color:red}color:blue;&{color:red}}
.n5{margin:1px;&{margin:2px}margin:1px;&.x{margin:3px}margin:1px}
.n6{color:red;& span{color:green}color:blue}.n6{color:red}
.n7{color:red}.n7{&{color:blue}color:red}`,
  body: '<p class="n1">a</p><p class="n2">b</p><p class="n3">c</p><p class="n4">d</p>' +
    '<p class="n5">e</p><p class="n5 x">f</p><p class="n6">g<span>h</span></p><p class="n7">i</p>',
};

// Keyframe rules with invalid selectors are dropped by the browser; they must
// stay invalid, block and all, and leave the rules after them alone.
const keyframes = {
  name: 'keyframes',
  css: `.k1{animation:k1 1s paused}@keyframes k1{from foo{color:red}to{color:green}}
.k2{animation:k2 1s paused}@keyframes k2{t{color:red}from{color:blue}}
.k3{animation:k3 1s paused}@keyframes k3{from{color:blue}t{color:red}from{margin-left:5px}}`,
  body: '<p class="k1">a</p><p class="k2">b</p><p class="k3">c</p>',
};

// Values a bare literal would put out of range (calc() clamps and rounds),
// colour channels at halves, lists the browser drops, and rule joins that
// would change what a selector list or a layer means.
const ranges = {
  name: 'ranges',
  css: `.r1{width:calc(-6px)}.r2{position:relative;z-index:calc(1.5)}.r3{counter-reset:c calc(1.5)}
.r4{border:calc(-1.5vw) dashed currentcolor}.r5{width:calc(0)}.r6{font-size:calc(.5ex)}
.r3::before{content:counter(c)}
.c1{color:rgb(50%,0%,0%)}.c2{color:blue;color:rgb(50%,0,0)}.c3{color:hwb(200 0% 35%)}
.d1{display:block table list-item}
.y .z p{color:green}#x{color:red;& p{color:blue}}.y{color:red;& p{color:blue}}
@layer{b{color:red!important}}@layer{b{color:blue!important}}
ns|p{color:red}.ns1{color:red}`,
  body: '<div class="r1">a</div><p class="r2">b</p><p class="r3">c</p><p class="r4">d</p>' +
    '<div class="r5">e</div><p class="r6">f</p><p class="c1">g</p><p class="c2">h</p>' +
    '<p class="c3">i</p><div class="d1">j</div><div class="y"><div class="z"><p>k</p></div></div>' +
    '<p id="x">l</p><b>m</b><p class="ns1">n</p>',
};

// Rules in front of an @import or @namespace make the browser ignore it.
const order = {
  name: 'order',
  css: `i{}@import url("data:text/css,p.im{color:red}");@namespace h url(http://www.w3.org/1999/xhtml);
h|p.ns{color:red}.ns2{color:red}.im{color:green}`,
  body: '<p class="im">a</p><p class="ns">b</p><p class="ns2">c</p>',
};

const chromiumPaths = ['/usr/bin/chromium', '/usr/bin/chromium-browser'];

// Elements that match a sample of the sheet's class selectors, inside a few
// common tags, with some nesting so descendant selectors take part.
function fixture(css, max) {
  const classes = [...new Set([...css.matchAll(/\.(-?[A-Za-z_][\w-]*)/g)].map((m) => m[1]))];
  const step = Math.max(1, Math.floor(classes.length / max));
  const picked = classes.filter((_, i) => i % step === 0).slice(0, max);
  const tags = ['div', 'span', 'a', 'button', 'p', 'ul', 'li', 'input', 'h2', 'i'];
  let body = '<h1>Title</h1><p>Text <a href="#">link</a> <code>code</code></p><hr>' +
    '<table><tr><th>h</th><td>d</td></tr></table><ul><li>one</li></ul><button>b</button>' +
    '<input type="text"><select><option>o</option></select><pre>pre</pre>';
  picked.forEach((c, i) => {
    const tag = tags[i % tags.length];
    const next = picked[(i + 1) % picked.length];
    body += `<div class="${c}"><${tag} class="${next}">x</${tag}></div>`;
  });
  return body;
}

// Equal easing functions serialise by the spelling they were given.
const easings = {
  linear: 'cubic-bezier(0, 0, 1, 1)', ease: 'cubic-bezier(0.25, 0.1, 0.25, 1)',
  'ease-in': 'cubic-bezier(0.42, 0, 1, 1)', 'ease-out': 'cubic-bezier(0, 0, 0.58, 1)',
  'ease-in-out': 'cubic-bezier(0.42, 0, 0.58, 1)', 'step-start': 'steps(1, start)', 'step-end': 'steps(1)',
  'steps(1, end)': 'steps(1)',
};
function normalize(prop, v) {
  if (!/timing-function$/.test(prop) || typeof v !== 'string') return v;
  return v.split(', ').map((x) => easings[x] || x).join(', ');
}

async function computed(page, css, body) {
  await page.setContent(`<!doctype html><html><head><style>${css.replace(/<\/style/gi, '<\\/style')}</style></head><body>${body}</body></html>`);
  return page.evaluate(() => {
    for (const a of document.getAnimations()) {
      a.pause();
      a.currentTime = 0;
    }
    const out = [];
    for (const el of document.querySelectorAll('body *')) {
      const s = getComputedStyle(el);
      const props = {};
      // Custom properties are token lists; what they do shows in the
      // standard properties that substitute them.
      for (let i = 0; i < s.length; i++)
        if (!s[i].startsWith('--')) props[s[i]] = s.getPropertyValue(s[i]);
      for (const pseudo of ['::before', '::after']) {
        const p = getComputedStyle(el, pseudo);
        props[pseudo + ' content'] = p.content;
        props[pseudo + ' display'] = p.display;
      }
      out.push(props);
    }
    return out;
  });
}

function differences(before, after) {
  const diffs = [];
  before.forEach((props, i) => {
    for (const [k, v] of Object.entries(props))
      if (normalize(k, after[i][k]) !== normalize(k, v)) diffs.push(`element ${i} ${k}: ${JSON.stringify(v)} became ${JSON.stringify(after[i][k])}`);
  });
  return diffs;
}

// A page of headless Chromium, or null when the test is skipped (not the
// release preset's build, or no chromium).
async function openBrowser(t) {
  // The release preset's build only (not the sanitizer or clang builds).
  const addon = process.env.QUARN_ADDON ? path.resolve(process.env.QUARN_ADDON) : '';
  if (quarn.sanitized || (addon && path.basename(path.dirname(addon)) !== 'release')) {
    t.skip('release build only');
    return null;
  }
  const executablePath = chromiumPaths.find((p) => fs.existsSync(p));
  let puppeteer = null;
  try {
    puppeteer = require(path.join(nodeModules, 'puppeteer-core'));
  } catch (e) {
    puppeteer = null;
  }
  if (!executablePath || !puppeteer || !fs.existsSync(path.join(nodeModules, 'bootstrap'))) {
    if (process.env.CI) assert.fail('chromium (scripts/setup), puppeteer-core or the frameworks are missing');
    t.skip('chromium or the frameworks are absent');
    return null;
  }
  const args = process.getuid && process.getuid() === 0 ? ['--no-sandbox'] : [];
  const browser = await puppeteer.launch({ executablePath, headless: true, args });
  const page = await browser.newPage();
  await page.setViewport({ width: 1200, height: 900 });
  return { browser, page };
}

test('Chromium computes the same styles for the original and the minified sheets', { timeout: 120000 }, async (t) => {
  const opened = await openBrowser(t);
  if (!opened) return;
  const { browser, page } = opened;
  try {
    let compared = 0;
    const pages = sheets.map((name) => {
      const css = fs.readFileSync(path.join(nodeModules, name), 'utf8');
      return { name, css, body: fixture(css, 150) };
    });
    pages.push(own, nesting, keyframes, ranges, order);
    for (const { name, css, body } of pages) {
      const minified = quarn.minifyCssSync(name, css, { sourceMap: false }).code;
      const before = await computed(page, css, body);
      const after = await computed(page, minified, body);
      assert.strictEqual(after.length, before.length, name);
      const diffs = differences(before, after);
      for (const props of before) compared += Object.keys(props).length;
      assert.deepStrictEqual(diffs.slice(0, 20), [], name);
    }
    t.diagnostic(`${compared} computed values compared`);
  } finally {
    await browser.close();
  }
});

// Random sheets (a fixed seed, so each run is the same; QUARN_CSS_RENDER_SEED
// and QUARN_CSS_RENDER_PAGES change them): single declarations with
// numbers, lengths, angles and colours at the edges of their ranges, in
// calc() of one value or not, and keyword sets, each over a fallback that
// shows when the browser drops it; and neighbouring rules with nested
// blocks, layers, namespace prefixes and statements that must come first.
function random(seed) {
  let a = seed >>> 0;
  const next = () => {
    a = (a + 0x6d2b79f5) >>> 0;
    let t = a;
    t = Math.imul(t ^ (t >>> 15), t | 1);
    t ^= t + Math.imul(t ^ (t >>> 7), t | 61);
    return ((t ^ (t >>> 14)) >>> 0) / 4294967296;
  };
  const int = (n) => Math.floor(next() * n);
  const pick = (list) => list[int(list.length)];
  return { next, int, pick, chance: (p) => next() < p };
}

function declarationSheet(r) {
  const { pick, int, chance } = r;
  const numbers = ['0', '-0', '1', '-1', '.5', '-.5', '1.5', '2', '3', '12.5', '100', '255', '256', '1000', '.001', '1e3', '-2.5'];
  const lengthUnits = ['px', 'em', 'ex', 'ch', 'rem', '%', 'vw', 'cm', 'mm', 'in', 'pt', 'pc', 'Q', 'cap', 'lh', 'PX'];
  const angleUnits = ['deg', 'turn', 'rad', 'grad'];
  const num = () => pick(numbers);
  const len = () => (chance(0.1) ? '0' : num() + pick(lengthUnits));
  const angle = () => num() + pick(angleUnits);
  // A value, or calc() of it (of a sum that folds to one value, too).
  const maybeCalc = (value) => {
    if (!chance(0.5)) return value();
    const v = value();
    switch (int(5)) {
      case 0: return `calc(${v} + ${v})`;
      case 1: return `calc(${v} - ${value()})`;
      case 2: return `calc(${v} * 2)`;
      case 3: return `max(calc(${v}), ${v})`;
      default: return `calc(${v})`;
    }
  };
  const pct = () => pick(['0', '.5', '10', '30', '35', '49.5', '50', '50.5', '65', '70', '77', '90', '93', '99.9', '100', '101', '-1', String(int(1001) / 10)]) + '%';
  const channel = () => pick(['0', '127.5', '128', '255', '256', '-1', String(int(256)), '.5']);
  const alpha = () => pick(['0', '.05', '.5', '1', '1.5', '50%', '5%', '100%', '-1', '.07', 'none']);
  const hue = () => pick(['0', '30', '90', '120', '200', '-120', '360', '400']) + pick(['', '', 'deg', 'turn', 'rad']);
  const part = (f) => (chance(0.08) ? 'none' : f());
  const colour = () => {
    const commas = chance(0.5);
    const list = (items, a) => {
      const sep = commas ? ',' : ' ';
      let out = items.join(sep);
      if (a !== undefined) out += commas ? `,${a}` : ` / ${a}`;
      if (chance(0.05)) out += commas ? ',' : ' /';
      return out;
    };
    const withAlpha = () => (chance(0.4) ? alpha() : undefined);
    switch (int(8)) {
      case 0: return `rgb(${list([part(pct), part(pct), part(pct)], withAlpha())})`;
      case 1: return `rgb(${list([part(channel), part(channel), part(channel)], withAlpha())})`;
      case 2: return `${pick(['rgb', 'rgba'])}(${list([part(pick([pct, channel])), part(pick([pct, channel])), part(pick([pct, channel]))], withAlpha())})`;
      case 3: return `${pick(['hsl', 'hsla'])}(${list([part(hue), part(pct), part(pct)], withAlpha())})`;
      case 4: return `hwb(${list([part(hue), part(pct), part(pct)], withAlpha())})`;
      // Channels that are halves before rounding.
      case 6: return `hwb(200 ${pick(['0% 35%', '6% 28%', '30% 0%', '42% 56%', '72% 21%', '93% 77%'])})`;
      case 5: return '#' + Array.from({ length: pick([3, 4, 6, 8]) }, () => pick('0123456789abcdefF'.split(''))).join('');
      default: return pick(['white', 'grey', 'fuchsia', 'Red', 'transparent', 'REBECCAPURPLE', 'navy', 'currentcolor']);
    }
  };
  const keywords = (set, most) => Array.from({ length: 1 + int(most) }, () => pick(set)).join(' ');
  const properties = [
    ['width', () => maybeCalc(len)], ['height', () => maybeCalc(len)], ['min-width', () => maybeCalc(len)],
    ['padding-left', () => maybeCalc(len)], ['border-top-width', () => maybeCalc(len)],
    ['border-radius', () => maybeCalc(len)], ['column-gap', () => maybeCalc(len)],
    ['font-size', () => maybeCalc(len)], ['font', () => `${maybeCalc(len)} serif`],
    ['margin-left', () => maybeCalc(len)], ['top', () => maybeCalc(len)], ['text-indent', () => maybeCalc(len)],
    ['letter-spacing', () => maybeCalc(len)], ['outline-offset', () => maybeCalc(len)],
    ['margin', () => Array.from({ length: 1 + int(5) }, () => maybeCalc(len)).join(' ')],
    ['border', () => `${maybeCalc(len)} dashed currentcolor`],
    ['z-index', () => maybeCalc(num)], ['order', () => maybeCalc(num)], ['opacity', () => maybeCalc(num)],
    ['line-height', () => maybeCalc(pick([num, len]))], ['flex-grow', () => maybeCalc(num)],
    ['column-count', () => maybeCalc(num)], ['font-weight', () => maybeCalc(num)],
    ['counter-reset', () => `c ${maybeCalc(num)}`], ['counter-increment', () => `c ${maybeCalc(num)}`],
    ['tab-size', () => maybeCalc(num)], ['animation-iteration-count', () => maybeCalc(num)],
    ['rotate', () => maybeCalc(angle)], ['transform', () => `rotate(${maybeCalc(angle)}) translate(${maybeCalc(len)}, ${maybeCalc(len)})`],
    ['color', colour], ['background-color', colour], ['border-top-color', colour],
    ['display', () => keywords(['block', 'inline', 'run-in', 'flow', 'flow-root', 'table', 'flex', 'grid', 'ruby', 'list-item', 'contents', 'none'], 3)],
    ['overflow', () => keywords(['hidden', 'visible', 'clip', 'scroll', 'auto'], 3)],
    ['background-repeat', () => keywords(['repeat', 'no-repeat', 'space', 'round', 'repeat-x'], 2)],
    ['border-style', () => keywords(['solid', 'none', 'dashed', 'dotted', 'double', 'hidden'], 5)],
    ['place-items', () => keywords(['center', 'start', 'end', 'stretch', 'baseline'], 2)],
  ];
  // The fallback each probe shows when its declaration is dropped.
  const base = '.b{width:37px;height:11px;min-width:3px;padding-left:2px;border:3px dotted rgb(7,8,9);border-radius:1px;' +
    'column-gap:5px;font:13px/17px monospace;margin:3px 4px;position:relative;top:1px;text-indent:2px;letter-spacing:1px;' +
    'outline:1px solid;outline-offset:1px;z-index:7;order:3;opacity:.7;flex-grow:2;column-count:3;font-weight:300;' +
    'counter-reset:k 4;counter-increment:k 2;tab-size:5;animation-iteration-count:2;rotate:5deg;transform:scale(.9);' +
    'color:rgb(1,2,3);background-color:rgb(4,5,6);display:inline-flex;overflow:clip;background-repeat:space;' +
    'place-items:end;background-image:linear-gradient(red,blue)}';
  const rules = [];
  let body = '';
  for (let i = 0; i < 60; i++) {
    const [prop, value] = pick(properties);
    rules.push(`#p${i}{${prop}:${value()}}`);
    body += `<div class="b"><div class="b" id="p${i}">x</div></div>`;
  }
  // Element 2i + 1 is probe i.
  const probe = (element) => {
    const rule = rules[(element - 1) >> 1];
    return `${rule} gives ${quarn.minifyCssSync('a.css', rule, { sourceMap: false }).code}`;
  };
  return { css: base + rules.join(''), body, probe };
}

function ruleSheet(r) {
  const { pick, int, chance } = r;
  const selectors = ['#x', '.y', '.z', 'p', 'b', '.y .z', '.y p', '#x p', 'div', 'div>p', '.y .z p', '#x.y', 'p.z',
    'h|p', 'ns|p', '*|p', '|p', '[h|class]', 'b, i', '.y,#x'];
  const colours = ['red', 'green', 'blue', 'olive', 'rgb(1,2,3)', 'teal'];
  const declaration = () => `${pick(['color', 'background-color', 'border-color'])}:${pick(colours)}${chance(0.15) ? '!important' : ''}`;
  const block = () => {
    const items = Array.from({ length: 1 + int(2) }, declaration);
    if (chance(0.5)) items.push(`${pick(['& p', '& b', '&.z', '& .z', 'p'])}{${declaration()}}`);
    if (chance(0.15)) items.push(`@media screen{${declaration()}}`);
    return items.join(';');
  };
  // Few blocks and selectors, so neighbours often share one.
  const blocks = Array.from({ length: 3 }, block);
  const rule = () => `${pick(selectors)}{${pick(blocks)}}`;
  // Rules an @import or @namespace must follow, and what they bring: the
  // imported rules set properties nothing else sets, so they show.
  const statements = [
    'i{}', 'i{}', '@media print{}', '@keyframes k{}', '@keyframes k{to{color:red}}', '@layer a, b;',
    '@import url("data:text/css,p.z{outline:3px solid red}");', '@import url("data:text/css,b{text-decoration:underline}");',
    '@namespace h url(http://www.w3.org/1999/xhtml);', '@namespace ns url(http://example.com/n);',
  ];
  let css = '';
  for (let i = int(5); i > 0; i--) css += pick(statements);
  for (let i = 3 + int(8); i > 0; i--) {
    if (chance(0.1)) {
      // Neighbours with one block whose nested rule competes with another
      // rule: `&` takes the highest specificity of a joined list.
      const target = pick(['p', 'b']);
      const nested = `color:${pick(colours)};& ${target}{color:${pick(colours)}}`;
      css += `${pick(['.y .z ', '.y ', 'div '])}${target}{color:${pick(colours)}}` +
        `${pick(['#x', '#x.y', '.y'])}{${nested}}${pick(['.y', '.z', 'div', '#x'])}{${nested}}`;
    } else if (chance(0.1)) {
      // Neighbouring layers: the earlier one's important declarations win.
      const sel = pick(['b', 'p', '.z']);
      const imp = () => (chance(0.85) ? '!important' : '');
      css += `${pick(['@layer', '@layer', '@layer a'])}{${sel}{color:${pick(colours)}${imp()}}}` +
        `${pick(['@layer', '@layer', '@layer b'])}{${sel}{color:${pick(colours)}${imp()}}}`;
    } else if (chance(0.25)) {
      const layer = pick(['@layer', '@layer', '@layer a', '@layer b', '@layer a.c', '@media screen']);
      css += `${layer}{${Array.from({ length: 1 + int(2) }, rule).join('')}}`;
    } else {
      css += rule();
    }
  }
  // Input cut off in a url, a bad url or a string must print as what reads
  // back the same.
  if (chance(0.15)) css += pick(['b{color:red;b:url(x y', 'b{b:url(x', 'b{b:"x', 'b{b:url(x y\\']);
  const body = '<div id="x" class="y"><p class="z">a<b>b</b><i>i</i></p></div>' +
    '<div class="y"><div class="z"><p>c<b>d</b></p></div></div><p class="z">e</p><p>f</p><b class="y">g</b>';
  return { css, body };
}

test('Chromium computes the same styles for random sheets and their minified forms', { timeout: 240000 }, async (t) => {
  const opened = await openBrowser(t);
  if (!opened) return;
  const { browser, page } = opened;
  const seed = Number(process.env.QUARN_CSS_RENDER_SEED || 1);
  const count = Number(process.env.QUARN_CSS_RENDER_PAGES || 40);
  const r = random(seed);
  const failures = [];
  try {
    for (let i = 0; i < count && failures.length < 3; i++) {
      const { css, body, probe } = i % 2 === 0 ? declarationSheet(r) : ruleSheet(r);
      const minified = quarn.minifyCssSync('random.css', css, { sourceMap: false }).code;
      const before = await computed(page, css, body);
      const after = await computed(page, minified, body);
      const diffs = differences(before, after);
      if (diffs.length && probe) {
        const elements = [...new Set(diffs.map((d) => Number(d.split(' ')[1])))];
        failures.push({ page: i, probes: elements.slice(0, 5).map(probe), diffs: diffs.slice(0, 10) });
      } else if (diffs.length) {
        failures.push({ page: i, css, minified, diffs: diffs.slice(0, 10) });
      }
      else if (quarn.minifyCssSync('random.css', minified, { sourceMap: false }).code !== minified)
        failures.push({ page: i, css, minified, diffs: ['a second run changes the print'] });
    }
    t.diagnostic(`seed ${seed}, ${count} pages`);
    assert.deepStrictEqual(failures, []);
  } finally {
    await browser.close();
  }
});
