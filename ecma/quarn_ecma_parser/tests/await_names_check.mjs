// await as a name and as an operator, escaped words, and the names a static
// block or a static member may use, by cause, with Node.js as the oracle.
// Each input is parsed as a script, a module or a program (kind unknown) and
// printed readable and minified; Node.js must accept input and print in the
// kind the parse chose, both must log the same, and printing the print in that
// kind must give it back. Rejected inputs must fail in the parser and in Node.
// Usage: node --experimental-vm-modules await_names_check.mjs ROUNDTRIP
import { execFileSync } from "node:child_process";
import vm from "node:vm";

const [roundtrip] = process.argv.slice(2);

// as: how the parser is asked (script, module, program); kind: what a program
// must turn out to be (the same as `as` otherwise). run: log the same.
const groups = {
  "a name in scripts": [
    { as: "script", run: true, src: "var await = 3; log(await);" },
    { as: "script", run: true, src: "var await = 6; log(await / 2 / 3);" },
    { as: "script", run: true, src: "var await = 1, co = 8; log(await\n>>> co, await >>> 1);" },
    { as: "script", run: true, src: "var await = 1; await++; log(await);" },
    { as: "script", run: true, src: "var await = 1, e = 1; await\n++e; log(await, e);" },
    { as: "script", run: true, src: "var await = 2, tN = 1; log(+-+await\n+-tN);" },
    { as: "script", run: true, src: "function await(x) { return x + 1; } log(await\n(1), await(2));" },
    { as: "script", run: true, src: "var await = [5]; log(await[0], await\n[0]);" },
    { as: "script", run: true, src: "function f() { var await = 4; return await + 1; } log(f());" },
    { as: "script", run: true, src: "var f = await => await * 2; log(f(3));" },
    { as: "script", run: true, src: "for (await of [7]); log(await);" },
    { as: "script", run: true, src: "'use strict'; var await = 9; log(await);" },
    { as: "script", run: true, src: "await: for (;;) break await; log(1);" },
  ],
  "escaped await": [
    { as: "script", run: true, src: "var \\u0061wait = 1; log(\\u0061wait, aw\\u0061it, a\\u0077ait);" },
    { as: "program", kind: "script", run: true, src: "var \\u0061wait = 2; log(aw\\u0061it);" },
    { as: "script", run: true, src: "var await = 2; a\\u0077ait\n+1; log(await);" },
    { as: "script", run: true, src: "async function f() { return 1; } var await = f; await().then(log);" },
  ],
  // An escaped word is a name wherever a name may stand, and never a keyword.
  "escaped words": [
    { as: "script", run: true, src: "var o = { ext\\u0065nds: 1, \\u0069f: 2, n\\u0075ll: 3 }; log(o.ext\\u0065nds, o.i\\u0066, o.null);" },
    { as: "script", run: true, src: "class C { \\u0069f() { return 4; } static n\\u0065w() { return 5; } } log(new C().if(), C.new());" },
    { as: "module", run: true, src: "var o = { \\u0069mport: 6 }; export { o as d\\u0065fault }; log(o.import);" },
    { as: "script", run: true, src: "var let = 7; l\\u0065t\na; var a; log(let, a);" },
    { as: "script", run: true, src: "var let; l\\u0065t = 8; log(let);" },
    { as: "script", run: true, src: "var let = [9]; l\\u0065t\n[0]; l\\u0065t[0] = 10; log(let[0]);" },
    { as: "script", run: true, src: "var let = { x: 0 }; for (l\\u0065t.x of [11]); for (l\\u0065t[0];;) break; log(let.x);" },
    { as: "script", run: true, src: "var async; for (\\u0061sync of [12]); log(async);" },
    { as: "script", run: true, src: "var o = { g\\u0065t: 13, \\u0061sync() { return 14; } }; log(o.get, o.async());" },
    { as: "script", run: true, src: "class C { st\\u0061tic() { return 15; } } log(new C().static());" },
  ],
  "static members named constructor": [
    { as: "script", run: true, src: "class A { static constructor() { return 1; } } log(A.constructor());" },
    { as: "script", run: true, src: "class A { static async constructor() { return 2; } } A.constructor().then(log);" },
    { as: "script", run: true, src: "class A { static async *constructor() { yield 3; } } A.constructor().next().then((r) => log(r.value));" },
    { as: "script", run: true, src: "class A { static *constructor() { yield 4; } static get ['constructor']() {} } log(typeof A.constructor);" },
  ],
  "await in a static block": [
    { as: "script", run: true, src: "class C { static { (function await(await) { log(await); })(1); } }" },
    { as: "script", run: true, src: "class C { static { ({ m(await) { log(await); } }).m(2); } }" },
    { as: "script", run: true, src: "class C { static { new (class { constructor(await) { log(await); } })(3); } }" },
    { as: "script", run: true, src: "class C { static { (function () { var await = 4; log(await); })(); } }" },
  ],
  "what a program is": [
    { as: "program", kind: "script", run: true, src: "var await = 5; await;\nlog(await);" },
    { as: "program", kind: "script", run: true, src: "var await = 5, x = 1; log(await\n+x);" },
    { as: "program", kind: "script", run: true, src: "function f() { var await = 1; return await; } log(f());" },
    { as: "program", kind: "module", run: true, src: "log(await 1);" },
    { as: "program", kind: "module", run: true, src: "var x = 2; await (x); log(x);" },
    { as: "program", kind: "module", run: true, src: "var x = 3; await +x; log(x);" },
    { as: "program", kind: "module", run: true, src: "var y = 2; log(await [y][0]);" },
    { as: "program", kind: "module", run: true, src: "for await (const x of [1, 2]) log(x);" },
  ],
  "module code": [
    { as: "module", run: true, src: "log(await\n1);" },
    { as: "module", run: true, src: "async function f() { return await\n2; } f().then(log);" },
    // A statement that starts with await is a whole expression.
    { as: "module", run: true, src: "var x = 1, y = 2; await x, log(y);" },
    { as: "module", run: true, src: "var x = 0; await x ? log(1) : log(2);" },
    { as: "program", kind: "module", run: true, src: "var y = 3; await (y), log(y);" },
    { as: "module", run: true, src: "var using = 0; await using ? log(1) : log(2);" },
    { as: "module", run: true, src: "async function f(using) { await using, log(using); } f(4);" },
  ],
};

