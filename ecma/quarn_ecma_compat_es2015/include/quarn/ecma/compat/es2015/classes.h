#pragma once
// Class lowering: every class becomes an ES5 constructor function, with its
// methods described to _create_class, its super class set up by _inherits and
// its super calls made through _call_super. A declaration becomes a `let` of
// that function; an expression the function, or a call of a wrapper function
// that receives the super class.

#include <optional>
#include <vector>

#include "quarn/common/comments.h"
#include "quarn/ecma/ast/node_ops.h"
#include "quarn/ecma/utils/subtree_census.h"
#include "quarn/ecma/visit/no_types.h"

namespace quarn::compat::es2015 {

// The compiler assumptions the class lowering follows.
struct ClassLoweringFlags {
  bool constant_super = false;
  bool no_class_calls = false;
  bool set_class_methods = false;
  bool super_is_callable_constructor = false;
};

class ClassLowering : public ast::NoTypesVisitMut {
 public:
  // `arguments_ctxt`: the context of the `arguments` that generated
  // constructors pass on (the resolver's unresolved context).
  ClassLowering(std::optional<SingleThreadedComments> comments, ClassLoweringFlags flags,
                SyntaxContext arguments_ctxt = SyntaxContext::empty())
      : comments_(std::move(comments)), flags_(flags), arguments_ctxt_(arguments_ctxt) {}

  void visit_mut_module_items(ast::Vec<ast::ModuleItem>& items) override;
  void visit_mut_stmts(ast::Vec<ast::Stmt>& stmts) override;
  void visit_mut_decl(ast::Decl& d) override;
  void visit_mut_expr(ast::Expr& e) override;
  void visit_mut_var_declarator(ast::VarDeclarator& d) override;
  void visit_mut_assign_pat(ast::AssignPat& p) override;
  void visit_mut_assign_pat_prop(ast::AssignPatProp& p) override;
  void visit_mut_assign_expr(ast::AssignExpr& a) override;
  void visit_mut_key_value_prop(ast::KeyValueProp& p) override;

  // The pieces of one class (classes/*.cpp).
  ast::Vec<ast::Stmt> class_to_stmts(std::optional<ast::Ident> name,
                                     std::optional<ast::Ident> super_param, ast::Class& c);
  ast::Expr fold_class(std::optional<ast::Ident> name, ast::Box<ast::Class> c);
  ast::VarDecl fold_class_as_var_decl(ast::Ident name, ast::Box<ast::Class> c);
  void add_pure_comments(BytePos& pos);
  ast::Vec<ast::Stmt> fold_class_methods(const ast::Ident& class_name,
                                         const std::optional<ast::Ident>& super_param,
                                         ast::Vec<ast::ClassMethod> methods);

 private:
  template <class Item>
  void visit_mut_stmt_like(ast::Vec<Item>& items);

  // Inside a lowered declaration, its name binds to the function's own name:
  // the references are given the inner context once the outermost list is
  // lowered, in one walk of each outermost declaration, rather than walking
  // each declaration's classes again at every level of nesting.
  struct InnerName {
    void* node;  // the declaration's value: a call or a function expression
    bool call;
    ast::Id from;
    SyntaxContext to;
  };
  void apply_inner_names();
  std::vector<InnerName> inner_names_;
  // Statement lists being lowered.
  uint32_t lists_ = 0;

  ast::Vec<ast::Param> hoisted_key_params_;
  ast::Vec<ast::ExprOrSpread> hoisted_key_args_;
  std::optional<SingleThreadedComments> comments_;
  ClassLoweringFlags flags_;
  SyntaxContext arguments_ctxt_;
  bool in_strict_ = false;
  // What the class finder read, while the outermost list is lowered.
  utils::SubtreeCensus* census_ = nullptr;
};

ClassLowering classes(std::optional<SingleThreadedComments> comments, ClassLoweringFlags flags,
                      SyntaxContext arguments_ctxt = SyntaxContext::empty());

// A constructor lowered into the function declaration that bears the class's
// name (classes/constructor.cpp). `ctor` absent: the default constructor.
ast::FnDecl lower_constructor(std::optional<ast::Constructor> ctor, const ast::Ident& class_name,
                              const std::optional<ast::Ident>& super_class,
                              const ClassLoweringFlags& flags,
                              SyntaxContext arguments_ctxt = SyntaxContext::empty());

// super(...), parentheses looked through, the last of a sequence.
bool is_super_call_expr(const ast::Expr& e);

// Whether `name` is one of the built-in constructors and global objects that
// a class extends through _wrap_native_super.
bool is_native_class_name(std::string_view name);

}  // namespace quarn::compat::es2015
