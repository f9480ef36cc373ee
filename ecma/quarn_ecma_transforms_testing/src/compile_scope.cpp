/*
 * Turns test source into a resolved tree that lives in the scope's own arena and source map. Both
 * entry points parse plain ES syntax through one template, which takes the parser call as an
 * argument, and then mark identifiers with the scope's two marks. Only the whole-program one runs
 * the fixer, and does so ahead of the resolver.
 */
#include "quarn/ecma/testing/compile_scope.h"

#include <vector>

#include <gtest/gtest.h>

#include "quarn/common/file_name.h"
#include "quarn/ecma/parser/parser.h"
#include "quarn/ecma/transforms/base/fixer.h"
#include "quarn/ecma/transforms/base/resolver.h"

namespace quarn::ast::testing {

namespace {

// `code` parsed by `parse` (of the parser's file entry points); a parse error
// fails the test and gives the parse of the empty text.
template <class Unit, class Parse>
Unit parse_unit(SourceMap& cm, const std::string& code, Parse parse) {
  SourceFilePtr fm = cm.new_source_file_named(FileName::anon(), code);
  std::vector<ecma::ParseError> errors;
  auto parsed = parse(*fm, Syntax::make_es({}), EsVersion::EsNext, nullptr, errors);
  if (parsed.is_ok()) return std::move(parsed).value();
  ADD_FAILURE() << "does not parse: " << code;
  // The retry ends at once, since the empty text parses; the test is already marked failed, and
  // the caller still gets a usable tree.
  return parse_unit<Unit>(cm, "", parse);
}

}  // namespace

Program CompileScope::program(const std::string& code) {
  Program p = parse_unit<Program>(
      cm, code, [](auto&&... args) { return ecma::parse_file_as_program(args...); });
  transforms::fix_program(p, nullptr, true, false);
  transforms::resolver(unresolved, top, false).visit_mut_program(p);
  return p;
}

Module CompileScope::module(const std::string& code) {
  Module m = parse_unit<Module>(cm, code,
                                [](auto&&... args) { return ecma::parse_file_as_module(args...); });
  transforms::resolver(unresolved, top, false).visit_mut_module(m);
  return m;
}

}  // namespace quarn::ast::testing
