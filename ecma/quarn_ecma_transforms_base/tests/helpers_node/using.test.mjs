// Resource-disposal helpers. Node has Symbol.dispose but no `using`, so the
// expected behaviour is that of explicit resource management, written out.
// The lowered blocks have the shape of the resource-management lowering:
//   try { var _usingCtx = _using_ctx(); const r = _usingCtx.u(x); ... }
//   catch (_) { _usingCtx.e = _; } finally { _usingCtx.d(); }
import assert from "node:assert/strict";
import test from "node:test";

import { eachMode, rejected, thrown } from "./helpers.mjs";

function resource(log, name, { fail = false, async = false } = {}) {
  const r = { name };
  const dispose = () => {
    log.push("dispose " + name);
    if (fail) throw new Error("dispose " + name);
  };
  if (async) {
    r[Symbol.asyncDispose] = async () => {
      await null;
      dispose();
    };
  } else {
    r[Symbol.dispose] = dispose;
  }
  return r;
}

test("disposal in reverse order, with errors suppressed", (t) =>
  eachMode(t, ["using_ctx"], (h) => {
    const log = [];
    function block(failBody) {
      try {
        var _usingCtx = h.using_ctx();
        const a = _usingCtx.u(resource(log, "a", { fail: true }));
        const n = _usingCtx.u(null);
        const b = _usingCtx.u(resource(log, "b", { fail: true }));
        log.push("body " + a.name + b.name + n);
        if (failBody) throw new Error("body");
        return "value";
      } catch (_) {
        _usingCtx.e = _;
      } finally {
        _usingCtx.d();
      }
    }
    const e = thrown(() => block(true));
    assert.deepEqual(log, ["body abnull", "dispose b", "dispose a"]);
    // SuppressedError(error, suppressed): the newest error holds the older one.
    assert.equal(e.name, "SuppressedError");
    assert.equal(e.error.message, "dispose a");
    assert.equal(e.suppressed.name, "SuppressedError");
    assert.equal(e.suppressed.error.message, "dispose b");
    assert.equal(e.suppressed.suppressed.message, "body");
    assert.ok(e instanceof Error);
    // Without a body error the disposal error alone, or nothing at all.
    const clean = [];
    try {
      var _usingCtx = h.using_ctx();
      _usingCtx.u(resource(clean, "x"));
      _usingCtx.u(undefined);
    } catch (_) {
      _usingCtx.e = _;
    } finally {
      _usingCtx.d();
    }
    assert.deepEqual(clean, ["dispose x"]);
    const ctx = h.using_ctx();
    ctx.u(resource([], "only", { fail: true }));
    assert.equal(thrown(() => ctx.d()).message, "dispose only");
    // An error thrown as undefined still counts as an error.
    const u = h.using_ctx();
    u.e = undefined;
    let threw = false;
    try {
      u.d();
    } catch (err) {
      threw = err === undefined;
    }
    assert.ok(threw);
  }));

test("await using", (t) =>
  eachMode(t, ["using_ctx"], async (h) => {
    const log = [];
    async function block() {
      try {
        var _usingCtx = h.using_ctx();
        const a = _usingCtx.a(resource(log, "async a", { async: true }));
        const b = _usingCtx.u(resource(log, "sync b"));
        const c = _usingCtx.a(resource(log, "sync c"));
        _usingCtx.a(null);
        log.push("body");
        return [a.name, b.name, c.name];
      } catch (_) {
        _usingCtx.e = _;
      } finally {
        await _usingCtx.d();
      }
    }
    assert.deepEqual(await block(), ["async a", "sync b", "sync c"]);
    assert.deepEqual(log, ["body", "dispose sync c", "dispose sync b", "dispose async a"]);
    const failing = h.using_ctx();
    failing.a(resource([], "r", { async: true, fail: true }));
    const e = await rejected(failing.d());
    assert.equal(e.message, "dispose r");
  }));

test("what may be used", (t) =>
  eachMode(t, ["using_ctx", "using", "dispose"], (h) => {
    const ctx = h.using_ctx();
    for (const v of [1, "s", true]) {
      const e = thrown(() => ctx.u(v));
      assert.ok(e instanceof TypeError);
      assert.equal(e.message, "using declarations can only be used with objects, functions, null, or undefined.");
    }
    const e = thrown(() => ctx.u({}));
    assert.ok(e instanceof TypeError);
    assert.equal(e.message, "Property [Symbol.dispose] is not a function.");
    assert.equal(thrown(() => h.using([], 1)).message, "using declarations can only be used with objects, functions, null, or undefined.");
    assert.equal(thrown(() => h.using([], {})).message, "Property [Symbol.dispose] is not a function.");
    const fn = Object.assign(() => {}, { [Symbol.dispose]() {} });
    assert.equal(ctx.u(fn), fn);
  }));

test("a disposal stack", (t) =>
  eachMode(t, ["using", "dispose"], async (h) => {
    const log = [];
    const stack = [];
    h.using(stack, resource(log, "a", { fail: true }));
    h.using(stack, null);
    h.using(stack, resource(log, "b", { fail: true }));
    const e = thrown(() => h.dispose(stack, new Error("body"), true));
    assert.deepEqual(log, ["dispose b", "dispose a"]);
    assert.equal(e.error.message, "dispose a");
    assert.equal(e.suppressed.error.message, "dispose b");
    assert.equal(e.suppressed.suppressed.message, "body");
    assert.ok(e instanceof Error);
    // The suppressed-error type is made once and reused.
    const again = [];
    h.using(again, resource([], "c", { fail: true }));
    h.using(again, resource([], "d", { fail: true }));
    const e2 = thrown(() => h.dispose(again, void 0, false));
    assert.equal(e2.constructor, e.constructor);
    assert.equal(e2.error.message, "dispose c");
    assert.equal(e2.suppressed.message, "dispose d");
    const asyncStack = [];
    const alog = [];
    h.using(asyncStack, resource(alog, "x"), false);
    h.using(asyncStack, resource(alog, "y", { async: true }), true);
    await h.dispose(asyncStack, void 0, false);
    assert.deepEqual(alog, ["dispose y", "dispose x"]);
    assert.equal(h.dispose([], void 0, false), undefined);
  }));
