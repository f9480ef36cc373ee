// Removes a stylesheet's vendor forms (prefixed declarations and values,
// rules with prefixed selectors, vendor at-rules and media queries), so that
// what a prefixer adds back can be seen.
import { createRequire } from "node:module";

const require = createRequire(import.meta.url);

export const VENDOR = /(^|[^a-z0-9_])-(webkit|moz|ms|o)-|--moz-/i;

// The sheet without its vendor forms: prefixed declarations and values,
// rules with prefixed selectors, vendor at-rules and media queries.
export function stripVendor(css) {
  const postcss = require("postcss");
  const root = postcss.parse(css);
  root.walkAtRules((a) => {
    if (/^-(webkit|moz|ms|o)-/i.test(a.name)) return void a.remove();
    if (a.name.toLowerCase() === "media" && VENDOR.test(a.params)) {
      const kept = postcss.list.comma(a.params).filter((q) => !VENDOR.test(q));
      if (kept.length) a.params = kept.join(", ");
      else a.remove();
    }
  });
  root.walkRules((r) => {
    if (VENDOR.test(r.selector)) r.remove();
  });
  root.walkDecls((d) => {
    if (VENDOR.test(d.prop) || VENDOR.test(d.value) || /^\s*progid:/i.test(d.value)) d.remove();
  });
  return root.toString();
}

