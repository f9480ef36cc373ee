#!/usr/bin/env node
// Writes the two lists of property names that property mangling never
// renames, as JSON text the minifier embeds (so the build needs no Node.js).
// Run it again after bumping the pinned TypeScript:
//
//   node scripts/gen_reserved_props.mjs
//
// The DOM list is every member name of the environment declarations that
// the pinned TypeScript ships (lib.dom.d.ts and the other lib.*.d.ts:
// interfaces, their static sides, event maps), with the CSS properties of CSSStyleDeclaration in both their
// camel-case and hyphenated forms and the legacy RegExp statics. The
// built-in list is the fixed set of ECMAScript property names below.
import { createRequire } from "node:module";
import { readFileSync, readdirSync, writeFileSync } from "node:fs";
import { dirname, join } from "node:path";
import { fileURLToPath } from "node:url";

const root = join(dirname(fileURLToPath(import.meta.url)), "..");
const require = createRequire(join(root, "package.json"));
const PINNED_TYPESCRIPT = "5.9.3";

const tsVersion = require("typescript/package.json").version;
if (tsVersion !== PINNED_TYPESCRIPT) {
  console.error(`typescript ${tsVersion} is installed, ${PINNED_TYPESCRIPT} is pinned`);
  process.exit(1);
}
const libDir = dirname(require.resolve("typescript/lib/lib.dom.d.ts"));
// The browser declarations first; then the other environment libraries
// (workers, the ECMAScript editions after the built-in list was fixed, Intl),
// whose member names a program reaches on values it declares just as well.
const libs = ["lib.dom.d.ts", ...readdirSync(libDir).filter((f) => /^lib\..+\.d\.ts$/.test(f) && f !== "lib.dom.d.ts").sort()];
const dom = libs.map((f) => readFileSync(join(libDir, f), "utf8")).join("\n");

const names = new Set(["$&", "$'", "$*", "$+", "$1", "$2", "$3", "$4", "$5", "$6", "$7", "$8", "$9", "$_", "$`"]);
// Members: `name:`, `name?:`, `name(`, `name<`, `readonly name:`, `get name()`,
// `"quoted-name":` at the start of a line inside a declaration block.
const member = /^\s+(?:readonly\s+)?(?:(?:get|set)\s+)?(?:"([^"]+)"|([A-Za-z_$][\w$]*))\??\s*[:(<]/;
let depth = 0;
let inCss = false;
const cssCamel = [];
for (const line of dom.split("\n")) {
  if (/^interface CSSStyleDeclaration\b/.test(line)) inCss = true;
  if (depth > 0) {
    const m = member.exec(line);
    if (m) {
      const name = m[1] ?? m[2];
      names.add(name);
      if (inCss && depth === 1 && m[2]) cssCamel.push(name);
    }
  }
  for (const c of line) {
    if (c === "{") depth++;
    else if (c === "}") depth--;
  }
  if (depth === 0) inCss = false;
}
// The hyphenated spellings of the CSS properties ("zIndex" and "z-index";
// vendor forms "webkitX" as "-webkit-x").
for (const camel of cssCamel) {
  if (["cssText", "length", "parentRule", "cssFloat"].includes(camel)) continue;
  let h = camel.replace(/[A-Z]/g, (c) => "-" + c.toLowerCase());
  if (/^(webkit|moz|ms|o)-/.test(h)) h = "-" + h;
  names.add(h);
}
names.add("float");

