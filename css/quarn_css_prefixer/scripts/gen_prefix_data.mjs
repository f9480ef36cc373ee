#!/usr/bin/env node
// Writes src/prefixer/prefix_data.inc: the prefixer's feature table, a JSON
// object from each feature key to [lower bounds, upper bounds] per browser.
//
//   node css/quarn_css_prefixer/scripts/gen_prefix_data.mjs
//
// The bounds come from the caniuse-lite release the browser-target resolver
// pins (scripts/gen_preset_env_tables.mjs). A key that names a vendor form
// ("-webkit-mask-clip", "@-moz-keyframes") takes the versions in which the
// mapped caniuse feature is supported only with that vendor's prefix; a key
// that names a check ("clamp()", "overflow") takes the versions in which the
// standard form is missing. The lower bound is the first such version, the
// upper bound the last one, absent while the newest release still needs it.
// A few rows are fixed by hand (FIXED below): the ones our tests pin, and
// checks that caniuse has no feature for.
import { createRequire } from "node:module";
import { readFileSync, writeFileSync } from "node:fs";
import { dirname, join } from "node:path";
import { fileURLToPath } from "node:url";

const here = dirname(fileURLToPath(import.meta.url));
const root = join(here, "..", "..", "..");
const require = createRequire(join(root, "package.json"));
const PINNED_CANIUSE = "1.0.30001835";
const got = JSON.parse(
  readFileSync(join(root, "node_modules", "caniuse-lite", "package.json"), "utf8"),
).version;
if (got !== PINNED_CANIUSE) throw new Error(`caniuse-lite is ${got}, the table pins ${PINNED_CANIUSE}`);
const lite = require("caniuse-lite");

