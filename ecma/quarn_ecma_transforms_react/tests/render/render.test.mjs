// The React components in components/ compiled by quarn (through the add-on's
// transformSync, or the driver's command-line road where no add-on is given)
// and by esbuild, in the classic runtime, the automatic
// runtime and the automatic development runtime, then rendered with
// react-dom/server. Both must give the same HTML. In the automatic runtimes
// the import source is a probe package that records every runtime call before
// handing it to React: the calls (type, props, key, static children) must
// agree too, and every development `__source` must point at the "<" of its
// element in the file and agree with esbuild's.
//
// Environment: QUARN_ADDON (the add-on) or QUARN_COMPILE (the quarn_compile
// tool), QUARN_ROOT (the checkout, whose node_modules holds react, react-dom
// and esbuild).
import { execFileSync } from "node:child_process";
import { existsSync, mkdirSync, mkdtempSync, readdirSync, readFileSync, rmSync, symlinkSync,
         writeFileSync } from "node:fs";
import { createRequire } from "node:module";
import { tmpdir } from "node:os";
import { dirname, join, resolve } from "node:path";
import { after, describe, test } from "node:test";
import assert from "node:assert/strict";
import { fileURLToPath, pathToFileURL } from "node:url";
import { skipWithoutInput } from "../../../../tools/missing_input.mjs";

const here = dirname(fileURLToPath(import.meta.url));
const addon = process.env.QUARN_ADDON && resolve(process.env.QUARN_ADDON);
const compiler = process.env.QUARN_COMPILE;
const root = process.env.QUARN_ROOT ?? join(here, "../../../..");
const modules = join(root, "node_modules");
const missing = ["react", "react-dom", "esbuild"].filter((p) => !existsSync(join(modules, p)));
const skip = skipWithoutInput(!addon && !compiler ? "neither QUARN_ADDON nor QUARN_COMPILE is set"
  : missing.length ? `${missing.join(", ")} not installed (run npm ci at the repository root)` : false);

const require = createRequire(join(modules, "x.js"));
const esbuild = skip ? null : require("esbuild");

// A directory of its own whose node_modules holds the checkout's packages and
// the probe, so that the compiled modules resolve react and the probe.
const dir = mkdtempSync(join(tmpdir(), "quarn-react-render-"));
after(() => rmSync(dir, { recursive: true, force: true }));
if (!skip) {
  mkdirSync(join(dir, "node_modules/probe-react"), { recursive: true });
  mkdirSync(join(dir, "src"));
  for (const name of readdirSync(modules))
    if (name !== ".bin" && name !== "probe-react") symlinkSync(join(modules, name), join(dir, "node_modules", name));
  const probe = join(dir, "node_modules/probe-react");
  writeFileSync(join(probe, "package.json"), JSON.stringify({
    name: "probe-react", type: "module",
    exports: { ".": "./index.js", "./jsx-runtime": "./jsx-runtime.js", "./jsx-dev-runtime": "./jsx-dev-runtime.js" },
  }));
  writeFileSync(join(probe, "record.js"), `
    const nameOf = (t) => typeof t === "string" ? t : typeof t === "symbol" ? String(t) : "fn:" + (t.name || "?");
    function describe(v) {
      if (v === undefined) return "undefined";
      if (v === null || typeof v !== "object" && typeof v !== "function") return v;
      if (typeof v === "function") return "fn:" + (v.name || "?");
      if (Array.isArray(v)) return v.map(describe);
      if (v.$$typeof) return { element: nameOf(v.type), key: v.key };
      const out = {};
      for (const k of Object.keys(v)) if (k !== "__source" && k !== "__self") out[k] = describe(v[k]);
      return out;
    }
    export function record(fn, type, props, key, isStatic, source) {
      const call = { fn, type: nameOf(type), props: describe(props), key };
      if (isStatic !== undefined) call.isStatic = isStatic;
      if (source !== undefined) call.source = source;
      globalThis.__probeCalls.push(call);
    }`);
  writeFileSync(join(probe, "index.js"), `
    import React from "react";
    import { record } from "./record.js";
    export function createElement(type, props, ...children) {
      // Children given as arguments replace props.children, as React does.
      const all = children.length === 0 ? props
        : { ...props, children: children.length === 1 ? children[0] : children };
      record("createElement", type, all, props?.key);
      return React.createElement(type, props, ...children);
    }`);
  writeFileSync(join(probe, "jsx-runtime.js"), `
    import rt from "react/jsx-runtime";
    import { record } from "./record.js";
    export const Fragment = rt.Fragment;
    export function jsx(type, props, key) { record("jsx", type, props, key); return rt.jsx(type, props, key); }
    export function jsxs(type, props, key) { record("jsxs", type, props, key); return rt.jsxs(type, props, key); }`);
  writeFileSync(join(probe, "jsx-dev-runtime.js"), `
    import rt from "react/jsx-dev-runtime";
    import { record } from "./record.js";
    export const Fragment = rt.Fragment;
    export function jsxDEV(type, props, key, isStatic, source, self) {
      record("jsxDEV", type, props, key, isStatic, type === Fragment ? undefined : source);
      return rt.jsxDEV(type, props, key, isStatic, source, self);
    }`);
}

