#pragma once
// The legacy (TypeScript-style) decorator pass and its design-type metadata.

#include <optional>
#include <vector>

#include <absl/container/flat_hash_map.h>

#include "quarn/ecma/ast/node_ops.h"
#include "quarn/ecma/utils/stmt_list.h"
#include "quarn/ecma/visit/visit.h"

namespace quarn::transforms::proposal::dec {

enum class EnumKind : uint8_t { Mixed, Strings, Numbers };
using EnumKinds = absl::flat_hash_map<Atom, EnumKind>;

// Records the kind of every enum of the program (the last of a name wins).
void collect_enum_kinds(const ast::Program& program, EnumKinds& out);

// Appends `_ts_metadata` decorators to the class and to its decorated public
// members. Classes nested in the class are left to their own step, so their
// members are described once, against their own name.
void add_design_metadata(ast::Class& c, const EnumKinds& enums, Atom class_name);

class LegacyDecorators : public ast::VisitMut {
 public:
  explicit LegacyDecorators(bool emit_metadata) : emit_metadata_(emit_metadata) {}

  void visit_mut_program(ast::Program& p) override;
  void visit_mut_module_items(ast::Vec<ast::ModuleItem>& items) override;
  void visit_mut_stmts(ast::Vec<ast::Stmt>& stmts) override;
  void visit_mut_export_default_decl(ast::ExportDefaultDecl& n) override;
  void visit_mut_expr(ast::Expr& e) override;
  void visit_mut_class_decl(ast::ClassDecl& n) override;
  void visit_mut_class_expr(ast::ClassExpr& n) override;
  void visit_mut_class(ast::Class& c) override;
  void visit_mut_class_method(ast::ClassMethod& m) override;
  void visit_mut_class_prop(ast::ClassProp& p) override;
  // Types hold no classes.
  void visit_mut_ts_type(ast::TsType&) override {}

 private:
  struct Lists {
    std::vector<ast::VarDeclarator> vars;
    std::vector<ast::Expr> prepended;
    std::vector<ast::Expr> appended;
  };
  template <class Item>
  void visit_list(ast::Vec<Item>& list);
  void take_pending(utils::StmtInserts& inserts);
  void visit_members(ast::Class& c);
  ast::Expr member_key_expr(ast::PropName& key);
  void decorate_member(ast::Vec<ast::Decorator>& decorators, ast::PropName& key, bool is_static,
                       ast::Expr descriptor);
  void decorate_member_at(ast::Vec<ast::Decorator>& decorators, ast::Expr key_expr, bool is_static,
                          ast::Expr descriptor);

  Lists lists_;
  std::optional<ast::Ident> class_name_;
  std::optional<ast::Ident> class_expr_name_;
  EnumKinds enum_kinds_;
  bool emit_metadata_;
};

// Moves parameter decorators onto their method (public methods) or onto the
// class (constructors) as `_ts_param(index, dec)`, in this class and every
// class inside it.
void move_param_decorators(ast::Class& c);

// Clears the positions of a decorator expression (member chains and calls
// through their callee and arguments).
void clear_decorator_spans(ast::Expr& e);

}  // namespace quarn::transforms::proposal::dec
