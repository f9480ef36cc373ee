// The real stylesheets the CSS checks read, under node_modules: one listing
// (css_corpus.json, which CommonJS tests read too) for every check. A missing
// file skips the check on a developer's machine and fails it under CI (see
// missing_input.mjs).
import { existsSync } from "node:fs";
import { createRequire } from "node:module";
import { missingInput } from "./missing_input.mjs";

const require = createRequire(import.meta.url);

export const cssCorpus = require("./css_corpus.json");

// The paths (relative to the repository root) of the listed stylesheets.
export function cssCorpusFiles(check, names = cssCorpus) {
  const files = names.map((f) => "node_modules/" + f);
  const missing = files.filter((f) => !existsSync(f));
  if (missing.length) missingInput(`${check}: ${missing.join(", ")} not installed`);
  return files;
}