export const KEYS = [
  "@-ms-viewport",
  "@-o-viewport",
  "@-webkit-keyframes",
  "@-moz-keyframes",
  "@-o-keyframes",
  ":-webkit-autofill",
  ":-webkit-any-link",
  ":-moz-any-link",
  ":-webkit-full-screen",
  ":-moz-full-screen",
  ":-ms-fullscreen",
  "::-webkit-input-placeholder",
  ":-moz-placeholder",
  "::-moz-placeholder",
  ":-ms-input-placeholder",
  "::-ms-input-placeholder",
  "::-webkit-backdrop",
  "::-ms-backdrop",
  "::-moz-selection",
  "::-webkit-file-upload-button",
  "::-ms-browse",
  ":-moz-read-only",
  ":-moz-read-write",
  "-webkit-min-device-pixel-ratio",
  "-webkit-max-device-pixel-ratio",
  "min--moz-device-pixel-ratio",
  "max--moz-device-pixel-ratio",
  "-webkit-appearance",
  "-moz-appearance",
  "-ms-appearance",
  "-webkit-animation",
  "-moz-animation",
  "-o-animation",
  "-webkit-animation-name",
  "-moz-animation-name",
  "-o-animation-name",
  "-webkit-animation-duration",
  "-moz-animation-duration",
  "-o-animation-duration",
  "-webkit-animation-delay",
  "-moz-animation-delay",
  "-o-animation-delay",
  "-webkit-animation-direction",
  "-moz-animation-direction",
  "-o-animation-direction",
  "-webkit-animation-fill-mode",
  "-moz-animation-fill-mode",
  "-o-animation-fill-mode",
  "-webkit-animation-iteration-count",
  "-moz-animation-iteration-count",
  "-o-animation-iteration-count",
  "-webkit-animation-play-state",
  "-moz-animation-play-state",
  "-o-animation-play-state",
  "-webkit-animation-timing-function",
  "-moz-animation-timing-function",
  "-o-animation-timing-function",
  "-webkit-box-sizing",
  "-moz-box-sizing",
  "-webkit-columns",
  "-moz-columns",
  "-webkit-column-width",
  "-moz-column-width",
  "-webkit-column-gap",
  "-moz-column-gap",
  "-webkit-column-rule",
  "-moz-column-rule",
  "-webkit-column-rule-color",
  "-moz-column-rule-color",
  "-webkit-column-rule-width",
  "-moz-column-rule-width",
  "-webkit-column-count",
  "-moz-column-count",
  "-webkit-column-rule-style",
  "-moz-column-rule-style",
  "-webkit-column-span",
  "-moz-column-span",
  "-webkit-column-fill",
  "-moz-column-fill",
  "-webkit-mask-clip",
  "-webkit-mask-composite",
  "-webkit-mask-image",
  "-webkit-mask-origin",
  "-webkit-mask-repeat",
  "-webkit-mask-border-repeat",
  "-webkit-mask-border-source",
  "-webkit-mask",
  "-webkit-mask-position",
  "-webkit-mask-size",
  "-webkit-mask-box-image",
  "-webkit-mask-box-image-outset",
  "-webkit-mask-box-image-width",
  "-webkit-mask-box-image-slice",
  "-webkit-border-start",
  "-moz-border-start",
  "-webkit-border-end",
  "-moz-border-end",
  "-webkit-margin-start",
  "-moz-margin-start",
  "-webkit-margin-end",
  "-moz-margin-end",
  "-webkit-padding-start",
  "-moz-padding-start",
  "-webkit-padding-end",
  "-moz-padding-end",
  "-webkit-border-before",
  "-webkit-border-after",
  "-webkit-margin-before",
  "-webkit-margin-after",
  "-webkit-padding-before",
  "-webkit-padding-after",
  "-webkit-backface-visibility",
  "-moz-backface-visibility",
  "-webkit-clip-path",
  "-ms-touch-action",
  "-webkit-text-orientation",
  "-ms-text-spacing",
  "-webkit-text-emphasis",
  "-webkit-text-emphasis-position",
  "-webkit-text-emphasis-style",
  "-webkit-text-emphasis-color",
  "-webkit-flow-into",
  "-ms-flow-into",
  "-webkit-flow-from",
  "-ms-flow-from",
  "-webkit-region-fragment",
  "-ms-region-fragment",
  "-webkit-scroll-snap-type",
  "-ms-scroll-snap-type",
  "-webkit-scroll-snap-coordinate",
  "-ms-scroll-snap-coordinate",
  "-webkit-scroll-snap-destination",
  "-ms-scroll-snap-destination",
  "-webkit-scroll-snap-points-x",
  "-ms-scroll-snap-points-x",
  "-webkit-scroll-snap-points-y",
  "-ms-scroll-snap-points-y",
  "-moz-text-align-last",
  "-o-text-overflow",
  "-webkit-shape-margin",
  "-webkit-shape-outside",
  "-webkit-shape-image-threshold",
  "-o-object-fit",
  "-o-object-position",
  "-moz-tab-size",
  "-o-tab-size",
  "-webkit-hyphens",
  "-moz-hyphens",
  "-ms-hyphens",
  "-webkit-border-image",
  "-moz-border-image",
  "-o-border-image",
  "-webkit-font-kerning",
  "-webkit-font-feature-settings",
  "-moz-font-feature-settings",
  "-webkit-font-variant-ligatures",
  "-moz-font-variant-ligatures",
  "-webkit-font-language-override",
  "-moz-font-language-override",
  "-webkit-transition",
  "-moz-transition",
  "-o-transition",
  "-webkit-transition-property",
  "-moz-transition-property",
  "-o-transition-property",
  "-webkit-transition-duration",
  "-moz-transition-duration",
  "-o-transition-duration",
  "-webkit-transition-delay",
  "-moz-transition-delay",
  "-o-transition-delay",
  "-webkit-transition-timing-function",
  "-moz-transition-timing-function",
  "-o-transition-timing-function",
  "-webkit-perspective",
  "-moz-perspective",
  "-webkit-perspective-origin",
  "-moz-perspective-origin",
  "-webkit-box-shadow",
  "-moz-box-shadow",
  "-webkit-border-radius",
  "-moz-border-radius",
  "-webkit-border-top-left-radius",
  "-moz-border-radius-topleft",
  "-webkit-border-top-right-radius",
  "-moz-border-radius-topright",
  "-webkit-border-bottom-right-radius",
  "-moz-border-radius-bottomright",
  "-webkit-border-bottom-left-radius",
  "-moz-border-radius-bottomleft",
  "-webkit-backdrop-filter",
  "-ms-scroll-chaining",
  "-webkit-transform",
  "-moz-transform",
  "-ms-transform",
  "-o-transform",
  "-webkit-transform-origin",
  "-moz-transform-origin",
  "-ms-transform-origin",
  "-o-transform-origin",
  "-webkit-transform-style",
  "-moz-transform-style",
  "-webkit-writing-mode",
  "-ms-writing-mode",
  "-webkit-user-select",
  "-moz-user-select",
  "-ms-user-select",
  "-ms-interpolation-mode",
  "-webkit-text-size-adjust",
  "-moz-text-size-adjust",
  "-ms-text-size-adjust",
  "-webkit-column-break-inside",
  "-webkit-column-break-before",
  "-webkit-column-break-after",
  "-webkit-text-decoration",
  "-moz-text-decoration",
  "-webkit-text-decoration-style",
  "-moz-text-decoration-style",
  "-webkit-text-decoration-color",
  "-moz-text-decoration-color",
  "-webkit-text-decoration-line",
  "-moz-text-decoration-line",
  "-webkit-text-decoration-skip",
  "-webkit-text-decoration-skip-ink",
  "-ms-high-contrast-adjust",
  "-webkit-background-clip",
  "-webkit-filter",
  "-webkit-flex",
  "-webkit-box-flex",
  "-moz-box-flex",
  "-ms-flex",
  "-webkit-flex-grow",
  "-ms-flex-positive",
  "-webkit-flex-shrink",
  "-ms-flex-negative",
  "-webkit-flex-basis",
  "-ms-flex-preferred-size",
  "-webkit-flex-direction",
  "-ms-flex-direction",
  "-webkit-flex-wrap",
  "-ms-flex-wrap",
  "-webkit-flex-flow",
  "-webkit-box-orient",
  "-webkit-box-direction",
  "-moz-box-orient",
  "-moz-box-direction",
  "-ms-flex-flow",
  "-webkit-justify-content",
  "-webkit-box-pack",
  "-moz-box-pack",
  "-ms-flex-pack",
  "-webkit-order",
  "-webkit-box-ordinal-group",
  "-moz-box-ordinal-group",
  "-ms-flex-order",
  "-webkit-align-items",
  "-webkit-box-align",
  "-moz-box-align",
  "-ms-flex-align",
  "-webkit-align-self",
  "-ms-flex-item-align",
  "-webkit-align-content",
  "-ms-flex-line-pack",
  "-webkit-box-decoration-break",
  "color-adjust",
  "-webkit-print-color-adjust",
  "-webkit-background-size",
  "-moz-background-size",
  "-o-background-size",
  "-webkit-background-origin",
  "-moz-background-origin",
  "-o-background-origin",
  "-webkit-filter()",
  "-webkit-calc()",
  "-moz-calc()",
  "calc-nested",
  "clamp()",
  "-webkit-image-set()",
  "-webkit-cross-fade()",
  "-moz-element()",
  "-webkit-linear-gradient()",
  "-moz-linear-gradient()",
  "-o-linear-gradient()",
  "-webkit-repeating-linear-gradient()",
  "-moz-repeating-linear-gradient()",
  "-o-repeating-linear-gradient()",
  "-webkit-radial-gradient()",
  "-moz-radial-gradient()",
  "-o-radial-gradient()",
  "-webkit-repeating-radial-gradient()",
  "-moz-repeating-radial-gradient()",
  "-o-repeating-radial-gradient()",
  "-webkit-zoom-in",
  "-webkit-zoom-out",
  "-moz-zoom-in",
  "-moz-zoom-out",
  "-webkit-grab",
  "-webkit-grabbing",
  "-moz-grab",
  "-moz-grabbing",
  "-webkit-sticky",
  "-ms-pan-x",
  "-ms-pan-y",
  "-ms-double-tap-zoom",
  "-ms-manipulation",
  "-ms-none",
  "-ms-pinch-zoom",
  "-webkit-optimize-contrast",
  "-webkit-optimize-contrast:fallback",
  "-moz-crisp-edges",
  "-o-pixelated",
  "nearest-neighbor",
  "-webkit-box",
  "-webkit-inline-box",
  "-webkit-flex:display",
  "-webkit-inline-flex",
  "-moz-box",
  "-moz-inline-box",
  "-ms-flexbox",
  "-ms-inline-flexbox",
  "-webkit-isolate",
  "-webpack-isolate-override",
  "-webpack-plaintext",
  "-moz-isolate",
  "-moz-isolate-override",
  "-moz-plaintext",
  "-webkit-fit-content",
  "-webkit-max-content",
  "-webkit-min-content",
  "-webkit-fill-available",
  "-moz-fit-content",
  "-moz-max-content",
  "-moz-min-content",
  "-moz-available",
  "place-content",
  "place-items",
  "place-self",
  "opacity",
  "overflow",
  "display:multi-keyword-values",
  "font-face-format-ident",
  "word-wrap",
  "page-break-inside",
  "page-break-before",
  "page-break-after"
];

