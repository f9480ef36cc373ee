#pragma once
// Arrow functions as function expressions. What an arrow takes from its
// surroundings (`this`, `arguments`, `new.target`, super properties) goes
// through variables declared at the start of the enclosing function, getter,
// setter, constructor, module or script:
//
//   function f() { return () => this.x; }
//   function f() { var _this = this; return function () { return _this.x; }; }

#include <cstdint>
#include <optional>
#include <vector>

#include "quarn/common/syntax_context.h"
#include "quarn/ecma/ast/node_ops.h"
#include "quarn/ecma/utils/function/fn_env_hoister.h"
#include "quarn/ecma/visit/no_types.h"
#include "quarn/ecma/visit/traversal.h"

namespace quarn::compat::es2015 {

class ArrowPass : public ast::NoTypesVisitMut {
 public:
  explicit ArrowPass(Mark unresolved_mark);

  void visit_mut_expr(ast::Expr& e) override;
  void visit_mut_function(ast::Function& f) override;
  void visit_mut_constructor(ast::Constructor& c) override;
  void visit_mut_class(ast::Class& c) override;
  void visit_mut_getter_prop(ast::GetterProp& p) override;
  void visit_mut_setter_prop(ast::SetterProp& p) override;
  void visit_mut_module_items(ast::Vec<ast::ModuleItem>& items) override;
  void visit_mut_script(ast::Script& s) override;

  // The hoisted state, for a pass that converts one arrow on its own.
  utils::FnEnvHoister env_hoister;
  bool in_derived_class = false;

 private:
  template <class Walk>
  void scope(ast::Vec<ast::Stmt>* stmts, bool subclass, Walk walk);
};

ArrowPass arrow_pass(Mark unresolved_mark);

// The member in a shared walk. What an arrow takes from its scope is
// replaced on entry, so that the members after it in the walk meet what they
// would meet after the member's own walk (`typeof this` in an arrow is
// `typeof _this` to them); the arrow becomes a function at its exit. The walk
// keeps the scopes whose variables the arrows take; after the walk of the
// program's items, finish() declares what the top level gave.
class ArrowHooks : public ast::HookMember {
 public:
  // `supers`: whether the program may hold a super property (when it holds
  // none, no arrow is searched for one).
  explicit ArrowHooks(Mark unresolved_mark, bool supers = true);

  void enter_expr(ast::Expr& e);
  void exit_expr(ast::Expr& e);
  void enter_function(ast::Function& f);
  void exit_function(ast::Function& f);
  void enter_class(ast::Class& c);
  void exit_class(ast::Class& c);
  // Constructors and accessors take their own scope at the body: their keys
  // and parameters belong to the scope around them.
  void enter_constructor(ast::Constructor& c);
  void exit_constructor(ast::Constructor& c);
  void enter_getter_prop(ast::GetterProp& p);
  void exit_getter_prop(ast::GetterProp& p);
  void enter_setter_prop(ast::SetterProp& p);
  void exit_setter_prop(ast::SetterProp& p);
  void enter_block_stmt(ast::BlockStmt& b);

  void finish(ast::Program& p);

 private:
  void close_body(ast::Option<ast::BlockStmt>& body, bool subclass);
  struct Scope;
  utils::FnEnvHoister& hoister(Scope& s);

  struct Scope {
    const void* owner;
    std::optional<utils::FnEnvHoister> hoister;
    // Arrows of the scope being walked, outermost to innermost.
    uint32_t arrows;
  };
  ArrowPass pass_;
  bool supers_;
  // The program's scope first.
  std::vector<Scope> scopes_;
  // Per class being walked, whether it extends another.
  std::vector<bool> derived_;
  // Per constructor and accessor being walked, its body (or null).
  std::vector<const ast::BlockStmt*> bodies_;
};

// Inserts `s` after the leading string-literal statements of `stmts`.
void insert_stmt_after_directives(ast::Vec<ast::Stmt>& stmts, ast::Stmt s);

}  // namespace quarn::compat::es2015
