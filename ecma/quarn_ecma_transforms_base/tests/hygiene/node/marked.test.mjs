// Programs in which `name$$N` stands for a name a pass inserted with a fresh
// mark. Run as they are, `a$$1` is simply another variable; after hygiene
// (which prints it as `a` or `a` with a number) the program must print the same.
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import fs from "node:fs";
import os from "node:os";
import path from "node:path";
import test from "node:test";

const tool = process.env.QUARN_HYGIENE_TOOL;

function run(file) {
  return execFileSync(process.execPath, [file], { encoding: "utf8" });
}

function check(source, { module = false, flags = [] } = {}) {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), "quarn-marked-"));
  try {
    const ext = module ? ".mjs" : ".cjs";
    const input = path.join(dir, "input" + ext);
    const output = path.join(dir, "output" + ext);
    fs.writeFileSync(input, source);
    execFileSync(tool, ["--marked", module ? "--module" : "--program", ...flags, input, output]);
    const printed = fs.readFileSync(output, "utf8");
    assert.doesNotMatch(printed, /\$\$/);
    assert.equal(run(output), run(input), printed);
  } finally {
    fs.rmSync(dir, { recursive: true, force: true });
  }
}

const skip = tool ? false : "QUARN_HYGIENE_TOOL is not set";

test("eval: names kept for eval count as taken", { skip }, () => {
  check(`function f() { var a = 1; var a$$1 = 2; eval(""); return a + a$$1; }
         console.log(f());`);
  check(`function f() { var a$$1 = 1; return () => { var a = 10; eval(""); return a$$1 + a; }; }
         console.log(f()());`);
});

test("eval: code that eval runs sees the names around the call", { skip }, () => {
  check(`function outer() { var a = 1; function g() { var a$$1 = 2; return eval("a") * 10 + a$$1; } return g(); }
         console.log(outer());`);
  check(`var k = "top"; function f() { var k$$1 = "made"; return [eval("k"), k$$1]; }
         console.log(f());`);
});

test("eval: a unit sees enclosing names as the top-level map prints them", { skip }, () => {
  check(`var b = 1; var b$$1 = 2; eval("");
         function f() { var b = 3; return b$$1 * 10 + b; }
         console.log(f(), b, b$$1);`);
});

test("eval: a unit's names are not renamed again by the top-level map", { skip }, () => {
  check(`function f() { return eval("1 + 1"); }
         function g() { var a$$1 = 1, a = 2; return [a$$1, a, f()]; }
         console.log(g());`);
  check(`eval("");
         const o = { m() { let x$$1 = "m1", x = "m2"; return x$$1 + x; }, get p() { let y$$1 = 1, y = 2; return y$$1 - y; } };
         console.log(o.m(), o.p);`);
});

test("a setter's parameter is a binding of the setter", { skip }, () => {
  check(`var v = 1;
         var o = { set p(v$$1) { this.q = v + v$$1; } };
         o.p = 10; console.log(o.q);`);
  check(`var value = 5; var o = { set x(value) { this._x = value * 2; }, get x() { return this._x + value; } };
         o.x = 1; console.log(o.x);`);
});

test("keep_class_names: a class keeps its name where that is safe", { skip }, () => {
  const flags = ["--keep-class-names"];
  check(`var C$$1 = 1; class C { static who() { return C.name; } } console.log(C$$1, C.who());`, { flags });
  // Where the name is taken inside, the class is renamed (the original's name has the $$).
  check(`var C = 1; var K = class C$$1 { static m() { return [C, typeof C$$1, C$$1 === K]; } }; console.log(K.m());`, { flags });
  check(`var C = 1; class C$$1 { static m() { return C + C$$1.k; } } C$$1.k = 2; console.log(C$$1.m());`, { flags });
});

// Bindings the resolver must get right, or renaming changes what the program
// does: an outer binding and the one a name really reaches print differently.
test("resolver: a block function reaches its function past lets outside it", { skip }, () => {
  check(`let g$$1 = 0; let g = "outer";
         function h() { { function g() { return "inner"; } } return typeof g === "function" ? g() : g; }
         console.log(h(), g, g$$1);`);
});

test("resolver: a let in a block between stops a block function", { skip }, () => {
  check(`var g$$1 = 0; var g = "outer";
         function h() { { let g = "block"; { function g() {} } } return g; }
         function k() { { { function g() {} } let g = "block"; } return g; }
         console.log(h(), k(), g$$1);`);
});

test("resolver: the cases of a switch share one scope", { skip }, () => {
  check(`let a$$1 = 0; var a = "outer";
         function t(x) { let f; switch (x) { case 0: f = () => a; case 1: let a = "inner"; } return f(); }
         console.log(t(0), a$$1);`);
});

// The resolver makes a catch parameter and a `var` of its name one binding
// when nothing declared the name before; renamed alike, they keep their
// meaning (the `var` hoists, the parameter shadows it inside the clause).
test("resolver: a var named like its catch parameter", { skip }, () => {
  const source = `function f() { var r = []; try { throw 1; } catch (e) { var e = 2; r.push(e); } r.push(e); return r; }
    function g(x) { var out = []; try { throw x; } catch (e) { var e = e + 1; var k = () => e; out.push(e, k()); } out.push(typeof e, e); e = 9; out.push(e); return out; }
    function h() { try { throw "t"; } catch (e) { var e; var q = e; } return [q, e]; }
    function m() { var res = []; for (var i = 0; i < 2; i++) { try { throw i; } catch (e) { var e = e * 10; res.push(e); } res.push(e); } return res; }
    var e$$1 = "marked";
    function n() { try { throw 3; } catch (e) { var e = 4; var z = e$$1; } return [e, z, e$$1]; }
    console.log(f(), g(5), h(), m(), n());`;
  check(source);
  check(source, { flags: ["--shared"] });
  check(source, { flags: ["--mangle"] });
});