// caniuse browser ids and the table's browser keys, in the order the rows
// list them.
const BROWSERS = [
  ["chrome", "chrome"], ["edge", "edge"], ["firefox", "firefox"], ["safari", "safari"],
  ["opera", "opera"], ["ie", "ie"], ["ios_saf", "ios"], ["android", "android"],
  ["and_chr", "and_chr"], ["and_ff", "and_ff"], ["op_mob", "op_mob"], ["samsung", "samsung"],
];

// Rows fixed by hand: [lower, upper], each an object of browser key to
// version text.
const FIXED = {
  "@-ms-viewport": [{ edge: "12", ie: "10", op_mob: "11" }, { edge: "18", ie: "11", op_mob: "12.1" }],
  "@-webkit-keyframes": [
    { android: "4.4", chrome: "4", ios: "3.2", opera: "12", safari: "4" },
    { android: "4.4.4", chrome: "42", ios: "8.4", opera: "29", safari: "8" },
  ],
  "-webkit-mask-clip": [
    { and_chr: "92", android: "2.1", chrome: "4", edge: "79", ios: "3.2", op_mob: "64", opera: "15", safari: "4", samsung: "4" },
    { ios: "15.3", safari: "15.3" },
  ],
  "-webkit-box-shadow": [
    { android: "2.1", chrome: "4", ios: "3.2", safari: "3.1" },
    { android: "3", chrome: "9", edge: "83", ios: "4.3", safari: "5" },
  ],
  "-webkit-hyphens": [{ ios: "4.2", safari: "5.1" }, {}],
  "-ms-pan-x": [{ ie: "10" }, { ie: "10" }],
  opacity: [
    { chrome: "4", edge: "12", firefox: "2", samsung: "4", ios: "3.2", opera: "10", safari: "3.1", ie: "6" },
    { chrome: "77", edge: "78", firefox: "69", samsung: "11.2" },
  ],
  "word-wrap": [
    { chrome: "4", edge: "12", safari: "3.1", firefox: "3.5", opera: "11.5", ie: "6", ios: "3.2", android: "2.1" },
    { chrome: "22", edge: "17", safari: "6", firefox: "48", opera: "11.5", ie: "11", ios: "6.1", android: "4.3.0" },
  ],
  "calc-nested": [
    { chrome: "4", edge: "12", safari: "3.1", firefox: "2", opera: "10", ie: "6", ios: "3.2", samsung: "4" },
    { chrome: "50", edge: "15", safari: "10.1", firefox: "47", opera: "37", ios: "10.3", samsung: "4" },
  ],
  "display:multi-keyword-values": [
    { chrome: "4", edge: "12", samsung: "4", opera: "10", ie: "6", safari: "3.1", ios: "3.2", firefox: "2" },
    { safari: "14.1", ios: "14.8", firefox: "69" },
  ],
  "color-adjust": [{ firefox: "48" }, { firefox: "96" }],
  "-moz-available": [{ firefox: "3" }, {}],
  "::-moz-selection": [{ firefox: "2" }, { firefox: "61" }],
  "-webkit-calc()": [{ chrome: "19", ios: "6.0", safari: "6" }, { chrome: "25", ios: "6.1", safari: "6" }],
  "-webkit-min-device-pixel-ratio": [
    { android: "2.3", chrome: "4", safari: "4", ios: "4.0", op_mob: "10" },
    { android: "4.3", chrome: "28", safari: "15.6", ios: "15.5", op_mob: "12" },
  ],
  "-webkit-image-set()": [
    { android: "4.4", chrome: "21", edge: "79", ios: "6.0", opera: "15", safari: "6", samsung: "4" },
    { android: "4.4.4", ios: "9.3", safari: "9.1" },
  ],
  "-webkit-text-size-adjust": [{ edge: "12", ios: "5.0", and_ff: "49" }, { edge: "18" }],
  // The touch-action keywords of IE 10, which knew them only with "-ms-".
  "-ms-pan-y": [{ ie: "10" }, { ie: "10" }],
  "-ms-double-tap-zoom": [{ ie: "10" }, { ie: "10" }],
  "-ms-manipulation": [{ ie: "10" }, { ie: "10" }],
  "-ms-none": [{ ie: "10" }, { ie: "10" }],
  "-ms-pinch-zoom": [{ ie: "10" }, { ie: "10" }],
  // IE's own image scaling property and keyword.
  "-ms-interpolation-mode": [{ ie: "7" }, { ie: "11" }],
  "nearest-neighbor": [{ ie: "7" }, { ie: "11" }],
  // Blink before pixelated (41) knew only -webkit-optimize-contrast.
  "-webkit-optimize-contrast:fallback": [{ chrome: "4", opera: "15" }, { chrome: "40", opera: "27" }],
  // The high-contrast adjustment of IE and EdgeHTML.
  "-ms-high-contrast-adjust": [{ ie: "10", edge: "12" }, { ie: "11", edge: "18" }],
  // Unquoted format() keywords: Chromium 108, Firefox 108, Safari 16.4.
  "font-face-format-ident": [
    { chrome: "4", edge: "12", firefox: "2", safari: "3.1", opera: "10", ie: "6", ios: "3.2", samsung: "4", android: "2.1" },
    { chrome: "107", edge: "107", firefox: "107", safari: "16.3", opera: "93", ie: "11", ios: "16.3", samsung: "20", android: "107" },
  ],
  // The place-* shorthands: Chromium 59, Firefox 45, Safari 11.
  "place-content": [
    { chrome: "4", edge: "12", firefox: "2", safari: "3.1", opera: "10", ie: "6", ios: "3.2", samsung: "4", android: "2.1" },
    { chrome: "58", edge: "78", firefox: "44", safari: "10.1", opera: "45", ie: "11", ios: "10.3", samsung: "6.4", android: "58" },
  ],
  // Firefox 3.5 to 15 knew the resolution only as the moz device-pixel ratio.
  "min--moz-device-pixel-ratio": [{ firefox: "3.5" }, { firefox: "15" }],
  "max--moz-device-pixel-ratio": [{ firefox: "3.5" }, { firefox: "15" }],
  // IE and EdgeHTML scroll chaining, and IE's writing-mode keywords.
  "-ms-scroll-chaining": [{ ie: "10", edge: "12" }, { ie: "11", edge: "18" }],
  "-ms-writing-mode": [{ ie: "6" }, { ie: "11" }],
  // The two-keyword overflow: Chromium 68, Firefox 61, Safari 15.
  overflow: [
    { chrome: "4", edge: "12", firefox: "2", safari: "3.1", opera: "10", ie: "6", ios: "3.2", samsung: "4", android: "2.1" },
    { chrome: "67", edge: "78", firefox: "60", safari: "14.1", opera: "54", ie: "11", ios: "14.8", samsung: "9.2", android: "67" },
  ],
  // break-before and friends outside multi-column: Chromium 50, Firefox 65,
  // Safari 10, IE 10.
  "page-break-inside": [
    { chrome: "4", firefox: "2", safari: "3.1", opera: "10", ie: "6", ios: "3.2", samsung: "4", android: "2.1" },
    { chrome: "49", firefox: "64", safari: "9.1", opera: "36", ie: "9", ios: "9.3", samsung: "4", android: "4.4.4" },
  ],
};
FIXED["place-items"] = FIXED["place-content"];
FIXED["page-break-before"] = FIXED["page-break-inside"];
FIXED["page-break-after"] = FIXED["page-break-inside"];
FIXED["place-self"] = [
  FIXED["place-content"][0],
  { chrome: "58", edge: "78", firefox: "44", safari: "10.1", opera: "45", ie: "11", ios: "10.3", samsung: "6.4", android: "58" },
];

