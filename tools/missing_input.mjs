// For checks whose input lies outside the tree (npm packages, ../shared, a
// tool the build names): without it they skip on a developer's machine and
// fail when CI is set in the environment, where a missing input means a
// broken install, not a choice.
const ci = process.env.CI;
export const underCi = ci !== undefined && ci !== "" && ci !== "0" && ci !== "false";

// For a check script: prints why and ends the process (exit 1 under CI).
export function missingInput(message) {
  if (underCi) {
    console.error(`input missing under CI (a skip would hide the check): ${message}`);
    process.exit(1);
  }
  console.log(`skipped: ${message}`);
  process.exit(0);
}

// For node:test files: the `skip` option of the tests that need the input
// (`reason` false when it is there). Under CI a missing input throws, which
// fails the file.
export function skipWithoutInput(reason) {
  if (!reason) return false;
  if (underCi) throw new Error(`input missing under CI (a skip would hide the check): ${reason}`);
  return reason;
}
