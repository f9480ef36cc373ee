// Checks the syntax of printed files the way `node --check` does, in one
// process: .mjs files compile as modules, .cjs files as the body of the
// CommonJS wrapper function (so top-level return is allowed and a top-level
// `let require` is not). Needs --experimental-vm-modules.
//
// Usage: node --experimental-vm-modules node_check.mjs LIST
// where LIST holds one file name a line. Exits 1 if a file is rejected or the
// list is empty.
import { readFileSync } from "node:fs";
import vm from "node:vm";

const wrapperParams = ["exports", "require", "module", "__filename", "__dirname"];
const files = readFileSync(process.argv[2], "utf8").split("\n").filter(Boolean);
let rejected = 0;
for (const file of files) {
  const source = readFileSync(file, "utf8");
  try {
    if (file.endsWith(".mjs")) new vm.SourceTextModule(source, { identifier: file });
    else vm.compileFunction(source, wrapperParams, { filename: file });
  } catch (e) {
    ++rejected;
    console.log(`${file}: ${e && e.name}: ${e && e.message}`);
  }
}
console.log(`checked ${files.length} files, ${rejected} rejected`);
process.exit(rejected || !files.length ? 1 : 0);
