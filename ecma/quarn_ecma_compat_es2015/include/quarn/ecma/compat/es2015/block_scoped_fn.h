#pragma once
// Function declarations inside blocks as `let` bindings of function
// expressions at the top of their block, so that the block scoping lowering
// keeps them to the block:
//
//   { foo(); function foo() {} }   { let foo = function foo() {}; foo(); }
//
// A declaration that refers to its own name keeps its form and place; the
// declarations directly in a function body stay as they are.

#include <vector>

#include "quarn/ecma/ast/node_ops.h"
#include "quarn/ecma/visit/no_types.h"

namespace quarn::compat::es2015 {

class BlockScopedFunctionsPass : public ast::NoTypesVisitMut {
 public:
  void visit_mut_function(ast::Function& f) override;
  void visit_mut_block_stmt(ast::BlockStmt& b) override;
  void visit_mut_ident(ast::Ident& i) override;
  void visit_mut_stmt(ast::Stmt& s) override;
  void visit_mut_module(ast::Module& m) override;
  void visit_mut_script(ast::Script& s) override;
  void visit_mut_module_item(ast::ModuleItem& i) override;
  void visit_mut_class(ast::Class& c) override;

 private:
  // Whether the code walked is strict: a sloppy switch's functions are its
  // function's bindings as well.
  bool strict_ = false;
  // The program's statements may come one by one: the first ones are its
  // prologue.
  bool in_stmt_ = false;
  bool prologue_ = true;
  // The declarations of the blocks around that would move, while their
  // functions are walked, and whether their names occur in them.
  struct Watched {
    Atom sym;
    SyntaxContext ctxt;
    bool used;
  };
  std::vector<Watched> watched_;
};

BlockScopedFunctionsPass block_scoped_fn();

}  // namespace quarn::compat::es2015
