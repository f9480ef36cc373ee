// The full optimizer's removal of bindings nobody reads: variable declarators,
// function and class declarations, trailing parameters and the names of functions
// called where they are written. The counts come from the usage analysis made at the start
// of the pass; a rewrite of the same pass only ever removes references, so a
// binding counted unused stays unused.
//
// What runs of a removed declarator's initialiser stays, in order.
#include <algorithm>
#include <type_traits>
#include <vector>

#include "optimizer.h"
#include "quarn/ecma/ast/build_shorthands.h"
#include "quarn/ecma/minifier/util.h"
#include "quarn/ecma/utils/ident_visitors.h"
#include "quarn/ecma/utils/pat_ids.h"

namespace quarn::minifier::full {

namespace b = ast::build;
using ast::Expr;
using ast::Stmt;

namespace {

// Whether `arguments` is named in a function body, arrows included (they
// share it), other functions not.
struct ArgumentsUse final : ast::Visit {
  bool used = false;
  void visit_ident(const ast::Ident& id) override { used |= id.sym == "arguments"; }
  void visit_function(const ast::Function&) override {}
  void visit_constructor(const ast::Constructor&) override {}
  void visit_getter_prop(const ast::GetterProp&) override {}
  void visit_setter_prop(const ast::SetterProp&) override {}
};

// A key computed from a literal converts without running code; a static
// member named "prototype" (only a computed key can name it) throws.
bool plain_key(const ast::PropName& k) {
  if (!k.is_computed()) return true;
  const Expr& e = *k.as_computed().expr;
  if (e.is_lit() && e.as_lit().is_str()) return e.as_lit().as_str().value != "prototype";
  return e.is_lit() && e.as_lit().is_num();
}

bool has_decorators(const ast::Function& f) {
  if (!f.decorators.empty()) return true;
  for (const ast::Param& p : f.params)
    if (!p.decorators.empty()) return true;
  return false;
}

}  // namespace

// Defining the class runs nothing anybody could see: no `extends` (which
// reads and checks the parent), no static block, no key computed from
// anything but a literal, no static value but one that does nothing, no
// decorator.
bool FullOptimizer::class_definition_inert(const ast::Class& c) const {
  if (c.super_class || !c.decorators.empty()) return false;
  auto inert_value = [&](const ast::Option<ast::Box<Expr>>& v, bool is_static) {
    return !is_static || !v || droppable(**v);
  };
  for (const ast::ClassMember& m : c.body) {
    switch (m.kind()) {
      case ast::ClassMember::Kind::Constructor:
        for (const ast::ParamOrTsParamProp& p : m.as_constructor().params)
          if (!p.is_param() || !p.as_param().decorators.empty()) return false;
        break;
      case ast::ClassMember::Kind::Method:
        if (!plain_key(m.as_method().key) || has_decorators(*m.as_method().function)) return false;
        break;
      case ast::ClassMember::Kind::PrivateMethod:
        if (has_decorators(*m.as_private_method().function)) return false;
        break;
      case ast::ClassMember::Kind::ClassProp: {
        const ast::ClassProp& p = m.as_class_prop();
        if (!plain_key(p.key) || !p.decorators.empty() || !inert_value(p.value, p.is_static))
          return false;
        break;
      }
      case ast::ClassMember::Kind::PrivateProp: {
        const ast::PrivateProp& p = m.as_private_prop();
        if (!p.decorators.empty() || !inert_value(p.value, p.is_static)) return false;
        break;
      }
      case ast::ClassMember::Kind::AutoAccessor: {
        const ast::AutoAccessor& p = m.as_auto_accessor();
        if ((p.key.is_public() && !plain_key(p.key.as_public())) || !p.decorators.empty() ||
            !inert_value(p.value, p.is_static))
          return false;
        break;
      }
      case ast::ClassMember::Kind::Empty:
      case ast::ClassMember::Kind::TsIndexSignature:
        break;
      default:
        return false;
    }
  }
  return true;
}

namespace {

bool is_string_stmt(const Stmt& s) {
  if (!s.is_expr()) return false;
  const Expr* e = &*s.as_expr().expr;
  while (e->is_paren()) e = &*e->as_paren().expr;
  return e->is_lit() && e->as_lit().is_str();
}

// The unit's declared names, whether an identifier is named `eval`, and
// which functions name `arguments` as `ArgumentsUse` sees it: one walk.
struct DeclaredNames final : ast::Visit {
  absl::flat_hash_set<Atom>& vars;
  absl::flat_hash_set<Atom>& lexical;
  absl::flat_hash_set<ast::Id>& in_cases;
  absl::flat_hash_map<const ast::Function*, bool>& arguments_named;
  const Atom eval_name{"eval"};
  const Atom arguments_name{"arguments"};
  bool names_eval = false;
  // The function whose `arguments` a name here would be: none in a
  // constructor, an accessor or a decorator, which no function's walk reads.
  bool* arguments_of = nullptr;
  DeclaredNames(absl::flat_hash_set<Atom>& v, absl::flat_hash_set<Atom>& l,
                absl::flat_hash_set<ast::Id>& c, absl::flat_hash_map<const ast::Function*, bool>& a)
      : vars(v), lexical(l), in_cases(c), arguments_named(a) {}
  void visit_ident(const ast::Ident& id) override {
    names_eval |= id.sym == eval_name;
    if (arguments_of && id.sym == arguments_name) *arguments_of = true;
  }
  template <class Walk>
  void in_function(bool* own, Walk walk) {
    bool* outer = std::exchange(arguments_of, own);
    walk();
    arguments_of = outer;
  }
  void visit_function(const ast::Function& n) override {
    in_function(nullptr, [&] { visit_decorators(n.decorators); });
    bool named = false;
    in_function(&named, [&] {
      visit_params(n.params);
      visit_opt_block_stmt(n.body);
    });
    // Filled after the walk: the table may grow inside it.
    arguments_named.insert_or_assign(&n, named);
  }
  void visit_constructor(const ast::Constructor& n) override {
    in_function(nullptr, [&] { ast::Visit::visit_constructor(n); });
  }
  void visit_getter_prop(const ast::GetterProp& n) override {
    in_function(nullptr, [&] { ast::Visit::visit_getter_prop(n); });
  }
  void visit_setter_prop(const ast::SetterProp& n) override {
    in_function(nullptr, [&] { ast::Visit::visit_setter_prop(n); });
  }
  void visit_switch_stmt(const ast::SwitchStmt& n) override {
    for (const ast::SwitchCase& c : n.cases)
      for (const Stmt& s : c.cons) {
        if (!s.is_decl()) continue;
        const ast::Decl& d = s.as_decl();
        if (d.is_class()) in_cases.insert(ast::to_id(d.as_class().ident));
        if (d.is_var() && d.as_var()->kind != ast::VarDeclKind::Var)
          for (const ast::VarDeclarator& v : d.as_var()->decls)
            utils::for_each_pat_binding_ident(
                v.name, [&](const ast::Ident& id) { in_cases.insert(ast::to_id(id)); });
      }
    ast::Visit::visit_switch_stmt(n);
  }
  void visit_var_decl(const ast::VarDecl& n) override {
    auto& names = n.kind == ast::VarDeclKind::Var ? vars : lexical;
    for (const ast::VarDeclarator& d : n.decls)
      utils::for_each_pat_binding_ident(d.name,
                                        [&](const ast::Ident& id) { names.insert(id.sym); });
    ast::Visit::visit_var_decl(n);
  }
  void visit_fn_decl(const ast::FnDecl& n) override {
    lexical.insert(n.ident.sym);
    ast::Visit::visit_fn_decl(n);
  }
  void visit_class_decl(const ast::ClassDecl& n) override {
    lexical.insert(n.ident.sym);
    ast::Visit::visit_class_decl(n);
  }
};

}  // namespace

std::vector<Span> directive_spans(const ast::Vec<Stmt>& stmts) {
  std::vector<Span> spans;
  for (const Stmt& s : stmts) {
    if (!is_string_stmt(s)) break;
    spans.push_back(ast::span_of(s));
  }
  return spans;
}

bool drop_strings_moved_into_directives(ast::Vec<Stmt>& stmts,
                                        const std::vector<Span>& directives) {
  uint32_t lead = 0;
  bool moved = false;
  while (lead < stmts.size() && is_string_stmt(stmts[lead])) {
    Span span = ast::span_of(stmts[lead]);
    moved |= std::find(directives.begin(), directives.end(), span) == directives.end();
    ++lead;
  }
  if (!moved) return false;
  uint32_t w = 0;
  for (uint32_t r = 0; r < stmts.size(); ++r) {
    if (r < lead &&
        std::find(directives.begin(), directives.end(), ast::span_of(stmts[r])) == directives.end())
      continue;
    if (w != r) stmts[w] = std::move(stmts[r]);
    ++w;
  }
  stmts.truncate(w);
  return true;
}

void FullOptimizer::analyze_unit(const ast::Program& unit) {
  if (!options_.unused && !options_.reduce_vars && !options_.collapse_vars &&
      options_.inline_ == 0 && !options_.hoist_props)
    return;
  if (given_usage_) {
    data_ = given_usage_;
  } else {
    own_usage_ = usage_analyzer::analyze_usage(unit, eval_.unresolved_ctxt);
    data_ = &own_usage_;
  }
  DeclaredNames names(var_names_, lexical_names_, case_lexical_names_, arguments_named_);
  if (const ast::Module* m = unit.get_module())
    names.visit_module(*m);
  else
    names.visit_script(unit.as_script());
  names_eval_ = names.names_eval;
}

bool FullOptimizer::binding_unused(const ast::Ident& id) const {
  if (!options_.unused || ctx_.exported || ctx_.asm_code) return false;
  // Names reached by eval or through a with object are not all counted.
  if (data_->top.has_eval_call || data_->top.has_with_stmt) return false;
  if (id.sym == "arguments") return false;
  const usage_analyzer::VarUsage* u = data_->find(ast::to_id(id));
  // A function expression's name is bound by the function, not declared;
  // the function's own reads of it count as recursion, not as references.
  const bool expression_name =
      u && u->is_function_expression_name && !u->declared && !u->recursive_use;
  if (!u || !(u->declared || expression_name) || u->exported || u->is_catch_parameter ||
      u->reference_count != 0)
    return false;
  // Declared twice: a redeclaration the engine may reject must stay to be seen.
  if (!expression_name && u->declaration_count != 1) return false;
  if (var_names_.contains(id.sym) && lexical_names_.contains(id.sym)) return false;
  if (id.ctxt == top_level_ctxt_) {
    if (!options_.module_ && !options_.top_level() && options_.top_retain.empty()) return false;
    for (const Atom& name : options_.top_retain)
      if (name == id.sym) return false;
  }
  return true;
}

// A name of a pattern that nobody reads, with a default (if any) that runs
// nothing. A `var` naming a parameter writes it, which `arguments` may show.
bool FullOptimizer::unused_pattern_leaf(const ast::Pat& p) const {
  const ast::Pat* leaf = &p;
  if (const ast::AssignPat* a = p.get_assign()) {
    if (!droppable(*a->right)) return false;
    leaf = &*a->left;
  }
  return leaf->is_ident() && unused_pattern_name(leaf->as_ident().id);
}

bool FullOptimizer::unused_pattern_name(const ast::Ident& id) const {
  const usage_analyzer::VarUsage* u = data_->find(ast::to_id(id));
  return u && !u->is_parameter && binding_unused(id);
}

// The parts of a destructuring pattern that bind names nobody reads, only
// where reading them is not seen (`reads_free`): an array element becomes a
// hole, so the iteration takes the same steps (a hole skips only the read of
// the step's `value`); an object property goes, but never beside a rest,
// whose object would then hold it. The pattern itself stays, so
// destructuring null or undefined still throws.
bool FullOptimizer::pure_call(const Expr& e) const {
  if (!marks_) return false;
  SyntaxContext c = e.is_call()         ? e.as_call().ctxt
                    : e.is_new()        ? e.as_new().ctxt
                    : e.is_tagged_tpl() ? e.as_tagged_tpl().ctxt
                                        : SyntaxContext::empty();
  return (e.is_call() || e.is_new() || e.is_tagged_tpl()) && c.has_mark(marks_->pure);
}

// An array pattern of holes only, or an object pattern without properties.
bool FullOptimizer::binds_nothing(const ast::Pat& p) const {
  if (const ast::ArrayPat* a = p.get_array()) {
    for (const ast::Option<ast::Pat>& el : a->elems)
      if (el) return false;
    return true;
  }
  const ast::ObjectPat* o = p.get_object();
  return o && o->props.empty();
}

bool FullOptimizer::drop_unused_pattern_parts(ast::Pat& pat, bool reads_free) {
  bool any = false;
  const bool nested_reads_free =
      options_.pure_getters.kind == PureGetterOption::Kind::Bool && options_.pure_getters.flag;
  if (ast::ArrayPat* a = pat.get_array()) {
    for (ast::Option<ast::Pat>& el : a->elems) {
      if (!el || el->is_rest()) continue;
      if (reads_free && unused_pattern_leaf(*el)) {
        el.reset();
        any = true;
        continue;
      }
      any |= drop_unused_pattern_parts(*el, nested_reads_free);
    }
    return any;
  }
  ast::ObjectPat* o = pat.get_object();
  if (!o) return false;
  for (const ast::ObjectPatProp& p : o->props)
    if (p.is_rest()) return false;
  uint32_t w = 0;
  for (uint32_t r = 0; r < o->props.size(); ++r) {
    ast::ObjectPatProp& p = o->props[r];
    bool drop = false;
    if (ast::KeyValuePatProp* kv = p.get_key_value()) {
      if (!kv->key.is_computed()) {
        if (reads_free && unused_pattern_leaf(*kv->value))
          drop = true;
        else
          any |= drop_unused_pattern_parts(*kv->value, nested_reads_free);
      }
    } else if (ast::AssignPatProp* ap = p.get_assign()) {
      drop =
          reads_free && (!ap->value || droppable(**ap->value)) && unused_pattern_name(ap->key.id);
    }
    if (drop) {
      any = true;
      continue;
    }
    if (w != r) o->props[w] = std::move(o->props[r]);
    ++w;
  }
  o->props.truncate(w);
  return any;
}

void FullOptimizer::drop_unused_declarators(Stmt& s) {
  if (!s.is_decl() || !s.as_decl().is_var()) return;
  ast::VarDecl& decl = *s.as_decl().as_var();
  for (ast::VarDeclarator& d : decl.decls) {
    drop_needless_fn_expr_name(d);
    prune_unread_properties(d);
  }
  uint32_t n = decl.decls.size();
  // From the last: whether the effects of a dropped initialiser have a place
  // after i (the next initialiser kept, or after the statement).
  std::vector<bool> drop(n, false);
  bool sink = true;
  bool any = false;
  for (uint32_t i = n; i-- > 0;) {
    ast::VarDeclarator& d = decl.decls[i];
    bool unused = false;
    // A value annotated as pure may be read for nothing: a pattern left
    // without a binding takes its declarator with it.
    bool emptied = false;
    if (!d.name.is_ident() && d.init && options_.unused) {
      const bool pure_value = pure_call(**d.init);
      bool reads_free = (options_.pure_getters.kind == PureGetterOption::Kind::Bool &&
                         options_.pure_getters.flag) ||
                        pure_value || !must_keep_property_read(**d.init, false, false);
      if (drop_unused_pattern_parts(d.name, reads_free)) changed_ = true;
      emptied = pure_value && binds_nothing(d.name);
    }
    if (d.name.is_ident()) {
      const ast::Ident& id = d.name.as_ident().id;
      // A `var` that names a parameter writes it, and `arguments` may show it.
      const usage_analyzer::VarUsage* u = data_->find(ast::to_id(id));
      // A value that reads the name itself would read it undeclared once
      // its effects are all that stays (`var a = a`).
      unused = u && !u->is_parameter && binding_unused(id) &&
               !(d.init && (*d.init)->is_fn() && (*d.init)->as_fn().function->is_async) &&
               !(d.init && utils::ident_is_used(**d.init, ast::to_id(id)));
    }
    unused |= emptied;
    if (!unused && d.init && d.name.is_ident()) drop_unread_initializer(d, decl.kind);
    bool effects = d.init && !pure(**d.init);
    drop[i] = unused && (!effects || sink);
    // `var a` without a value does nothing when it runs: effects pass it.
    bool transparent = !d.init && decl.kind == ast::VarDeclKind::Var && d.name.is_ident();
    if (!drop[i] && !transparent) sink = d.init.has_value();
    any |= drop[i];
  }
  if (!any) return;
  changed_ = true;
  ast::Vec<ast::Box<Expr>> effects;
  ast::Vec<ast::VarDeclarator> kept;
  // Nothing kept so far runs anything: the effects may go before the statement.
  bool first_live = true;
  for (uint32_t i = 0; i < n; ++i) {
    ast::VarDeclarator& d = decl.decls[i];
    if (drop[i]) {
      if (d.init) {
        drop_unused_value(**d.init);
        if (!(*d.init)->is_invalid()) effects.push_back(std::move(*d.init));
      }
      continue;
    }
    bool transparent = !d.init && decl.kind == ast::VarDeclKind::Var && d.name.is_ident();
    if (!effects.empty() && d.init && first_live) {
      Expr before = effects.size() == 1
                        ? std::move(*effects[0])
                        : b::expr_seq({.span = decl.span, .exprs = std::move(effects)});
      stmts_before_.push_back(b::stmt_expr(b::boxed(std::move(before)), {.span = decl.span}));
      effects = {};
    }
    first_live &= transparent;
    if (!effects.empty() && d.init) {
      // What ran before this declarator runs before its initialiser.
      effects.push_back(std::move(*d.init));
      d.init = b::boxed(b::expr_seq({.span = d.span, .exprs = std::move(effects)}));
      effects = {};
    }
    kept.push_back(std::move(d));
  }
  decl.decls = std::move(kept);
  if (effects.empty()) return;
  Expr rest = effects.size() == 1 ? std::move(*effects[0])
                                  : b::expr_seq({.span = decl.span, .exprs = std::move(effects)});
  stmts_after_.push_back(b::stmt_expr(b::boxed(std::move(rest)), {.span = decl.span}));
}

// A name written again but never read: its first value is never seen, so
// only what running it does stays (`let c = 1; c = 2;` is `let c = null;
// c = 2;`, `var a = f(); a = 2;` keeps `f()`).
bool FullOptimizer::binding_unread_but_written(const ast::Ident& id) const {
  if (!options_.unused || ctx_.exported || ctx_.asm_code) return false;
  if (data_->top.has_eval_call || data_->top.has_with_stmt) return false;
  if (id.sym == "arguments") return false;
  const usage_analyzer::VarUsage* u = data_->find(ast::to_id(id));
  if (!u || !u->declared || u->exported || u->is_catch_parameter || u->is_parameter ||
      u->declaration_count != 1 || u->use_count != 0 || u->reference_count == 0 ||
      !(u->reassigned || u->property_write_count > 0))
    return false;
  if (var_names_.contains(id.sym) && lexical_names_.contains(id.sym)) return false;
  if (id.ctxt == top_level_ctxt_) {
    if (!options_.module_ && !options_.top_level() && options_.top_retain.empty()) return false;
    for (const Atom& name : options_.top_retain)
      if (name == id.sym) return false;
  }
  return true;
}

void FullOptimizer::drop_unread_initializer(ast::VarDeclarator& d, ast::VarDeclKind kind) {
  const ast::Ident& id = d.name.as_ident().id;
  Expr& init = **d.init;
  const bool lexical = kind != ast::VarDeclKind::Var;
  if (lexical && init.is_lit() && init.as_lit().is_null()) return;
  if (init.is_fn() && init.as_fn().function->is_async) return;
  // The usage data answers for most names before the walk of the value.
  if (!binding_unread_but_written(id) || utils::ident_is_used(init, ast::to_id(id))) return;
  Span span = ast::span_of(init);
  drop_unused_value(init);
  if (!init.is_invalid()) return;
  if (lexical)
    init = b::expr_lit(b::lit_null({.span = span}));
  else
    d.init = {};
  changed_ = true;
}

// `var f = function f() {}` names the function `f` without its own name
// too; a different name stays, as `name` shows it.
void FullOptimizer::drop_needless_fn_expr_name(ast::VarDeclarator& d) {
  if (!options_.unused || options_.hoist_props || options_.keep_fnames) return;
  if (!d.name.is_ident() || !d.init || !(*d.init)->is_fn()) return;
  ast::FnExpr& f = (*d.init)->as_fn();
  if (!f.ident || f.ident->sym != d.name.as_ident().id.sym || !binding_unused(*f.ident)) return;
  f.ident = {};
  changed_ = true;
}

template <class Item>
void FullOptimizer::drop_unused_fn_decls(ast::Vec<Item>& items) {
  if (!options_.unused) return;
  std::vector<Span> directives;
  if constexpr (std::is_same_v<Item, Stmt>) directives = directive_spans(items);
  // A name the default export declares too is a redeclaration the engine
  // must still see.
  absl::flat_hash_set<Atom> default_names;
  if constexpr (std::is_same_v<Item, ast::ModuleItem>) {
    for (const Item& item : items) {
      const ast::ModuleDecl* m = item.get_module_decl();
      if (!m || !m->is_export_default_decl()) continue;
      const ast::DefaultDecl& d = m->as_export_default_decl().decl;
      if (d.is_fn() && d.as_fn().ident) default_names.insert(d.as_fn().ident->sym);
      if (d.is_class() && d.as_class().ident) default_names.insert(d.as_class().ident->sym);
    }
  }
  auto unused = [&](const ast::Ident& id) {
    return !default_names.contains(id.sym) && binding_unused(id);
  };
  uint32_t w = 0;
  for (uint32_t r = 0; r < items.size(); ++r) {
    Stmt* s = stmt_of(items[r]);
    if (s && s->is_decl() && s->as_decl().is_fn() && !s->as_decl().as_fn().declare &&
        unused(s->as_decl().as_fn().ident)) {
      changed_ = true;
      continue;
    }
    if (s && s->is_decl() && s->as_decl().is_class() && !s->as_decl().as_class().declare &&
        unused(s->as_decl().as_class().ident) &&
        class_definition_inert(*s->as_decl().as_class().class_)) {
      changed_ = true;
      continue;
    }
    if (w != r) items[w] = std::move(items[r]);
    ++w;
  }
  items.truncate(w);
  if constexpr (std::is_same_v<Item, Stmt>) drop_strings_moved_into_directives(items, directives);
}

template void FullOptimizer::drop_unused_fn_decls(ast::Vec<Stmt>&);
template void FullOptimizer::drop_unused_fn_decls(ast::Vec<ast::ModuleItem>&);

// Asked as a function's visit starts, before anything in it changed: the
// unit's walk answers for the functions it saw.
bool FullOptimizer::names_arguments(const ast::Function& f) const {
  if (!f.body) return false;
  if (auto it = arguments_named_.find(&f); it != arguments_named_.end()) return it->second;
  ArgumentsUse args;
  args.visit_block_stmt(*f.body);
  for (const ast::Param& p : f.params) args.visit_param(p);
  return args.used;
}

void FullOptimizer::drop_unused_params(ast::Function& f) {
  if (options_.keep_fargs || !options_.unused || !f.body || parameters_aliased_) return;
  uint32_t n = f.params.size();
  while (n > 0) {
    const ast::Param& p = f.params[n - 1];
    if (!p.decorators.empty() || !p.pat.is_ident() || !binding_unused(p.pat.as_ident().id)) break;
    --n;
  }
  if (n == f.params.size()) return;
  f.params.truncate(n);
  changed_ = true;
}

// Arrows have no `arguments` of their own.
void FullOptimizer::drop_unused_arrow_params(ast::ArrowExpr& n) {
  if (options_.keep_fargs || !options_.unused) return;
  uint32_t k = n.params.size();
  while (k > 0 && n.params[k - 1].is_ident() && binding_unused(n.params[k - 1].as_ident().id)) --k;
  if (k == n.params.size()) return;
  n.params.truncate(k);
  changed_ = true;
}

// A function called where it is written is reached, once running, only
// through `arguments.callee`: its name, which `name` shows, goes only there.
void FullOptimizer::drop_unused_callee_name(ast::CallExpr& n) {
  if (options_.keep_fnames || !n.callee.is_expr() || !n.callee.as_expr()->is_fn()) return;
  ast::FnExpr& f = n.callee.as_expr()->as_fn();
  if (!f.ident || !f.function->body || !binding_unused(*f.ident)) return;
  ArgumentsUse args;
  args.visit_block_stmt(*f.function->body);
  for (const ast::Param& p : f.function->params) args.visit_param(p);
  if (args.used) return;
  f.ident = {};
  changed_ = true;
}

}  // namespace quarn::minifier::full
