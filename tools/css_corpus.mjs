// The real stylesheets the CSS checks read, under node_modules: one listing
// for every check. A missing file skips the check on a developer's machine
// and fails it under CI (see missing_input.mjs).
import { existsSync } from "node:fs";
import { missingInput } from "./missing_input.mjs";

export const cssCorpus = [
  "bootstrap/dist/css/bootstrap.css", "bootstrap/dist/css/bootstrap-grid.css",
  "bootstrap/dist/css/bootstrap-reboot.css", "bootstrap/dist/css/bootstrap-utilities.css",
  "bulma/css/bulma.css", "animate.css/animate.css", "normalize.css/normalize.css",
  "@fortawesome/fontawesome-free/css/all.css", "tailwindcss/preflight.css", "tailwindcss/theme.css",
  "tailwindcss/index.css",
];

// The paths (relative to the repository root) of the listed stylesheets.
export function cssCorpusFiles(check, names = cssCorpus) {
  const files = names.map((f) => "node_modules/" + f);
  const missing = files.filter((f) => !existsSync(f));
  if (missing.length) missingInput(`${check}: ${missing.join(", ")} not installed`);
  return files;
}
