// A pass that requests class_call_check, through the whole road: in a module
// and in a script, with the helper inline and external (jsc.externalHelpers).
// Each output has the helper in the form it should and runs in Node.js: the
// external forms against the helper package laid out as "@quarn/helpers".
import { execFileSync } from "node:child_process";
import { mkdtempSync, rmSync, symlinkSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { after, test } from "node:test";
import assert from "node:assert/strict";
import { helperPackage } from "../../../../ecma/quarn_ecma_transforms_base/tests/helpers_node/helpers.mjs";

const tool = process.env.QUARN_HELPER_PASS_TOOL;
const dir = mkdtempSync(join(tmpdir(), "quarn-helpers-road-"));
after(() => rmSync(dir, { recursive: true, force: true }));

const program = `"use strict";
function Point(x) { classCallCheck(this, Point); this.x = x; }
let threw = null;
try { Point(1); } catch (e) { threw = e instanceof TypeError ? e.message : String(e); }
console.log(JSON.stringify([new Point(2).x, threw]));
`;

function compile(options) {
  const file = join(dir, "input.js");
  writeFileSync(file, program);
  return execFileSync(tool, [JSON.stringify({ quarnrc: false, ...options }), file], { encoding: "utf8" });
}

const cases = [
  // [name, options, form of the helper in the output, file extension]
  ["module, inline", { isModule: true }, /^function _class_call_check\(instance, Constructor\)/m, ".mjs"],
  ["script, inline", { isModule: false }, /^function _class_call_check\(instance, Constructor\)/m, ".cjs"],
  ["module, external", { isModule: true, jsc: { externalHelpers: true } },
   /^import \{ _ as _class_call_check \} from "@quarn\/helpers\/_\/_class_call_check";$/m, ".mjs"],
  ["script, external", { isModule: false, jsc: { externalHelpers: true } },
   /^var _class_call_check = require\("@quarn\/helpers\/_\/_class_call_check"\);$/m, ".cjs"],
];

test("a requested helper reaches the output and runs", { skip: !tool && "QUARN_HELPER_PASS_TOOL is not set" }, () => {
  const root = helperPackage();
  symlinkSync(join(root, "node_modules"), join(dir, "node_modules"));
  for (const [name, options, form, ext] of cases) {
    const code = compile(options);
    assert.match(code, form, name);
    assert.doesNotMatch(code, /classCallCheck/, name);
    // The directive stays first, the helper goes after it.
    assert.match(code, /^"use strict";\n/, name);
    const file = join(dir, name.replace(/\W+/g, "_") + ext);
    writeFileSync(file, code);
    const out = execFileSync(process.execPath, [file], { encoding: "utf8" });
    assert.deepEqual(JSON.parse(out), [2, "Cannot call a class as a function"], name);
  }
});

test("no request, no helper", { skip: !tool && "QUARN_HELPER_PASS_TOOL is not set" }, () => {
  const file = join(dir, "plain.js");
  writeFileSync(file, "let a = 1;\n");
  for (const externalHelpers of [false, true]) {
    const code = execFileSync(tool, [JSON.stringify({ quarnrc: false, jsc: { externalHelpers } }), file], { encoding: "utf8" });
    assert.equal(code, "var a = 1;\n");
  }
});