const rejected = [
  { as: "program", src: "a\\u0077ait x" },
  { as: "module", src: "a\\u0077ait x" },
  { as: "program", src: "a\\u0077ait{}" },
  { as: "program", src: "import x from 'y'; var \\u0061wait;" },
  { as: "program", src: "await 1; var await;" },
  { as: "module", src: "var await;" },
  { as: "module", src: "f(await);" },
  { as: "module", src: "await, 2;" },
  { as: "script", src: "x = await y;" },
  { as: "script", src: "function f() { await x; }" },
  { as: "script", src: "const x;" },
  { as: "program", src: "await 1; const x;" },
  { as: "script", src: "for await (x of y);" },
  { as: "program", src: "function f() { for await (x of y); }" },
  { as: "script", src: "({ \\u0069f });" },
  { as: "script", src: "({ \\u0069f = 1 } = {});" },
  { as: "script", src: "var { \\u0069f } = {};" },
  { as: "script", src: "({ if });" },
  { as: "script", src: "var x = \\u0069f;" },
  { as: "script", src: "l\\u0065t: 1; let l\\u0065t = 1;" },
  { as: "script", src: "\\u0061sync function f() {}" },
  { as: "script", src: "({ g\\u0065t x() {} });" },
  { as: "script", src: "class C { \\u0061sync m() {} }" },
  { as: "script", src: "'use strict'; var l\\u0065t;" },
  { as: "module", src: "var \\u0061wait;" },
  { as: "script", src: "class C { async constructor() {} }" },
  { as: "script", src: "class C { *constructor() {} }" },
  { as: "script", src: "class C { get constructor() {} }" },
  { as: "script", src: "class C { static constructor = 1; }" },
  { as: "script", src: "class C { static { function await() {} } }" },
  { as: "script", src: "class C { static { var await; } }" },
];

