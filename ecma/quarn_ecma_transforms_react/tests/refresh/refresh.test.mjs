// Fast refresh against the React team's own implementation: the Babel plugin
// of the npm package react-refresh, run through @babel/core as an oracle.
// Both compile every file of components/; from each output we read, in source
// order, the names handed to $RefreshReg$ and the signature calls (key, force
// reset, custom hooks), with the key digested and as full text. They must
// agree, file by file, except where a difference is listed below with the
// reason.
//
// Then our output runs: each module is loaded in Node with stubs of
// $RefreshReg$ and $RefreshSig$ and its default export rendered with
// react-dom/server. The registrations must happen with the ids the plugin
// registers, each with a component (a function or a memo/forwardRef object),
// and every signature call at run time must carry a key of the file.
//
// Environment: QUARN_REACT_TOOL (the package's react_tool), QUARN_ROOT (the
// checkout, whose node_modules holds @babel/core, react-refresh and react).
import { execFileSync } from "node:child_process";
import { existsSync, mkdirSync, mkdtempSync, readdirSync, readFileSync, rmSync, symlinkSync,
         writeFileSync } from "node:fs";
import { createHash } from "node:crypto";
import { createRequire } from "node:module";
import { tmpdir } from "node:os";
import { dirname, join } from "node:path";
import { after, describe, test } from "node:test";
import assert from "node:assert/strict";
import { fileURLToPath, pathToFileURL } from "node:url";
import { skipWithoutInput } from "../../../../tools/missing_input.mjs";

const here = dirname(fileURLToPath(import.meta.url));
const tool = process.env.QUARN_REACT_TOOL;
const root = process.env.QUARN_ROOT ?? join(here, "../../../..");
const modules = join(root, "node_modules");
const missing = ["@babel/core", "react-refresh", "react", "react-dom"].filter((p) => !existsSync(join(modules, p)));
const skip = skipWithoutInput(!tool ? "QUARN_REACT_TOOL is not set"
  : missing.length ? `${missing.join(", ")} not installed (run npm ci at the repository root)` : false);
const require = createRequire(join(modules, "x.js"));
const babel = skip ? null : require("@babel/core");

// Where our refresh rules deliberately differ from the plugin, by file: each turns the plugin's
// result (full signature texts) into ours, and its reason names the rule.
const insertAfter = (list, after, value) => list.splice(list.indexOf(after) + 1, 0, value);
const dropSignatures = (r, target) => { r.signatures = r.signatures.filter((s) => s.target !== target); };
const expectedDifferences = {
  "declarations.jsx": {
    reason: "an arrow function whose body is a parenthesised arrow function is a component",
    patch: (r) => insertAfter(r.registrations, "Exported", "Parenthesised"),
  },
  "default_anonymous.jsx": {
    reason: "a hook called on a member chain (lib.hooks.useThing) is no custom hook and forces no reset",
    patch: (r) => { r.signatures.find((s) => s.target === "MemberChain").forceReset = false; },
  },
  "hooks.jsx": {
    reason: "hooks in nested blocks are not part of a signature; a parenthesised arrow " +
      "initialiser and an argument function are signed in place, the call around them is not; " +
      "useÉtat is a hook name (any upper-case letter after use)",
    patch: (r) => {
      const app = r.signatures.find((s) => s.target === "App");
      app.key = app.key.replace('\nuseState{("in a block")}', "");
      r.signatures.find((s) => s.target === "inline").target = "function";
      dropSignatures(r, "call(call(function))");
      r.signatures.splice(r.signatures.findIndex((s) => s.target === "useÉtat"), 0,
                          { target: "Unicode", key: "useÉtat{[é]}", forceReset: false, customHooks: ["useÉtat"] });
    },
  },
  "jsx_usage.jsx": {
    reason: "every plain identifier used as a JSX element name counts as used in JSX, lower-case ones too",
    patch: (r) => {
      r.registrations.unshift("lowercaseComponent");
      insertAfter(r.registrations, "Box", "usedCall");
    },
  },
  "used_in_jsx.jsx": {
    reason: "a component used in JSX in its own module is registered under its own name only, " +
      "its inner function still signed",
    patch: (r) => {
      r.registrations = r.registrations.filter((n) => !n.includes("$"));
      dropSignatures(r, "call(call(function))");
    },
  },
};

const digestOf = (text) => createHash("sha1").update(text, "utf8").digest("base64");

function compileWithPlugin(file, emitFullSignatures) {
  return babel.transformSync(readFileSync(file, "utf8"), {
    filename: file, babelrc: false, configFile: false, parserOpts: { plugins: ["jsx"] },
    plugins: [[require.resolve("react-refresh/babel"), { skipEnvCheck: true, emitFullSignatures }]],
  }).code;
}

function compileWithQuarn(file, react) {
  return execFileSync(tool, [JSON.stringify(react), file], { encoding: "utf8" });
}