// Browsers whose bounds caniuse gets wrong for a key, put over the derived
// row: IE 10 and 11 know the placeholder only as :-ms-input-placeholder (the
// caniuse feature lists them as lacking it), and Safari before 15.4 needs
// -webkit-backface-visibility after its 3D transforms went unprefixed.
// EdgeHTML (12 to 18) took the -webkit- forms of appearance, text clipping
// and backdrop filters, which caniuse files under its -ms- prefix; Firefox 4
// to 18 had the placeholder pseudo-class, and Firefox to 93 -moz-fit-content.
const PATCH = {
  ":-ms-input-placeholder": [{ ie: "10" }, {}],
  "-webkit-backface-visibility": [{}, { safari: "15.3", ios: "15.3" }],
  ":-moz-placeholder": [{ firefox: "4" }, { firefox: "18" }],
  "-webkit-appearance": [{ edge: "12" }, {}],
  "-webkit-background-clip": [{ edge: "12" }, {}],
  "-webkit-backdrop-filter": [{ edge: "17" }, { edge: "18" }],
  "-moz-fit-content": [{}, { firefox: "93" }],
};

// Key to caniuse feature; a key not listed here or in FIXED maps by its
// unprefixed name through BY_NAME.
const BY_KEY = {
  "@-o-viewport": "css-deviceadaptation",
  "@-moz-keyframes": "css-animation",
  "@-o-keyframes": "css-animation",
  ":-webkit-autofill": "css-autofill",
  ":-webkit-any-link": "css-any-link",
  ":-moz-any-link": "css-any-link",
  ":-webkit-full-screen": "fullscreen",
  ":-moz-full-screen": "fullscreen",
  ":-ms-fullscreen": "fullscreen",
  "::-webkit-input-placeholder": "css-placeholder",
  ":-moz-placeholder": "css-placeholder",
  "::-moz-placeholder": "css-placeholder",
  ":-ms-input-placeholder": "css-placeholder",
  "::-ms-input-placeholder": "css-placeholder",
  "::-webkit-backdrop": "mdn-css-backdrop-pseudo-element",
  "::-ms-backdrop": "mdn-css-backdrop-pseudo-element",
  "::-webkit-file-upload-button": "css-file-selector-button",
  "::-ms-browse": "css-file-selector-button",
  ":-moz-read-only": "css-read-only-write",
  ":-moz-read-write": "css-read-only-write",
  "-webkit-max-device-pixel-ratio": "css-media-resolution",
  "min--moz-device-pixel-ratio": "css-media-resolution",
  "max--moz-device-pixel-ratio": "css-media-resolution",
  "-webkit-filter()": "css-filter-function",
  "-moz-calc()": "calc",
  "-webkit-cross-fade()": "css-cross-fade",
  "-moz-element()": "css-element-function",
  "-webkit-linear-gradient()": "css-gradients",
  "-moz-linear-gradient()": "css-gradients",
  "-o-linear-gradient()": "css-gradients",
  "-webkit-radial-gradient()": "css-gradients",
  "-moz-radial-gradient()": "css-gradients",
  "-o-radial-gradient()": "css-gradients",
  "-webkit-repeating-linear-gradient()": "css-repeating-gradients",
  "-moz-repeating-linear-gradient()": "css-repeating-gradients",
  "-o-repeating-linear-gradient()": "css-repeating-gradients",
  "-webkit-repeating-radial-gradient()": "css-repeating-gradients",
  "-moz-repeating-radial-gradient()": "css-repeating-gradients",
  "-o-repeating-radial-gradient()": "css-repeating-gradients",
  "-webkit-zoom-in": "css3-cursors-newer",
  "-webkit-zoom-out": "css3-cursors-newer",
  "-moz-zoom-in": "css3-cursors-newer",
  "-moz-zoom-out": "css3-cursors-newer",
  "-webkit-grab": "css3-cursors-grab",
  "-webkit-grabbing": "css3-cursors-grab",
  "-moz-grab": "css3-cursors-grab",
  "-moz-grabbing": "css3-cursors-grab",
  "-webkit-sticky": "css-sticky",
  "-webkit-optimize-contrast": "css-crisp-edges",
  "-moz-crisp-edges": "css-crisp-edges",
  "-o-pixelated": "css-crisp-edges",
  "-webkit-box": "flexbox",
  "-webkit-inline-box": "flexbox",
  "-webkit-flex:display": "flexbox",
  "-webkit-inline-flex": "flexbox",
  "-moz-box": "flexbox",
  "-moz-inline-box": "flexbox",
  "-ms-flexbox": "flexbox",
  "-ms-inline-flexbox": "flexbox",
  "-webkit-isolate": "mdn-css-unicode-bidi-isolate",
  "-moz-isolate": "mdn-css-unicode-bidi-isolate",
  "-webpack-isolate-override": "mdn-css-unicode-bidi-isolate-override",
  "-moz-isolate-override": "mdn-css-unicode-bidi-isolate-override",
  "-webpack-plaintext": "mdn-css-unicode-bidi-plaintext",
  "-moz-plaintext": "mdn-css-unicode-bidi-plaintext",
  "-webkit-fit-content": "intrinsic-width",
  "-webkit-max-content": "intrinsic-width",
  "-webkit-min-content": "intrinsic-width",
  "-moz-fit-content": "intrinsic-width",
  "-moz-max-content": "intrinsic-width",
  "-moz-min-content": "intrinsic-width",
  "-webkit-fill-available": "css-width-stretch",
  "-webkit-print-color-adjust": "css-print-color-adjust",
  "-ms-scroll-chaining": "css-overscroll-behavior",
  "-ms-touch-action": "css-touch-action",
  "-webkit-column-break-inside": "multicolumn",
  "-webkit-column-break-before": "multicolumn",
  "-webkit-column-break-after": "multicolumn",
  "-webkit-text-decoration": "mdn-text-decoration-shorthand",
  "-moz-text-decoration": "mdn-text-decoration-shorthand",
  "-webkit-text-decoration-line": "mdn-text-decoration-line",
  "-moz-text-decoration-line": "mdn-text-decoration-line",
  "-webkit-text-decoration-style": "mdn-text-decoration-style",
  "-moz-text-decoration-style": "mdn-text-decoration-style",
  "-webkit-text-decoration-color": "mdn-text-decoration-color",
  "-moz-text-decoration-color": "mdn-text-decoration-color",
  "-webkit-text-decoration-skip": "text-decoration",
  "-webkit-text-decoration-skip-ink": "text-decoration",
  "-webkit-background-clip": "background-clip-text",
  // Checks: the versions that lack the standard form.
  "clamp()": ["css-math-functions", "missing"],
};

