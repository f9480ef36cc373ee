#pragma once
// Class fields, private members and static blocks taken out of classes:
// instance fields run in the constructor, static ones after the class,
// private names become WeakMap / WeakSet storage reached through the
// _class_private_* helpers (or, with private_fields_as_properties,
// non-enumerable properties under generated keys), and private methods
// plain functions. Optional chains that reach a private member are lowered
// with it. A class holding a form this pass does not lower (decorators,
// auto-accessors) is left whole, with every class around it.
//
//   ClassProperties pass = class_properties({.set_public_class_fields = false});
//   pass.visit_mut_module_items(module.body);

#include <cstddef>
#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "quarn/common/syntax_context.h"
#include "quarn/ecma/ast/node_ops.h"
#include "quarn/ecma/utils/subtree_census.h"
#include "quarn/ecma/visit/no_types.h"

namespace quarn::compat::es2022 {

struct ClassPropertiesConfig {
  bool set_public_class_fields = false;
  bool constant_super = false;
  bool private_fields_as_properties = false;
  // Read by the lowering of optional chains on private members.
  bool no_document_all = false;
  bool pure_getters = false;
  // Identifiers of other contexts are local bindings (an optional chain
  // tests them without a temporary). The default mark leaves none local.
  Mark unresolved_mark{};
};

// The storage of one private name of a class being lowered.
struct PrivateEntry {
  ast::Ident storage;
  std::optional<ast::Ident> function;  // a private method
  std::optional<ast::Ident> getter;
  std::optional<ast::Ident> setter;
  bool is_static = false;
  bool is_method = false;
  bool is_accessor = false;
};

struct ClassPrivateNames {
  ast::Ident class_ident;
  std::unordered_map<std::string, PrivateEntry> names;
};

class ClassProperties : public ast::NoTypesVisitMut {
 public:
  explicit ClassProperties(ClassPropertiesConfig config) : config_(config) {}

  void visit_mut_module_items(ast::Vec<ast::ModuleItem>& items) override;
  void visit_mut_stmts(ast::Vec<ast::Stmt>& stmts) override;
  void visit_mut_expr(ast::Expr& e) override;
  void visit_mut_block_stmt_or_expr(ast::BlockStmtOrExpr& body) override;
  void visit_mut_function(ast::Function& f) override;
  void visit_mut_arrow_expr(ast::ArrowExpr& a) override;
  void visit_mut_class(ast::Class& c) override;
  void visit_mut_var_declarator(ast::VarDeclarator& d) override;
  void visit_mut_assign_expr(ast::AssignExpr& a) override;
  void visit_mut_key_value_prop(ast::KeyValueProp& p) override;
  void visit_mut_assign_pat(ast::AssignPat& p) override;

  // What the lowering of one class puts around it.
  struct SideOutput {
    ast::Vec<ast::VarDeclarator> let_declarators;
    ast::Vec<ast::VarDeclarator> var_declarators;
    // Statement-free code after the class, in order: static initialisers.
    ast::Vec<ast::Box<ast::Expr>> trailing;
    // Static private fields and accessors held in variables.
    ast::Vec<ast::VarDeclarator> static_storage;
    ast::Vec<ast::FnDecl> functions;
  };

 private:
  template <class Item>
  void visit_mut_stmt_like(ast::Vec<Item>& items);
  // The class lowered in place; false when it is left as it is.
  bool lower_class(const ast::Ident& class_ident, ast::Class& c, SideOutput& out);

  ClassPropertiesConfig config_;
  std::vector<ClassPrivateNames> private_names_;
  // How many of them declare a private name: asking the stack would cost
  // its depth at every nested class.
  std::size_t with_private_names_ = 0;
  // Inside a class whose whole text passed the check for what the lowering
  // leaves alone: the classes nested in it pass it too.
  bool checked_ = false;
  // The classes lowered inside the classes being lowered.
  std::unordered_set<const ast::Class*> lowered_;
  // Declarators of class expressions met in the current statement.
  ast::Vec<ast::VarDeclarator> pending_;
  // Whether the code being walked is strict, and whether the program's own
  // list was entered (its directives decide the top level).
  bool strict_ = false;
  bool started_ = false;
  // The name an anonymous class expression about to be visited takes from
  // where it stands (`var D = class {}`).
  std::optional<Atom> inferred_name_;
  // What the class probe read, while the outermost list is lowered.
  utils::SubtreeCensus* census_ = nullptr;
};

ClassProperties class_properties(ClassPropertiesConfig config);

}  // namespace quarn::compat::es2022
