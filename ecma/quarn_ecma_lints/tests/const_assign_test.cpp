/*
 * Feeds short programs to the lint rules and compares what they report with expected text, for
 * writes to `const` and imported bindings. Each case pairs a source string with its list of
 * findings, and an empty list means that nothing may be reported. Two helpers build the expected
 * strings from spans, so a change to the wording of a message or label has to be matched there.
 */
#include <gtest/gtest.h>

#include "support.h"

namespace quarn::lints::testing {
namespace {

// Spans are zero-based with an exclusive end: in `const a = 1; a = 2;` the declared `a` is 6-7 and
// the written one 13-14.
std::string const_write(const std::string& at, const std::string& decl, const std::string& name) {
  // Both spans appear twice: `at` in the message and its label, `decl` in its label and the fix.
  // The fix spells only the name, so `{ a = 1 }` gives span 8-13 but still `let a`.
  return at + " cannot reassign to a variable declared with `const` | " + decl +
         " const variable was declared here | " + at + " cannot reassign | fix " + decl + " `let " +
         name + "` consider making this variable mutable";
}
// Takes no name, since neither the message nor the labels quote one, and expects no fix.
std::string import_write(const std::string& at, const std::string& local) {
  return at + " cannot reassign to an imported binding | " + local + " imported binding";
}

// Parentheses stay outside the reported span: in `const a = 1; --((a));` the operator starts at
// 13, yet the finding is 17-18.
TEST(ConstAssign, Writes) {
  check_cases({
      {"const a = 1; a = 2;", {const_write("13-14", "6-7", "a")}},
      {"const a = 1; a++;", {const_write("13-14", "6-7", "a")}},
      {"const a = 1; --a;", {const_write("15-16", "6-7", "a")}},
      {"const a = 1; a += 1;", {const_write("13-14", "6-7", "a")}},
      {"const a = 1; [a] = [2];", {const_write("14-15", "6-7", "a")}},
      {"const a = 1; ({ a } = o);", {const_write("16-17", "6-7", "a")}},
      {"const a = 1; for (a of list) {}", {const_write("18-19", "6-7", "a")}},
      // Initialisers are checked.
      {"const a = 1; let b = (a = 2);", {const_write("22-23", "6-7", "a")}},
      // A shorthand property is labelled whole, default value included.
      {"const { a } = o; a = 1;", {const_write("17-18", "8-9", "a")}},
      {"const { a = 1 } = o; a = 2;", {const_write("21-22", "8-13", "a")}},
      // Collection comes first: a write before the declaration is found.
      {"function f() { a = 2; } const a = 1;", {const_write("15-16", "30-31", "a")}},
      {"for (const x of xs) { x = 1; }", {const_write("22-23", "11-12", "x")}},
      // Through parentheses, in every place a bare name writes.
      {"const a = 1; (a)++;", {const_write("14-15", "6-7", "a")}},
      {"const a = 1; --((a));", {const_write("17-18", "6-7", "a")}},
      {"const a = 1; (a) = 2;", {const_write("14-15", "6-7", "a")}},
      {"const a = 1; (a) ||= 2;", {const_write("14-15", "6-7", "a")}},
      {"const a = 1; [(a)] = [1];", {const_write("15-16", "6-7", "a")}},
      {"const a = 1; [...(a)] = [1];", {const_write("18-19", "6-7", "a")}},
      {"const a = 1; ({ b: (a) } = o);", {const_write("20-21", "6-7", "a")}},
      {"const a = 1; [(a) = 2] = [];", {const_write("15-16", "6-7", "a")}},
      {"const a = 1; for ((a) of list) {}", {const_write("19-20", "6-7", "a")}},
  });
}

// The declaration label covers the local name alone, as 12-14 for `ns` in `* as ns`. Type-only
// imports count too.
TEST(ConstAssign, Imports) {
  check_cases({
      {"import b from 'm'; b = 1;", {import_write("19-20", "7-8")}},
      {"import { b } from 'm'; b++;", {import_write("23-24", "9-10")}},
      {"import * as ns from 'm'; ns = 1;", {import_write("25-27", "12-14")}},
      {"import type { T } from 'm'; T = 1;",
       {import_write("28-29", "14-15")},
       {.typescript = true}},
      {"import { b } from 'm'; (b) += 1;", {import_write("24-25", "9-10")}},
      {"import b from 'm'; [(b)] = [1];", {import_write("21-22", "7-8")}},
  });
}

// Writing a property changes the object and leaves the `const` binding as it was, so `a.b = 2` and
// `a[0]++` must stay silent, with or without parentheses.
TEST(ConstAssign, NotWrites) {
  check_cases({
      // The default value lies inside the declarator's name pattern.
      {"const y = 0; const { x = (y = 1) } = o;", {}},
      {"let a = 1; a = 2; var c; c = 2;", {}},
      {"using u = r; u = 1;", {}, {.typescript = true}},
      // Another scope's binding of the name.
      {"const a = 1; function f() { let a; a = 2; } function g(a) { a = 3; }", {}},
      {"const a = 1; a.b = 2; a[0]++; f(a);", {}},
      {"const a = 1; (a).b = 2; [(a.c)] = [1]; (a[0])++; f((a));", {}},
  });
}

}  // namespace
}  // namespace quarn::lints::testing