const builtin = [
  "$&", "$'", "$+", "$1", "$2", "$3", "$4", "$5", "$6", "$7", "$8", "$9", "$_", "$`", "-Infinity",
  "BYTES_PER_ELEMENT", "E", "EPSILON", "Infinity", "LN10", "LN2", "LOG10E", "LOG2E",
  "MAX_SAFE_INTEGER", "MAX_VALUE", "MIN_SAFE_INTEGER", "MIN_VALUE", "NEGATIVE_INFINITY", "NaN", "PI",
  "POSITIVE_INFINITY", "SQRT1_2", "SQRT2", "UTC", "__defineGetter__", "__defineSetter__",
  "__lookupGetter__", "__lookupSetter__", "__proto__", "abs", "acos", "acosh", "add", "all",
  "allSettled", "anchor", "any", "apply", "arguments", "asin", "asinh", "assign", "asyncIterator",
  "atan", "atan2", "atanh", "big", "bind", "blink", "bold", "buffer", "byteLength", "byteOffset",
  "call", "caller", "captureStackTrace", "catch", "cbrt", "ceil", "charAt", "charCodeAt", "clear",
  "clz32", "codePointAt", "compile", "concat", "construct", "constructor", "copyWithin", "cos",
  "cosh", "create", "defineProperties", "defineProperty", "delete", "deleteProperty",
  "description", "dotAll", "endsWith", "entries", "every", "exec", "exp", "expm1", "false", "fill",
  "filter", "finally", "find", "findIndex", "fixed", "flags", "flat", "flatMap", "floor",
  "fontcolor", "fontsize", "for", "forEach", "freeze", "from", "fromCharCode", "fromCodePoint",
  "fromEntries", "fround", "get", "getBigInt64", "getBigUint64", "getDate", "getDay", "getFloat32",
  "getFloat64", "getFullYear", "getHours", "getInt16", "getInt32", "getInt8", "getMilliseconds",
  "getMinutes", "getMonth", "getOwnPropertyDescriptor", "getOwnPropertyDescriptors",
  "getOwnPropertyNames", "getOwnPropertySymbols", "getPrototypeOf", "getSeconds", "getTime",
  "getTimezoneOffset", "getUTCDate", "getUTCDay", "getUTCFullYear", "getUTCHours",
  "getUTCMilliseconds", "getUTCMinutes", "getUTCMonth", "getUTCSeconds", "getUint16", "getUint32",
  "getUint8", "getYear", "global", "has", "hasInstance", "hasOwnProperty", "hypot", "ignoreCase",
  "imul", "includes", "indexOf", "input", "is", "isArray", "isConcatSpreadable", "isExtensible",
  "isFinite", "isFrozen", "isInteger", "isNaN", "isPrototypeOf", "isSafeInteger", "isSealed",
  "isView", "italics", "iterator", "join", "keyFor", "keys", "lastIndexOf", "lastMatch",
  "lastParen", "leftContext", "length", "link", "localeCompare", "log", "log10", "log1p", "log2",
  "map", "match", "matchAll", "max", "message", "min", "multiline", "name", "normalize", "now",
  "null", "of", "ownKeys", "padEnd", "padStart", "parse", "parseFloat", "parseInt", "pop", "pow",
  "preventExtensions", "propertyIsEnumerable", "prototype", "push", "race", "random", "raw",
  "reduce", "reduceRight", "reject", "repeat", "replace", "replaceAll", "resolve", "reverse",
  "revocable", "rightContext", "round", "seal", "search", "set", "setBigInt64", "setBigUint64",
  "setDate", "setFloat32", "setFloat64", "setFullYear", "setHours", "setInt16", "setInt32",
  "setInt8", "setMilliseconds", "setMinutes", "setMonth", "setPrototypeOf", "setSeconds",
  "setTime", "setUTCDate", "setUTCFullYear", "setUTCHours", "setUTCMilliseconds", "setUTCMinutes",
  "setUTCMonth", "setUTCSeconds", "setUint16", "setUint32", "setUint8", "setYear", "shift", "sign",
  "sin", "sinh", "size", "slice", "small", "some", "sort", "source", "species", "splice", "split",
  "sqrt", "stackTraceLimit", "startsWith", "sticky", "strike", "stringify", "sub", "substr",
  "substring", "sup", "tan", "tanh", "test", "then", "toDateString", "toExponential", "toFixed",
  "toGMTString", "toISOString", "toJSON", "toLocaleDateString", "toLocaleLowerCase",
  "toLocaleString", "toLocaleTimeString", "toLocaleUpperCase", "toLowerCase", "toPrecision",
  "toPrimitive", "toString", "toStringTag", "toTimeString", "toUTCString", "toUpperCase", "trim",
  "trimEnd", "trimLeft", "trimRight", "trimStart", "true", "trunc", "undefined", "unicode",
  "unscopables", "unshift", "valueOf", "values",
];
if (builtin.length !== 315) throw new Error(`the built-in list has ${builtin.length} names`);

// Code-point order, one name a line, as a raw string the C++ source includes.
const byCodePoint = (a, b) => {
  const x = [...a].map((c) => c.codePointAt(0));
  const y = [...b].map((c) => c.codePointAt(0));
  for (let i = 0; i < Math.min(x.length, y.length); i++) if (x[i] !== y[i]) return x[i] - y[i];
  return x.length - y.length;
};
const write = (file, list, source) => {
  const body = [...list].sort(byCodePoint).map((n) => JSON.stringify(n)).join(",\n");
  writeFileSync(join(root, "ecma/quarn_ecma_minifier/src/pass", file),
    `// Generated by scripts/gen_reserved_props.mjs from ${source}: do not edit.\nR"json([\n${body}\n])json"\n`);
  console.log(`${file}: ${list.length ?? list.size} names`);
};
write("domprops.json.inc", names, `typescript ${PINNED_TYPESCRIPT} lib.*.d.ts`);
write("jsprops.json.inc", builtin, "the built-in property names");
