/*
 * Runs small modules through the lint rules and compares the complete rendered diagnostics, so a
 * wrong span, label or order fails a case as surely as a missing finding. Two helpers build the
 * expected lines from byte offsets, and check_cases lints each input on its own. An empty list of
 * expected lines means that no rule may report anything, not just the export rule.
 */
#include <gtest/gtest.h>

#include "support.h"

namespace quarn::lints::testing {
namespace {

// The offending span appears twice, as the primary span and as the last label, with the earlier
// export's label between them.
std::string twice(const std::string& at, const std::string& previous, const std::string& name) {
  return at + " the name `" + name + "` is exported multiple times | " + previous +
         " previous exported here | " + at +
         " exported more than once | Note Exported "
         "identifiers must be unique";
}
// This finding has a primary span only, with no labels or notes after the message.
std::string beside(const std::string& at) {
  return at + " An export assignment cannot be used in a module with other exported elements.";
}

constexpr Lint kTs{.typescript = true};

// Offsets exclude their end: in the first input the names sit at 9-10 and 23-24. With three
// exports the third is paired with the second, not the first. A default export is marked by its
// whole statement, as in 0-17.
TEST(DuplicateExports, Names) {
  check_cases({
      {"export { a }; export { a };", {twice("23-24", "9-10", "a")}},
      {"export { a }; export { a }; export { a };",
       {twice("23-24", "9-10", "a"), twice("37-38", "23-24", "a")}},
      {"export { a as b }; export { c as b };", {twice("33-34", "14-15", "b")}},
      {"export * as ns from 'm'; export { ns };", {twice("34-36", "12-14", "ns")}},
      {"export default 1; export { x as default };", {twice("32-39", "0-17", "default")}},
      {"export default function () {} export default class {}",
       {twice("30-53", "0-29", "default")}},
      {"export { a as 'b' }; export { c as 'b' };", {}},
      {"export const a = 1; export { a as b }; export * from 'm'; export * from 'n';", {}},
      // A declaration exports its names: a re-export of one is a second export.
      {"export { x } from 'm'; export var x;", {twice("34-35", "9-10", "x")}},
      {"export * as x from 'm'; export function x() {}", {twice("40-41", "12-13", "x")}},
      {"export let [a, { b }] = o; export { c as b } from 'm'; export { a as d, a };",
       {twice("41-42", "17-18", "b"), twice("72-73", "12-13", "a")}},
  });
}

// The mark falls on the `export =` statement in either order: placed second, it starts at 14 and,
// being 11 bytes long, ends at 25.
TEST(DuplicateExports, ExportAssignment) {
  check_cases({
      {"export = x; export { a };", {beside("0-11")}, kTs},
      {"export { a }; export = x;", {beside("14-25")}, kTs},
      // Checked after every export, shown once.
      {"export = x; export { a, b }; export import y = N.y;", {beside("0-11")}, kTs},
      {"export = a; export = b;",
       {"12-23 multiple `export =` found | 0-11 previous `export =` "
        "declared here"},
       kTs},
      {"export default function f(): void;\nexport default function f() {}", {}, kTs},
      {"export import x = M.y; export { x };", {twice("32-33", "14-15", "x")}, kTs},
      {"export = x; declare module 'a' { export = y; }", {}, kTs},
      // Overload signatures, `declare`d declarations and merged namespaces export nothing twice.
      {"export function f(): void; export function f() {} export declare const c: number;"
       " export { c } from 'm'; export class K {} export namespace K {}",
       {},
       kTs},
      // A namespace's exports are its members, not the module's.
      {"namespace N { export const x = 1; } namespace M.N { export const x = 2; } export const x = "
       "3;",
       {},
       kTs},
  });
}

}  // namespace
}  // namespace quarn::lints::testing