// Registrations and signature calls of an output, in source order.
function refreshCalls(code) {
  const ast = babel.parseSync(code, { babelrc: false, configFile: false, sourceType: "module",
                                      parserOpts: { plugins: ["jsx"] } });
  const handles = new Set();
  const nodes = [];
  (function walk(node) {
    if (Array.isArray(node)) return node.forEach(walk);
    if (!node || typeof node.type !== "string") return;
    nodes.push(node);
    for (const [k, v] of Object.entries(node))
      if (k !== "loc" && k !== "start" && k !== "end" && v && typeof v === "object") walk(v);
  })(ast.program);
  for (const n of nodes)
    if (n.type === "VariableDeclarator" && n.init?.type === "CallExpression" &&
        n.init.callee.type === "Identifier" && n.init.callee.name === "$RefreshSig$")
      handles.add(n.id.name);
  const registrations = [], signatures = [];
  const describeHook = (e) => e.type === "Identifier" ? e.name
    : e.type === "MemberExpression" ? `${describeHook(e.object)}.${e.property.name}` : e.type;
  const describeTarget = (e) => e.type === "Identifier" ? e.name
    : e.type === "AssignmentExpression" ? describeTarget(e.right)
    : e.type === "CallExpression" ? `call(${describeTarget(e.arguments[0] ?? e)})` : "function";
  for (const n of nodes) {
    if (n.type !== "CallExpression" || n.callee.type !== "Identifier") continue;
    if (n.callee.name === "$RefreshReg$") registrations.push(n.arguments[1].value);
    if (handles.has(n.callee.name) && n.arguments.length >= 2) {
      const [target, key, reset, hooks] = n.arguments;
      const sig = { target: describeTarget(target), key: key.value };
      if (reset) sig.forceReset = reset.value;
      if (hooks) sig.customHooks = hooks.body.body[0].argument.elements.map(describeHook);
      signatures.push(sig);
    }
  }
  return { registrations, signatures };
}

const components = readdirSync(join(here, "components")).filter((f) => f.endsWith(".jsx")).sort();
const dir = mkdtempSync(join(tmpdir(), "quarn-react-refresh-"));
after(() => rmSync(dir, { recursive: true, force: true }));
if (!skip) {
  mkdirSync(join(dir, "node_modules"));
  for (const name of readdirSync(modules))
    if (name !== ".bin") symlinkSync(join(modules, name), join(dir, "node_modules", name));
  // What the components import besides React.
  writeFileSync(join(dir, "shared.js"), 'export const useShared = () => "shared";\n');
  writeFileSync(join(dir, "store.js"), 'export const useStore = () => "store";\n');
  writeFileSync(join(dir, "loaded.js"), "export {};\n");
  writeFileSync(join(dir, "not-loaded.js"), "export {};\n");
  writeFileSync(join(dir, "lazy.js"), "export {};\n");
}

// What ours must be: the plugin's result with the listed differences.
function expectedCalls(file) {
  const theirs = refreshCalls(compileWithPlugin(file, true));
  expectedDifferences[file.split("/").pop()]?.patch(theirs);
  return theirs;
}

describe("fast refresh against the react-refresh Babel plugin", { skip }, () => {
  for (const name of components) {
    test(name, () => {
      const file = join(here, "components", name);
      const full = refreshCalls(compileWithQuarn(file, { development: true, refresh: { emitFullSignatures: true } }));
      const digest = refreshCalls(compileWithQuarn(file, { development: true, refresh: true }));
      assert.deepEqual(full, expectedCalls(file));
      // The digested keys are the SHA-1 of the full texts, in Base64.
      for (const s of full.signatures) s.key = digestOf(s.key);
      assert.deepEqual(digest, full);
      const theirs = refreshCalls(compileWithPlugin(file, false));
      if (expectedDifferences[name]) assert.notDeepEqual(digest, theirs, "listed as different but the same");
      else assert.deepEqual(digest, theirs);
    });
  }
});

describe("compiled modules run with stubs of the refresh runtime", { skip }, () => {
  for (const name of components) {
    test(name, async () => {
      const file = join(here, "components", name);
      const expected = expectedCalls(file);
      const keys = new Set(expected.signatures.map((s) => digestOf(s.key)));
      const code = compileWithQuarn(file, { development: true, refresh: true, runtime: "automatic" });
      const out = join(dir, name.replace(/\.jsx$/, ".mjs"));
      writeFileSync(out, code);
      const registered = [], signed = [];
      globalThis.require = createRequire(join(dir, "x.js"));
      globalThis.$RefreshReg$ = (type, id) => registered.push({ type, id });
      globalThis.$RefreshSig$ = () => function (type, key) {
        if (typeof key === "string") signed.push(key);
        return type;
      };
      const { default: App } = await import(pathToFileURL(out));
      assert.deepEqual(registered.map((r) => r.id), expected.registrations);
      for (const { type, id } of registered)
        assert.ok(typeof type === "function" || (type && typeof type === "object" && type.$$typeof), id);
      const React = require("react");
      const { renderToStaticMarkup } = require("react-dom/server");
      if (typeof App === "function" || App?.$$typeof) renderToStaticMarkup(React.createElement(App, { flag: true }));
      assert.ok(signed.length > 0 || keys.size === 0);
      for (const key of signed) assert.ok(keys.has(key), key);
    });
  }
});
