// Loads the helper table and texts for the behaviour tests, and hands out the
// helpers in four forms: copied alone into a sloppy script, into a strict one,
// and as modules of the local package (ES module and CommonJS).
import fs from "node:fs";
import os from "node:os";
import path from "node:path";
import { createRequire } from "node:module";
import { fileURLToPath, pathToFileURL } from "node:url";

const here = path.dirname(fileURLToPath(import.meta.url));
export const helpersDir = path.resolve(here, "../../helpers");
export const repoRoot = path.resolve(here, "../../../..");

function readTable() {
  const lines = fs.readFileSync(path.join(helpersDir, "table.txt"), "utf8").split("\n");
  const table = [];
  for (const raw of lines) {
    const line = raw.trim();
    if (!line || line.startsWith("#")) continue;
    const [name, ...rest] = line.split(/\s+/);
    const requestable = rest[0] === "request";
    table.push({ name, index: table.length, requestable, deps: requestable ? rest.slice(1) : [] });
  }
  return table;
}

export const table = readTable();
export const byName = new Map(table.map((e) => [e.name, e]));
export const texts = new Map(
  table.map((e) => [e.name, fs.readFileSync(path.join(helpersDir, "js", e.name + ".js"), "utf8")])
);

// The helpers a text names directly (other than itself).
export function calls(name) {
  const out = new Set();
  for (const m of texts.get(name).matchAll(/(?<![\w$])_([a-z][a-z0-9_]*)(?![\w$])/g)) {
    if (byName.has(m[1]) && m[1] !== name) out.add(m[1]);
  }
  return [...out];
}

// What a helper needs copied with it: its table list when it has a request
// operation, else everything its text reaches.
export function closure(name) {
  const entry = byName.get(name);
  if (entry.requestable) return [name, ...entry.deps];
  const seen = new Set([name]);
  const todo = [name];
  while (todo.length) for (const c of calls(todo.pop())) if (!seen.has(c)) seen.add(c), todo.push(c);
  return [...seen];
}

function inTableOrder(names) {
  return [...new Set(names)].sort((a, b) => byName.get(a).index - byName.get(b).index);
}

// The inline copies of `names` and everything they need, in table order, as
// one script text.
export function inlineText(names) {
  return inTableOrder(names.flatMap(closure))
    .map((n) => texts.get(n))
    .join("\n");
}

function accessors(names, expose) {
  // Getters, so that a helper that replaced itself is read afresh on each use.
  const getters = names.map((n) => `get ${n}() { return _${n}; }`);
  for (const n of expose) getters.push(`get ${n}() { return ${n}; }`);
  return "return {" + getters.join(", ") + "};";
}

// `prelude` runs first in the same scope (to shadow a global); `expose` names
// its own bindings to hand out next to the helpers.
export function loadInline(names, { strict = false, prelude = "", expose = [] } = {}) {
  const body =
    (strict ? '"use strict";\n' : "") + prelude + "\n" + inlineText(names) + "\n" + accessors(names, expose);
  return new Function(body)();
}

let packageRoot = null;

// The helpers laid out as the package "@quarn/helpers": each module imports
// what it calls and exports its helper as `_`.
export function helperPackage() {
  if (packageRoot) return packageRoot;
  const root = fs.mkdtempSync(path.join(os.tmpdir(), "quarn-helpers-"));
  const pkg = path.join(root, "node_modules", "@quarn", "helpers");
  fs.mkdirSync(path.join(pkg, "esm"), { recursive: true });
  fs.mkdirSync(path.join(pkg, "cjs"), { recursive: true });
  fs.writeFileSync(
    path.join(pkg, "package.json"),
    JSON.stringify({
      name: "@quarn/helpers",
      version: "0.0.0-test",
      exports: { "./_/*": { import: "./esm/*.mjs", require: "./cjs/*.cjs" } },
    })
  );
  for (const { name } of table) {
    const deps = calls(name);
    const esm =
      deps.map((d) => `import { _ as _${d} } from "./_${d}.mjs";\n`).join("") +
      texts.get(name) +
      `\nexport { _${name} as _ };\n`;
    fs.writeFileSync(path.join(pkg, "esm", `_${name}.mjs`), esm);
    const cjs =
      '"use strict";\n' +
      deps.map((d) => `var _${d} = require("./_${d}.cjs")._;\n`).join("") +
      texts.get(name) +
      `\nObject.defineProperty(exports, "_", { enumerable: true, get: function () { return _${name}; } });\n`;
    fs.writeFileSync(path.join(pkg, "cjs", `_${name}.cjs`), cjs);
  }
  process.on("exit", () => fs.rmSync(root, { recursive: true, force: true }));
  packageRoot = root;
  return root;
}

export async function loadPackage(names, kind) {
  const root = helperPackage();
  const out = {};
  for (const n of names) {
    const specifier = `@quarn/helpers/_/_${n}`;
    let ns;
    if (kind === "esm") {
      const file = path.join(root, "node_modules", "@quarn", "helpers", "esm", `_${n}.mjs`);
      ns = await import(pathToFileURL(file).href);
    } else {
      ns = createRequire(path.join(root, "index.cjs"))(specifier);
    }
    Object.defineProperty(out, n, { enumerable: true, get: () => ns._ });
  }
  return out;
}

export const modes = ["sloppy", "strict", "esm", "cjs"];

// The helpers `names` in one of the four forms.
export async function load(mode, names, options = {}) {
  if (mode === "sloppy") return loadInline(names, options);
  if (mode === "strict") return loadInline(names, { ...options, strict: true });
  return loadPackage(names, mode);
}

// Runs `fn(h, mode)` as one test per form.
export function eachMode(t, names, fn) {
  return Promise.all(
    modes.map((mode) => t.test(mode, async () => fn(await load(mode, names), mode)))
  );
}

// The error a call throws (or undefined).
export function thrown(fn) {
  try {
    fn();
  } catch (e) {
    return e;
  }
  return undefined;
}

export async function rejected(promise) {
  try {
    await promise;
  } catch (e) {
    return e;
  }
  return undefined;
}
