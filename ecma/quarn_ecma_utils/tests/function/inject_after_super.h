#pragma once
// A test-only pass that applies super-call injection to constructors: marker
// expressions, or the class's fields. Shared by the table tests and by
// tools_tool.

#include <optional>
#include <string>
#include <utility>

#include "quarn/ecma/ast/builder.h"
#include "quarn/ecma/ast/node_ops.h"
#include "quarn/ecma/utils/constructor.h"
#include "quarn/ecma/visit/visit.h"

namespace quarn::utils::testing {

namespace tb = ast::build;

struct InjectOptions {
  int markers = 2;      // e1 ... eN after every super call
  bool fields = false;  // instead: the class's public fields become this.x = v
};

// With `markers`: every constructor (a default one where a class has none)
// gets e1 ... eN after its super calls. With `fields`: a class whose
// properties are all public, non-static and named by identifiers loses them;
// its constructor assigns them after super() (or first, in a base class).
class InjectAfterSuper : public ast::VisitMut {
 public:
  InjectAfterSuper(SyntaxContext unresolved, InjectOptions o) : unresolved_(unresolved), o_(o) {}

  void visit_mut_class(ast::Class& c) override {
    ast::VisitMut::visit_mut_class(c);
    ast::Vec<ast::Box<ast::Expr>> exprs;
    if (o_.fields) {
      for (const ast::ClassMember& m : c.body) {
        if (m.is_class_prop()) {
          const ast::ClassProp& p = m.as_class_prop();
          if (p.is_static || !p.key.is_ident()) return;
        } else if (m.is_private_prop() || m.is_auto_accessor() || m.is_static_block()) {
          return;
        }
      }
      ast::VecBuilder<ast::ClassMember> kept;
      for (ast::ClassMember& m : c.body) {
        if (!m.is_class_prop()) {
          kept.push_back(std::move(m));
          continue;
        }
        ast::ClassProp& p = m.as_class_prop();
        ast::Box<ast::Expr> value =
            p.value ? std::move(*p.value)
                    : ast::Box<ast::Expr>(tb::expr_unary(
                          ast::UnaryOp::Void, ast::Box<ast::Expr>(tb::expr_lit(tb::lit_num(0.0)))));
        ast::SimpleAssignTarget target = tb::simple_assign_target_member(
            ast::Box<ast::Expr>(tb::expr_this()), tb::member_prop_ident(p.key.as_ident().sym));
        exprs.push_back(ast::Box<ast::Expr>(tb::expr_assign(
            ast::AssignOp::Assign, tb::assign_target_simple(std::move(target)), std::move(value))));
      }
      if (exprs.empty()) return;
      c.body = kept.finish();
    } else {
      for (int i = 1; i <= o_.markers; ++i)
        exprs.push_back(ast::Box<ast::Expr>(
            tb::expr_ident(Atom("e" + std::to_string(i)), {.ctxt = unresolved_})));
    }
    ast::Constructor* ctor = nullptr;
    for (ast::ClassMember& m : c.body)
      if (m.is_constructor()) ctor = &m.as_constructor();
    if (!ctor) {
      c.body.insert(0, ast::ClassMember(make_default_constructor(c.super_class.has_value())));
      ctor = &c.body[0].as_constructor();
    }
    inject_after_super_call(*ctor, std::move(exprs));
  }

 private:
  SyntaxContext unresolved_;
  InjectOptions o_;
};

}  // namespace quarn::utils::testing