// Unprefixed names (the key without its vendor) to caniuse features.
const BY_NAME = [
  [/^animation/, "css-animation"],
  [/^appearance$/, "css-appearance"],
  [/^box-sizing$/, "css3-boxsizing"],
  [/^column/, "multicolumn"],
  [/^mask/, "css-masks"],
  [/^(border|margin|padding)-(start|end|before|after)$/, "css-logical-props"],
  [/^backface-visibility$|^perspective|^transform-style$/, "transforms3d"],
  [/^clip-path$/, "css-clip-path"],
  [/^text-orientation$/, "css-text-orientation"],
  [/^text-spacing$/, "css-text-spacing"],
  [/^text-emphasis/, "text-emphasis"],
  [/^(flow-into|flow-from|region-fragment)$/, "css-regions"],
  [/^scroll-snap/, "css-snappoints"],
  [/^text-align-last$/, "css-text-align-last"],
  [/^text-overflow$/, "text-overflow"],
  [/^shape-/, "css-shapes"],
  [/^object-(fit|position)$/, "object-fit"],
  [/^tab-size$/, "css3-tabsize"],
  [/^hyphens$/, "css-hyphens"],
  [/^border-image$/, "border-image"],
  [/^font-kerning$/, "font-kerning"],
  [/^font-(feature-settings|variant-ligatures|language-override)$/, "font-feature"],
  [/^transition/, "css-transitions"],
  [/^box-shadow$/, "css-boxshadow"],
  [/^border-.*radius/, "border-radius"],
  [/^backdrop-filter$/, "css-backdrop-filter"],
  [/^transform/, "transforms2d"],
  [/^writing-mode$/, "css-writing-mode"],
  [/^user-select$/, "user-select-none"],
  [/^text-size-adjust$/, "text-size-adjust"],
  [/^filter$/, "css-filters"],
  [/^(flex|box-flex|box-orient|box-direction|box-pack|box-align|box-ordinal-group|order|align-|justify-content)/, "flexbox"],
  [/^box-decoration-break$/, "css-boxdecorationbreak"],
  [/^background-(size|origin)$/, "background-img-opts"],
];