function print(as, src, minify) {
  const args = as === "program" ? [] : [`--${as}`];
  if (minify) args.push("--minify");
  args.push("-");
  return execFileSync(roundtrip, args, { input: src, encoding: "utf8", stdio: ["pipe", "pipe", "pipe"] });
}

// What the text logs run as a script or a module; throws when Node rejects it.
async function run(kind, src) {
  const lines = [];
  const context = vm.createContext({ log: (...a) => lines.push(a.map(String).join(" ")) });
  if (kind === "script") {
    new vm.Script(src).runInContext(context);
  } else {
    const m = new vm.SourceTextModule(src, { context });
    await m.link(() => {
      throw new Error("no imports here");
    });
    await m.evaluate();
  }
  await new Promise((r) => setTimeout(r, 0));
  return lines.join("\n");
}

function nodeAccepts(kind, src) {
  try {
    if (kind === "script") new vm.Script(src);
    else new vm.SourceTextModule(src);
    return true;
  } catch {
    return false;
  }
}

let failures = 0;
let checked = 0;
const fail = (group, c, what) => {
  ++failures;
  console.log(`FAIL [${group}] ${JSON.stringify(c.src)}: ${what}`);
};

for (const [group, cases] of Object.entries(groups)) {
  for (const c of cases) {
    ++checked;
    const kind = c.kind || c.as;
    if (!nodeAccepts(kind, c.src)) {
      fail(group, c, `Node.js rejects the input as a ${kind}`);
      continue;
    }
    for (const minify of [false, true]) {
      const style = minify ? "minified" : "readable";
      let out, again;
      try {
        out = print(c.as, c.src, minify);
      } catch (e) {
        fail(group, c, `${style} print failed: ${e.stderr || e.message}`);
        continue;
      }
      try {
        again = print(kind, out, minify);
      } catch (e) {
        fail(group, c, `${style} print ${JSON.stringify(out)} does not parse as a ${kind}: ${e.stderr || e.message}`);
        continue;
      }
      if (again !== out) fail(group, c, `${style} print is unstable as a ${kind}: ${JSON.stringify(out)} then ${JSON.stringify(again)}`);
      if (c.as === "program") {
        // The program's print is the print of the kind it chose.
        let asKind;
        try {
          asKind = print(kind, c.src, minify);
        } catch (e) {
          asKind = `an error: ${e.stderr || e.message}`;
        }
        if (asKind !== out) fail(group, c, `${style} print ${JSON.stringify(out)} is not its print as a ${kind}, ${JSON.stringify(asKind)}`);
      }
      if (!nodeAccepts(kind, out)) fail(group, c, `Node.js rejects the ${style} print ${JSON.stringify(out)} as a ${kind}`);
      if (c.run) {
        const want = await run(kind, c.src);
        let got;
        try {
          got = await run(kind, out);
        } catch (e) {
          got = `throws ${e}`;
        }
        if (got !== want) fail(group, c, `${style} print ${JSON.stringify(out)} logs ${JSON.stringify(got)}, the input ${JSON.stringify(want)}`);
      }
    }
  }
}
for (const c of rejected) {
  ++checked;
  const kinds = c.as === "program" ? ["script", "module"] : [c.as];
  if (kinds.some((k) => nodeAccepts(k, c.src))) fail("rejected", c, "Node.js accepts it");
  try {
    const out = print(c.as, c.src, false);
    fail("rejected", c, `accepted, printed ${JSON.stringify(out)}`);
  } catch {}
}
console.log(`checked ${checked} inputs, ${failures} failures`);
process.exit(failures ? 1 : 0);
