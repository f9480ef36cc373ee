#pragma once
// Template literals in ES5 terms. An untagged template becomes a string, a
// chain of `concat` calls (or of `+` when the hint to primitives may be
// ignored); a tagged template calls its tag with a cached strings object made
// by a "_templateObject" function declared at the top of the program.

#include "quarn/ecma/ast/node_ops.h"
#include "quarn/ecma/visit/no_types.h"

namespace quarn::compat::es2015 {

struct TemplateLiteralOptions {
  bool ignore_to_primitive_hint = false;
  bool mutable_template_object = false;
  // Only the tagged templates holding an escape that has no cooked value
  // (`` t`\unicode` ``), which engines before ES2018 refuse to parse.
  bool only_invalid_escapes = false;
};

class TemplateLiteralPass : public ast::NoTypesVisitMut {
 public:
  explicit TemplateLiteralPass(TemplateLiteralOptions o) : options_(o) {}

  void visit_mut_module(ast::Module& m) override;
  void visit_mut_script(ast::Script& s) override;
  void visit_mut_expr(ast::Expr& e) override;

 private:
  ast::Expr lower_untagged(ast::Tpl& t);
  ast::Expr lower_tagged(ast::TaggedTpl& t);
  TemplateLiteralOptions options_;
  ast::Vec<ast::Stmt> template_object_fns_;
};

TemplateLiteralPass template_literal(TemplateLiteralOptions o);

}  // namespace quarn::compat::es2015
