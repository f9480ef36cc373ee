// Turns class fields into assignments.

#include "quarn/ecma/transforms/compat/class_fields_use_set.h"
#include "quarn/ecma/ast/build_shorthands.h"

#include <utility>

#include "quarn/ecma/ast/builder.h"
#include "quarn/ecma/ast/node_ops.h"
#include "quarn/ecma/utils/alias.h"
#include "quarn/ecma/utils/constructor.h"
#include "quarn/ecma/utils/stmt_list.h"

namespace quarn::transforms::compat {

namespace b = ast::build;

namespace {

using ast::build::boxed;

bool is_literal(const ast::Expr& e) {
  return e.is_lit() && !e.as_lit().is_regex() && !e.as_lit().is_jsx_text();
}

// Moves computed field keys that could have effects into temporaries.
class ComputedKeyHoister : public ast::NoTypesVisitMut {
 public:
  explicit ComputedKeyHoister(bool pure_getters) : pure_getters_(pure_getters) {}

  ast::Vec<ast::VarDeclarator> declarators;

  void visit_mut_class_members(ast::Vec<ast::ClassMember>& members) override {
    for (ast::ClassMember& m : members)
      if (m.is_class_prop()) hoist_key(m.as_class_prop().key);
    if (key_assignments_.empty()) return;
    ast::BlockStmt body = b::block_stmt({.stmts = take(key_assignments_)});
    members.insert(0, b::class_member_static_block(std::move(body)));
  }

 private:
  void hoist_key(ast::PropName& key) {
    if (!key.is_computed()) return;
    ast::Box<ast::Expr>& e = key.as_computed().expr;
    if (is_literal(*e) || utils::is_plain_pure_expr(*e, pure_getters_)) return;
    ast::Ident tmp =
        b::ident(Atom("prop"), {.ctxt = SyntaxContext::empty().apply_mark(Mark::make())});
    declarators.push_back(b::var_declarator(b::pat_ident(tmp)));
    ast::Box<ast::Expr> value = take(e);
    e = boxed(ast::Expr(tmp));
    key_assignments_.push_back(b::stmt_expr(boxed(b::expr_assign(
        ast::AssignOp::Assign, b::assign_target_simple(b::simple_assign_target_ident(tmp)),
        std::move(value)))));
  }

  ast::Vec<ast::Stmt> key_assignments_;
  bool pure_getters_;
};

ast::Expr this_assign(ast::MemberProp prop, ast::Box<ast::Expr> value, Span span) {
  return b::expr_assign(ast::AssignOp::Assign,
                        b::assign_target_simple(
                            b::simple_assign_target_member(boxed(b::expr_this()), std::move(prop))),
                        std::move(value), {.span = span});
}

void move_field_inits(ast::Class& c) {
  ast::Vec<ast::Box<ast::Expr>> inits;
  for (ast::ClassMember& m : c.body) {
    if (m.is_class_prop()) {
      ast::ClassProp& p = m.as_class_prop();
      if (!p.value) {
        m = b::class_member_empty();
        continue;
      }
      ast::Expr assign =
          this_assign(ast::member_prop_from_prop_name(take(p.key)), take(*p.value), p.span);
      if (p.is_static) {
        m = b::class_member_static_block(
            b::block_stmt({.stmts = b::list<ast::Stmt>(b::stmt_expr(boxed(std::move(assign))))}));
      } else {
        inits.push_back(boxed(std::move(assign)));
        m = b::class_member_empty();
      }
    } else if (m.is_private_prop()) {
      ast::PrivateProp& p = m.as_private_prop();
      if (p.is_static || !p.value) continue;
      inits.push_back(boxed(this_assign(ast::MemberProp(p.key), take(*p.value), p.span)));
      p.value = {};
    }
  }
  if (inits.empty()) return;
  for (ast::ClassMember& m : c.body) {
    if (m.is_constructor()) {
      utils::inject_after_super_call(m.as_constructor(), std::move(inits));
      return;
    }
  }
  ast::Constructor ctor = utils::make_default_constructor(c.super_class.has_value());
  utils::inject_after_super_call(ctor, std::move(inits));
  c.body.push_back(ast::ClassMember(std::move(ctor)));
}

}  // namespace

ClassFieldsUseSet class_fields_use_set(bool pure_getters) {
  return ClassFieldsUseSet(pure_getters);
}

template <class T>
void ClassFieldsUseSet::visit_list(ast::Vec<T>& list) {
  ComputedKeyHoister hoister(pure_getters_);
  utils::visit_list_with_inserts(list, [&](T& item, utils::StmtInserts& inserts) {
    utils::visit_item(hoister, item);
    if (!hoister.declarators.empty())
      inserts.before.push_back(b::stmt_decl(b::decl_var(ast::Box<ast::VarDecl>(
          b::var_decl(ast::VarDeclKind::Let, {.decls = take(hoister.declarators)})))));
    utils::visit_item(*this, item);
  });
}

void ClassFieldsUseSet::visit_mut_module_items(ast::Vec<ast::ModuleItem>& items) {
  visit_list(items);
}

void ClassFieldsUseSet::visit_mut_stmts(ast::Vec<ast::Stmt>& stmts) {
  visit_list(stmts);
}

void ClassFieldsUseSet::visit_mut_class(ast::Class& c) {
  ast::NoTypesVisitMut::visit_mut_class(c);
  move_field_inits(c);
}

}  // namespace quarn::transforms::compat
