#pragma once
// A name bound twice in one parameter list. Short lists are compared pair by
// pair without allocating; from the hundredth identifier on, a hash map takes
// over. Sloppy-mode code may repeat a name in a plain function's list of plain
// identifiers, so such lists are left alone.

#include <algorithm>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include <absl/container/flat_hash_map.h>

#include "quarn/common/handler.h"
#include "quarn/common/scoped_assign.h"
#include "quarn/ecma/ast/deep.h"
#include "rules.h"

namespace quarn::lints {

namespace no_dupe_args_detail {

// The binding identifiers of a pattern, depth first from the left. Default
// values, computed keys and expressions bind nothing.
template <class F>
void for_each_binding(const ast::Pat& p, F& f) {
  switch (p.kind()) {
    case ast::Pat::Kind::Ident:
      f(p.as_ident().id);
      return;
    case ast::Pat::Kind::Array:
      ast::deep([&] {
        for (const ast::Option<ast::Pat>& e : p.as_array().elems)
          if (e) for_each_binding(*e, f);
      });
      return;
    case ast::Pat::Kind::Rest:
      for_each_binding(*p.as_rest().arg, f);
      return;
    case ast::Pat::Kind::Object:
      ast::deep([&] {
        for (const ast::ObjectPatProp& prop : p.as_object().props) {
          if (const ast::KeyValuePatProp* kv = prop.get_key_value())
            for_each_binding(*kv->value, f);
          else if (const ast::AssignPatProp* a = prop.get_assign())
            f(a->key.id);
          else
            for_each_binding(*prop.as_rest().arg, f);
        }
      });
      return;
    case ast::Pat::Kind::Assign:
      for_each_binding(*p.as_assign().left, f);
      return;
    case ast::Pat::Kind::Invalid:
    case ast::Pat::Kind::Expr:
      return;
  }
}

template <class F>
void for_each_binding(const ast::Vec<ast::Param>& params, F&& f) {
  for (const ast::Param& p : params) for_each_binding(p.pat, f);
}
template <class F>
void for_each_binding(const ast::Vec<ast::Pat>& params, F&& f) {
  for (const ast::Pat& p : params) for_each_binding(p, f);
}
template <class F>
void for_each_binding(const ast::Vec<ast::ParamOrTsParamProp>& params, F&& f) {
  for (const ast::ParamOrTsParamProp& p : params) {
    if (const ast::Param* param = p.get_param()) {
      for_each_binding(param->pat, f);
      continue;
    }
    const ast::TsParamPropParam& prop = p.as_ts_param_prop().param;
    if (const ast::BindingIdent* id = prop.get_ident())
      f(id->id);
    else
      for_each_binding(*prop.as_assign().left, f);
  }
}

inline void report_duplicate_param(Handler& handler, const ast::Ident& first,
                                   const ast::Ident& later) {
  handler
      .struct_span_err(later.span, "the name `" + first.sym.to_string() +
                                       "` is bound more than once in this parameter list")
      .add_span_label(first.span, "previous definition here")
      .add_span_label(later.span, "used as parameter more than once")
      .emit();
}

inline bool same_binding(const ast::Ident& a, const ast::Ident& b) {
  return a.ctxt == b.ctxt && a.sym == b.sym;
}

template <class List>
void check_param_bindings(Handler& handler, const List& params) {
  int32_t i1 = 0;
  bool hash_mode = false;
  std::vector<int32_t> done;
  for_each_binding(params, [&](const ast::Ident& a) {
    ++i1;
    if (hash_mode) return;
    int32_t i2 = 0;
    for_each_binding(params, [&](const ast::Ident& b) {
      ++i2;
      if (hash_mode) return;
      if (i2 >= 100) hash_mode = true;
      if (i1 >= i2 || std::find(done.begin(), done.end(), i1) != done.end()) return;
      if (same_binding(a, b)) {
        done.push_back(i1);
        report_duplicate_param(handler, a, b);
      }
    });
  });
  if (!hash_mode) return;
  absl::flat_hash_map<ast::Id, const ast::Ident*> first;
  for_each_binding(params, [&](const ast::Ident& b) {
    auto [it, inserted] = first.try_emplace(ast::to_id(b), &b);
    if (!inserted) report_duplicate_param(handler, *it->second, b);
  });
}

inline bool simple_params(const ast::Vec<ast::Param>& params) {
  return std::all_of(params.begin(), params.end(),
                     [](const ast::Param& p) { return p.pat.is_ident(); });
}

// On `Base` (`RuleWalk`, or another rule's walk on it, to share one walk);
// it reports through `handler` when one is given, else through HANDLER.
template <class Base = RuleWalk>
class NoDupeArgsT : public Base {
 public:
  std::string debug_text() const { return "NoDupeArgs"; }

  void visit_module(const ast::Module& n) override {
    ScopedAssign strict(strict_, true);
    Base::visit_module(n);
  }
  void visit_script(const ast::Script& n) override {
    ScopedAssign strict(strict_, has_use_strict(n.body));
    Base::visit_script(n);
  }

  // Declarations and expressions of plain functions; every other function
  // (methods, accessors) takes unique parameters.
  void visit_fn_decl(const ast::FnDecl& n) override {
    if (n.declare) {
      // Nothing of it is checked; a rule this walk shares it with reads it.
      ScopedAssign off(off_, true);
      Base::visit_fn_decl(n);
      return;
    }
    plain_next_ = true;
    this->visit_function(*n.function);
  }
  void visit_fn_expr(const ast::FnExpr& n) override {
    plain_next_ = true;
    this->visit_function(*n.function);
  }

  void visit_function(const ast::Function& n) override {
    bool plain = std::exchange(plain_next_, false);
    ScopedAssign strict(strict_, strict_ || (n.body && has_use_strict(n.body->stmts)));
    if (strict_ || !plain || !simple_params(n.params)) check(n.params);
    Base::visit_function(n);
  }

  void visit_arrow_expr(const ast::ArrowExpr& n) override {
    const ast::BlockStmt* body = n.body->get_block_stmt();
    ScopedAssign strict(strict_, strict_ || (body && has_use_strict(body->stmts)));
    check(n.params);
    Base::visit_arrow_expr(n);
  }

  void visit_constructor(const ast::Constructor& n) override {
    check(n.params);
    Base::visit_constructor(n);
  }

  void visit_class(const ast::Class& n) override {
    ScopedAssign strict(strict_, true);
    Base::visit_class(n);
  }

  Handler* handler = nullptr;

 private:
  template <class List>
  void check(const List& params) {
    if (!off_) check_param_bindings(handler ? *handler : HANDLER.get(), params);
  }

  bool strict_ = false;
  bool plain_next_ = false;
  bool off_ = false;
};

}  // namespace no_dupe_args_detail

using NoDupeArgs = no_dupe_args_detail::NoDupeArgsT<>;

}  // namespace quarn::lints