const modes = {
  classic: { quarn: {}, esbuild: { jsx: "transform" } },
  automatic: {
    quarn: { runtime: "automatic", importSource: "probe-react" },
    esbuild: { jsx: "automatic", jsxImportSource: "probe-react" },
  },
  development: {
    quarn: { runtime: "automatic", importSource: "probe-react", development: true },
    esbuild: { jsx: "automatic", jsxImportSource: "probe-react", jsxDev: true },
  },
};

function compileWithQuarn(file, react) {
  const options = { jsc: { parser: { syntax: "ecmascript", jsx: true }, target: "esnext", transform: { react } } };
  if (!addon) return execFileSync(compiler, ["--options", JSON.stringify(options), file], { encoding: "utf8" });
  const { Compiler } = require(addon);
  const c = new Compiler({ quarn: JSON.stringify(options), extensions: {} });
  try {
    return c.transformSync(file, readFileSync(file, "utf8")).code;
  } finally {
    c.release();
  }
}

function compileWithEsbuild(file, options) {
  return esbuild.transformSync(readFileSync(file, "utf8"), { loader: "jsx", format: "esm", sourcefile: file, ...options }).code;
}

let serial = 0;
async function render(code) {
  const file = join(dir, `out-${serial++}.mjs`);
  writeFileSync(file, code);
  globalThis.__probeCalls = [];
  const React = require("react");
  const { renderToStaticMarkup } = require("react-dom/server");
  const { default: App } = await import(pathToFileURL(file));
  const html = renderToStaticMarkup(React.createElement(App));
  return { html, calls: globalThis.__probeCalls };
}

// The text from a 1-based line and a 1-based UTF-16 column on.
function textAt(source, line, column) {
  return source.split("\n")[line - 1].slice(column - 1);
}

const components = readdirSync(join(here, "components")).filter((f) => f.endsWith(".jsx")).sort();

describe("rendered components", { skip }, () => {
  for (const name of components) {
    for (const [mode, options] of Object.entries(modes)) {
      test(`${name}, ${mode}`, async () => {
        const source = readFileSync(join(here, "components", name), "utf8");
        const file = join(dir, "src", name);
        writeFileSync(file, source);
        const ours = await render(compileWithQuarn(file, options.quarn));
        const theirs = await render(compileWithEsbuild(file, options.esbuild));
        assert.ok(ours.html.length > 50, ours.html);
        assert.equal(ours.html, theirs.html);
        assert.deepEqual(ours.calls.map(({ source, ...c }) => c), theirs.calls.map(({ source, ...c }) => c));
        if (mode === "automatic") assert.ok(ours.calls.length > 3);
        if (mode !== "development") return;
        const sources = ours.calls.filter((c) => c.source);
        assert.ok(sources.length > 3);
        for (const c of sources) {
          assert.equal(c.source.fileName, file);
          assert.ok(textAt(source, c.source.lineNumber, c.source.columnNumber).startsWith("<"),
                    `${c.type} at ${c.source.lineNumber}:${c.source.columnNumber}`);
        }
        assert.deepEqual(ours.calls.map((c) => c.source), theirs.calls.map((c) => c.source));
      });
    }
  }
});
