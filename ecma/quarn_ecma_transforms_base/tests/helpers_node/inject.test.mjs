// Programs that call helpers the way the passes write them, run through the
// injection pass (programs/*.lowered.*) and printed: with inline copies and
// with imports or requires of the local helper package, each must print what
// its native counterpart (programs/*.native.*) prints.
//
// There is no hygiene yet, so the programs avoid names that the helpers
// declare themselves.
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import fs from "node:fs";
import path from "node:path";
import test from "node:test";
import { fileURLToPath } from "node:url";

import { byName, helperPackage } from "./helpers.mjs";
import { skipWithoutInput } from "../../../../tools/missing_input.mjs";

const here = path.dirname(fileURLToPath(import.meta.url));
const tool = process.env.QUARN_HELPERS_INJECT_TOOL;

function node(file) {
  return execFileSync(process.execPath, [file], { encoding: "utf8" });
}

const programs = [
  { name: "script", kind: "--script", lowered: "script.lowered.js", native: "script.native.js", ext: ".cjs" },
  { name: "module", kind: "--module", lowered: "module.lowered.mjs", native: "module.native.mjs", ext: ".mjs" },
];

for (const p of programs) {
  for (const mode of ["--inline", "--external"]) {
    test(`${p.name} ${mode.slice(2)}`, { skip: skipWithoutInput(!tool && "QUARN_HELPERS_INJECT_TOOL is not set") }, () => {
      const input = path.join(here, "programs", p.lowered);
      const out = execFileSync(tool, [p.kind, mode, input], { encoding: "utf8" });
      const requested = [...new Set([...fs.readFileSync(input, "utf8").matchAll(/\b_([a-z][a-z0-9_]*)\(/g)].map((m) => m[1]))]
        .filter((n) => byName.has(n))
        .sort((a, b) => byName.get(a).index - byName.get(b).index);
      assert.ok(requested.length >= 12, p.name + " requests a dozen helpers");
      const lines = out.split("\n");
      assert.equal(lines[0], '"use strict";');
      if (mode === "--inline") {
        assert.doesNotMatch(out, /@quarn\/helpers\/_/);
        assert.doesNotMatch(out, /\brequire\(/);
      } else {
        // One import or require per requested helper, in table order, right after the directive.
        const form = (n) =>
          p.kind === "--module"
            ? `import { _ as _${n} } from "@quarn/helpers/_/_${n}";`
            : `var _${n} = require("@quarn/helpers/_/_${n}");`;
        assert.deepEqual(lines.slice(1, 1 + requested.length), requested.map(form));
        if (p.kind === "--script") assert.match(out, /_class_call_check\._\(this, Shape\)/);
        else assert.doesNotMatch(out, /_class_call_check\._/);
      }
      // The package sits next to the output, so its imports resolve.
      const file = path.join(helperPackage(), `${p.name}-${mode.slice(2)}${p.ext}`);
      fs.writeFileSync(file, out);
      assert.equal(node(file), node(path.join(here, "programs", p.native)));
    });
  }
}
