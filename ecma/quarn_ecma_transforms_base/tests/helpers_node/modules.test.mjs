// Module interop helpers against what Node itself gives an ES module that
// imports a CommonJS module.
import assert from "node:assert/strict";
import fs from "node:fs";
import os from "node:os";
import path from "node:path";
import test from "node:test";
import { pathToFileURL } from "node:url";

import { eachMode, load } from "./helpers.mjs";

test("default and namespace interop", (t) =>
  eachMode(t, ["interop_require_default", "interop_require_wildcard"], async (h) => {
    const esModule = { __esModule: true, default: "d", named: 1 };
    assert.equal(h.interop_require_default(esModule), esModule);
    assert.deepEqual(h.interop_require_default(5), { default: 5 });
    const fn = function () {};
    assert.equal(h.interop_require_default(fn).default, fn);
    assert.equal(h.interop_require_wildcard(esModule), esModule);
    for (const v of [null, undefined, 1, "s", true]) assert.deepEqual(h.interop_require_wildcard(v), { default: v });

    let count = 0;
    const cjs = {
      a: 1,
      default: "ignored",
      get live() {
        return ++count;
      },
    };
    Object.defineProperty(cjs, "hidden", { value: 1, enumerable: false });
    const ns = h.interop_require_wildcard(cjs);
    assert.equal(Object.getPrototypeOf(ns), null);
    assert.deepEqual(Object.keys(ns).sort(), ["a", "default", "live"]);
    assert.equal(ns.default, cjs);
    // Accessors stay accessors, so live values stay live.
    assert.equal(ns.live, 1);
    assert.equal(ns.live, 2);
    // One namespace per module and interop kind.
    assert.equal(h.interop_require_wildcard(cjs), ns);
    const nodeNs = h.interop_require_wildcard(esModule, true);
    assert.notEqual(nodeNs, esModule);
    assert.equal(nodeNs.default, esModule);
    assert.equal(nodeNs.named, 1);
    assert.equal(h.interop_require_wildcard(esModule, true), nodeNs);
    assert.notEqual(h.interop_require_wildcard(cjs, true), ns);

    // What Node makes of the same CommonJS module for `import * as ns`.
    const dir = fs.mkdtempSync(path.join(os.tmpdir(), "quarn-interop-"));
    try {
      const file = path.join(dir, "m.cjs");
      fs.writeFileSync(file, "exports.a = 1; exports.b = function () { return 2; };");
      const native = await import(pathToFileURL(file).href);
      const ours = h.interop_require_wildcard(await import(pathToFileURL(file).href).then((m) => m.default));
      assert.deepEqual(Object.keys(ours).sort(), Object.keys(native).sort());
      assert.equal(ours.default, native.default);
      assert.equal(ours.b(), native.b());
    } finally {
      fs.rmSync(dir, { recursive: true, force: true });
    }
  }));

test("namespaces without WeakMap", async () => {
  const h = await load("sloppy", ["interop_require_wildcard"], { prelude: "var WeakMap = void 0;" });
  const m = { x: 1 };
  const a = h.interop_require_wildcard(m);
  const b = h.interop_require_wildcard(m);
  assert.deepEqual({ ...a }, { x: 1, default: m });
  assert.notEqual(a, b);
});

test("re-exporting every key", (t) =>
  eachMode(t, ["export_star"], (h) => {
    const from = { a: 1, b: 2, default: "d" };
    const to = { b: "own" };
    assert.equal(h.export_star(from, to), from);
    assert.deepEqual(Object.keys(to).sort(), ["a", "b"]);
    assert.equal(to.b, "own");
    assert.equal(to.a, 1);
    from.a = 5;
    assert.equal(to.a, 5);
    const desc = Object.getOwnPropertyDescriptor(to, "a");
    assert.equal(desc.enumerable, true);
    assert.equal(typeof desc.get, "function");
  }));