const VENDORS = [["-webkit-", "webkit"], ["-webpack-", "webkit"], ["-moz-", "moz"], ["-ms-", "ms"], ["-o-", "o"]];

function vendorOf(key) {
  let best = null;
  for (const [text, vendor] of VENDORS) {
    const at = key.indexOf(text);
    if (at >= 0 && (best === null || at < best.at)) best = { at, text, vendor };
  }
  return best;
}

// caniuse's note 1 of flexbox marks the versions that had only the 2009
// syntax (display: box and the box-* properties); the -webkit- forms of the
// current syntax belong to the prefixed versions without it.
const OLD_FLEXBOX = /^-(webkit|moz)-(box|inline-box|box-(flex|orient|direction|pack|align|ordinal-group))$/;

function caniuseFeature(key) {
  if (key in BY_KEY && BY_KEY[key] === "flexbox") return { id: "flexbox", mode: "prefixed", note: flexboxNote(key) };
  if (key in BY_KEY) {
    const m = BY_KEY[key];
    return Array.isArray(m) ? { id: m[0], mode: m[1] } : { id: m, mode: "prefixed" };
  }
  const v = vendorOf(key);
  if (!v) throw new Error(`no caniuse feature for ${key}`);
  const name = key.slice(v.at + v.text.length).replace(/[:()]+$/, "");
  for (const [re, id] of BY_NAME)
    if (re.test(name)) return { id, mode: "prefixed", note: id === "flexbox" ? flexboxNote(key) : undefined };
  throw new Error(`no caniuse feature for ${key}`);
}

