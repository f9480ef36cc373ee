#include "quarn/ecma/testing/compile_scope.h"

#include <vector>

#include <gtest/gtest.h>

#include "quarn/common/file_name.h"
#include "quarn/ecma/parser/parser.h"
#include "quarn/ecma/transforms/base/fixer.h"
#include "quarn/ecma/transforms/base/resolver.h"

namespace quarn::ast::testing {

Program CompileScope::program(const std::string& code) {
  SourceFilePtr fm = cm.new_source_file_named(FileName::anon(), code);
  std::vector<ecma::ParseError> errors;
  auto parsed =
      ecma::parse_file_as_program(*fm, Syntax::make_es({}), EsVersion::EsNext, nullptr, errors);
  if (!parsed.is_ok()) {
    ADD_FAILURE() << "does not parse: " << code;
    return program("");
  }
  Program p = std::move(parsed).value();
  transforms::fix_program(p, nullptr, true, false);
  transforms::resolver(unresolved, top, false).visit_mut_program(p);
  return p;
}

Module CompileScope::module(const std::string& code) {
  SourceFilePtr fm = cm.new_source_file_named(FileName::anon(), code);
  std::vector<ecma::ParseError> errors;
  auto parsed =
      ecma::parse_file_as_module(*fm, Syntax::make_es({}), EsVersion::EsNext, nullptr, errors);
  if (!parsed.is_ok()) {
    ADD_FAILURE() << "does not parse: " << code;
    return module("");
  }
  Module m = std::move(parsed).value();
  transforms::resolver(unresolved, top, false).visit_mut_module(m);
  return m;
}

}  // namespace quarn::ast::testing
