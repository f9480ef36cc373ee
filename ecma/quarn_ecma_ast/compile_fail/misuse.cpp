// Misuse of the tree's handles that must not compile. Each case is compiled on
// its own (-DCASE_name) by the AstMisuse tests, which expect the error shown.
#include <string>

#include "quarn/ecma/ast/node_ops.h"

using namespace quarn::ast;

void misuse() {
#if defined(CASE_none)  // the control: compiles
  Option<Box<Expr>> ok;
  Vec<Stmt> list;
  (void)take(ok);
  (void)take(list);
#elif defined(CASE_option_of_owning_type)  // leaks: nothing in a tree is destroyed
  Option<std::string> s;
#elif defined(CASE_box_of_owning_type)
  Box<std::string> b;
  (void)*b;
#elif defined(CASE_vec_of_owning_type)
  Vec<std::string> v;
  v.push_back("x");
#elif defined(CASE_builder_of_owning_type)
  VecBuilder<std::string> v;
#elif defined(CASE_copy_of_box)
  Box<Expr> a;
  Box<Expr> b = a;
#elif defined(CASE_copy_of_union)
  Expr a;
  Expr b = a;
#elif defined(CASE_take_of_foreign_type)
  std::string s;
  (void)take(s);
#elif defined(CASE_placeholder_of_foreign_type)
  (void)placeholder<std::string>();
#elif defined(CASE_emplace_of_foreign_node)
  Expr e;
  (void)e.emplace<ExprStmt>();
#endif
}