function flexboxNote(key) {
  if (OLD_FLEXBOX.test(key)) return "#1";
  return key.startsWith("-ms-") ? undefined : "!#1";
}

const agents = lite.agents;
const featureCache = new Map();
function feature(id) {
  if (!featureCache.has(id)) {
    const packed = lite.features[id];
    if (!packed) throw new Error(`caniuse-lite has no feature ${id}`);
    featureCache.set(id, lite.feature(packed));
  }
  return featureCache.get(id);
}

// The prefix a browser version uses.
function prefixAt(agent, version) {
  return (agent.prefix_exceptions && agent.prefix_exceptions[version]) || agent.prefix;
}

function needed(key, mode, agent, version, stat, note) {
  if (!stat) return false;
  const flags = stat.split(" ");
  if (note === "#1" && !flags.includes("#1")) return false;
  if (note === "!#1" && flags.includes("#1")) return false;
  if (mode === "missing") return flags[0] === "n" || flags[0] === "p";
  if (!flags.includes("x") || !(flags[0] === "y" || flags[0] === "a")) return false;
  return prefixAt(agent, version) === vendorOf(key).vendor;
}

function boundsOf(key) {
  const { id, mode, note } = caniuseFeature(key);
  const data = feature(id);
  const lower = {}, upper = {};
  for (const [ciu, ours] of BROWSERS) {
    const agent = agents[ciu];
    const stats = data.stats[ciu] || {};
    const versions = agent.versions.filter((v) => v && v !== "TP");
    let first = null, last = null;
    versions.forEach((v, i) => {
      if (!needed(key, mode, agent, v, stats[v], note)) return;
      if (first === null) first = v;
      last = i;
    });
    if (first === null) continue;
    lower[ours] = first.split("-")[0];
    if (last !== versions.length - 1) {
      const v = versions[last];
      upper[ours] = v.split("-").pop();
    }
  }
  return [lower, upper];
}

const out = {};
for (const key of KEYS) {
  out[key] = key in FIXED ? FIXED[key] : boundsOf(key);
  if (key in PATCH) out[key] = out[key].map((side, i) => ({ ...side, ...PATCH[key][i] }));
}
if (Object.keys(out).length !== 345) throw new Error("the table must hold 345 features");

// One member per line keeps the diff of a caniuse bump readable.
const body = KEYS.map((k) => `${JSON.stringify(k)}:${JSON.stringify(out[k])}`).join(",\n");
const json = `{\n${body}\n}\n`;
const inc =
  `// Generated by css/quarn_css_prefixer/scripts/gen_prefix_data.mjs from caniuse-lite\n` +
  `// ${PINNED_CANIUSE}. Do not edit.\n` +
  `R"json(${json})json"\n`;
writeFileSync(join(here, "..", "src", "prefixer", "prefix_data.inc"), inc);
console.log(`wrote ${json.length} bytes of prefix data`);
