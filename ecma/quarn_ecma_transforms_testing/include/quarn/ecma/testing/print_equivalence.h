#pragma once
// What a print may spell differently with the same meaning. A tree is compared
// with the tree its print parses back to after both went through
// `normalise_for_print`: the pass-test harness, the fixer's tests and the
// fuzz drivers' round trip use these rules. Built without the tests (the fuzz
// drivers link it), by `quarn_print_equivalence`.

#include <cstddef>

#include "quarn/ecma/ast/ast.h"

namespace quarn::ast::testing {

struct PrintEquivalence {
  // The print compared with is minified: the raw text of untagged templates
  // (only the cooked value reaches a program), empty statements in statement
  // lists and the empty arguments of `new X()` are forgotten.
  bool minified = false;
  // The tree was built by passes, not parsed from the text: parentheses and
  // one-element sequences, the grouping of a chain of one logical operator,
  // the place of the minus over a product of numeric literals, negative
  // numeric literals, the empty arguments of `new X()`, a parenthesised
  // identifier pattern and the raw text of string and number literals are the
  // printer's choice. A parsed tree keeps them: its print must write them as
  // they were read.
  bool built = true;
};

struct Normalised {
  // Empty class members dropped: a print may merge one into the ";" that ends
  // the member before it.
  std::size_t empty_class_members = 0;
};

// Always forgotten: the line breaks of template, template-type and JSX text
// (CR LF and CR read as LF), the raw text of JSX text, and empty class members.
Normalised normalise_for_print(Program& program, const PrintEquivalence& rules);

}  // namespace quarn::ast::testing
