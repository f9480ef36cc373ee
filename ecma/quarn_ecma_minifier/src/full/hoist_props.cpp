// Splitting a local object literal into one variable per property:
// `var o = {a: 1, b: x}; f(o.a, o.b)` becomes `var o_a = 1, o_b = x;
// f(o_a, o_b)`. The declarator is split here; the reads go through the
// collected-value replacer (replacers.cpp).
//
// The object must never be seen as an object: every use of the name is a
// read of one of its own properties by a fixed name, after the declaration
// ran. One walk of the body checks every candidate of the function at once.
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "optimizer.h"
#include "quarn/ecma/ast/build_shorthands.h"
#include "quarn/ecma/minifier/util.h"
#include "quarn/ecma/utils/directives.h"

namespace quarn::minifier::full {

namespace b = ast::build;
using ast::Expr;

namespace {

const Expr& unparen(const Expr& e) {
  const Expr* p = &e;
  while (p->is_paren()) p = &*p->as_paren().expr;
  return *p;
}

// `this` read outside nested non-arrow functions.
struct ThisUse final : ast::Visit {
  bool found = false;
  void visit_this_expr(const ast::ThisExpr&) override { found = true; }
  void visit_function(const ast::Function&) override {}
};

struct ValueRules {
  bool keep_fnames = false;
  bool keep_classnames = false;
};

// A value that, held by a variable of its own, is built at the same time
// and reads the same. Functions that read `this` would lose their receiver.
bool is_hoistable_value(const Expr& v, const ValueRules& rules) {
  const Expr* e = &v;
  while (e->is_unary()) {
    ast::UnaryOp op = e->as_unary().op;
    if (op != ast::UnaryOp::Bang && op != ast::UnaryOp::TypeOf && op != ast::UnaryOp::Void) {
      // A negative number is a constant too.
      if (op == ast::UnaryOp::Minus && e->as_unary().arg->is_lit() &&
          e->as_unary().arg->as_lit().is_num())
        return true;
      return false;
    }
    e = &*e->as_unary().arg;
  }
  switch (e->kind()) {
    case Expr::Kind::Ident:
    case Expr::Kind::Lit:
      return true;
    // Their inferred name is the property's; it is the variable's after.
    case Expr::Kind::Arrow:
      return !rules.keep_fnames;
    case Expr::Kind::Class:
      return !rules.keep_classnames;
    case Expr::Kind::Fn: {
      if (rules.keep_fnames) return false;
      const ast::Function& f = *e->as_fn().function;
      if (!f.body) return true;
      ThisUse t;
      t.visit_block_stmt(*f.body);
      for (const ast::Param& p : f.params) t.visit_param(p);
      return !t.found;
    }
    case Expr::Kind::Array:
      for (const ast::Option<ast::ExprOrSpread>& el : e->as_array().elems)
        if (el && (el->spread || !is_hoistable_value(*el->expr, rules))) return false;
      return true;
    case Expr::Kind::Object:
      for (const ast::PropOrSpread& p : e->as_object().props) {
        if (p.is_spread()) return false;
        const ast::Prop& prop = *p.as_prop();
        if (prop.is_shorthand()) continue;
        if (!prop.is_key_value()) return false;
        const ast::KeyValueProp& kv = prop.as_key_value();
        if (kv.key.is_computed()) return false;
        if (!is_hoistable_value(*kv.value, rules)) return false;
      }
      return true;
    default:
      return false;
  }
}

// What may be done with a property's value once it is a variable.
struct PropUse {
  Atom name;
  // `o.p()` binds no `this` that the value reads.
  bool callable = false;
  // An anonymous function or class is named after the property: it may only
  // be called, where its name cannot be seen.
  bool calls_only = false;
};

PropUse prop_use(Atom name, const Expr& v) {
  PropUse u{name};
  if (v.is_arrow()) {
    u.callable = true;
    u.calls_only = true;
  } else if (v.is_fn()) {
    u.callable = true;
    // `arguments.callee` reaches the function itself.
    struct Arguments final : ast::Visit {
      bool found = false;
      void visit_ident(const ast::Ident& i) override { found |= i.sym == "arguments"; }
      void visit_function(const ast::Function&) override {}
    };
    const ast::FnExpr& f = v.as_fn();
    if (!f.ident) {
      Arguments a;
      if (f.function->body) a.visit_block_stmt(*f.function->body);
      u.calls_only = true;
      if (a.found) u.callable = false;
    }
  } else if (v.is_class()) {
    // `new o.C()` shows the name through the instance's constructor.
    u.calls_only = !v.as_class().ident.has_value();
  }
  return u;
}

// The variable's name joined to the key must still spell a name.
bool name_part(const Atom& key) {
  for (char c : key.str()) {
    bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
              c == '_' || c == '$';
    if (!ok) return false;
  }
  return true;
}

Atom alias_name(const Atom& var, const Atom& key) {
  return Atom(std::string(var.str()) + "_" + std::string(key.str()));
}

struct Candidate {
  ast::Id id;
  uint32_t stmt = 0;
  uint32_t decl = 0;
  std::vector<PropUse> props;
  bool declared = false;
  bool bad = false;
  uint32_t reads = 0;

  const PropUse* find(const Atom& name) const {
    for (const PropUse& p : props)
      if (p.name == name) return &p;
    return nullptr;
  }
};

// The properties of a literal that may each move into a variable: plain,
// fixed names, each once, no `__proto__`.
// The name of a key written as a name or a string; none for other keys.
std::optional<Atom> plain_key(const ast::PropName& k) {
  if (k.is_ident()) return k.as_ident().sym;
  if (k.is_str()) return k.as_str().value;
  return std::nullopt;
}

std::optional<std::vector<PropUse>> split_props(const ast::ObjectLit& o, const ValueRules& rules) {
  std::vector<PropUse> out;
  for (const ast::PropOrSpread& p : o.props) {
    if (p.is_spread()) return std::nullopt;
    const ast::Prop& prop = *p.as_prop();
    Atom name;
    const Expr* value = nullptr;
    if (prop.is_shorthand()) {
      name = prop.as_shorthand().sym;
    } else if (prop.is_key_value()) {
      const ast::KeyValueProp& kv = prop.as_key_value();
      std::optional<Atom> key = plain_key(kv.key);
      if (!key) return std::nullopt;
      name = *key;
      if (!is_hoistable_value(*kv.value, rules)) return std::nullopt;
      value = &unparen(*kv.value);
    } else {
      return std::nullopt;
    }
    // What conversions call (a method turned into an arrow) keeps the
    // object whole, as the method did.
    if (name == "__proto__" || name == "toString" || name == "valueOf" || !name_part(name))
      return std::nullopt;
    for (const PropUse& seen : out)
      if (seen.name == name) return std::nullopt;
    out.push_back(value ? prop_use(name, *value) : PropUse{name});
  }
  if (out.empty()) return std::nullopt;
  return out;
}

// One walk over the function: every use of a candidate that is not a
// fixed-name read of one of its properties after its declarator ran sets
// it apart.
class UseScan final : public ast::Visit {
 public:
  explicit UseScan(std::vector<Candidate>& cands) : cands_(cands) {
    for (uint32_t i = 0; i < cands_.size(); ++i) {
      ctxts_.add(cands_[i].id.ctxt);
      auto [it, fresh] = index_.try_emplace(cands_[i].id, i);
      // Declared twice: neither is the only value.
      if (!fresh) {
        cands_[i].bad = true;
        cands_[it->second].bad = true;
      }
    }
  }

  // `with` or a use of `eval` may reach any name.
  bool poisoned = false;
  // No candidate is used inside a nested function and no `eval` or `with`
  // is there: their bodies hold nothing the scan looks for.
  bool skip_bodies = false;

  void declared(const Candidate& c) { cands_[index_.at(c.id)].declared = true; }

  void visit_expr(const Expr& e) override {
    if (const ast::MemberExpr* m = e.get_member()) {
      if (Candidate* k = cand_of(*m->obj)) {
        std::optional<Atom> name = fixed_name(m->prop);
        const PropUse* p = name ? k->find(*name) : nullptr;
        // A function declared first may run before the declarator.
        if (!p || !k->declared || in_target_ || hoisted_fn_depth_ > 0 ||
            (p->calls_only && &e != callee_))
          k->bad = true;
        else
          ++k->reads;
        if (m->prop.is_computed()) visit_expr(*m->prop.as_computed().expr);
        return;
      }
    }
    if (const ast::UpdateExpr* u = e.get_update()) mark_member(*u->arg);
    if (e.is_unary() && e.as_unary().op == ast::UnaryOp::Delete) mark_member(*e.as_unary().arg);
    // `o.f()` calls with `this` bound to the object.
    if (const ast::CallExpr* c = e.get_call(); c && c->callee.is_expr())
      check_call(*c->callee.as_expr());
    if (e.is_tagged_tpl()) check_call(*e.as_tagged_tpl().tag);
    ast::Visit::visit_expr(e);
  }
  void visit_opt_call(const ast::OptCall& n) override {
    check_call(*n.callee);
    ast::Visit::visit_opt_call(n);
  }
  void visit_ident(const ast::Ident& i) override {
    if (Candidate* k = cand_of_id(i)) k->bad = true;
    if (i.sym == "eval") poisoned = true;
  }
  void visit_assign_target_pat(const ast::AssignTargetPat& n) override {
    bool saved = std::exchange(in_target_, true);
    ast::Visit::visit_assign_target_pat(n);
    in_target_ = saved;
  }
  void visit_for_head(const ast::ForHead& n) override {
    bool saved = std::exchange(in_target_, true);
    ast::Visit::visit_for_head(n);
    in_target_ = saved;
  }
  void visit_with_stmt(const ast::WithStmt& n) override {
    poisoned = true;
    ast::Visit::visit_with_stmt(n);
  }
  void visit_fn_decl(const ast::FnDecl& n) override {
    ++hoisted_fn_depth_;
    ast::Visit::visit_fn_decl(n);
    --hoisted_fn_depth_;
  }
  void visit_function(const ast::Function& n) override {
    if (!skip_bodies) return ast::Visit::visit_function(n);
    visit_params(n.params);
    visit_decorators(n.decorators);
  }
  void visit_arrow_expr(const ast::ArrowExpr& n) override {
    if (!skip_bodies) return ast::Visit::visit_arrow_expr(n);
    visit_pats(n.params);
  }

 private:
  Candidate* cand_of_id(const ast::Ident& i) {
    if (!ctxts_.may_hold(i.ctxt)) return nullptr;
    auto it = index_.find(ast::to_id(i));
    return it == index_.end() ? nullptr : &cands_[it->second];
  }
  Candidate* cand_of(const Expr& e) {
    const Expr& u = unparen(e);
    return u.is_ident() ? cand_of_id(u.as_ident()) : nullptr;
  }
  void mark_member(const Expr& e) {
    const Expr& u = unparen(e);
    if (!u.is_member()) return;
    if (Candidate* k = cand_of(*u.as_member().obj)) k->bad = true;
  }
  void check_call(const Expr& callee) {
    const Expr& u = unparen(callee);
    if (!u.is_member()) return;
    Candidate* k = cand_of(*u.as_member().obj);
    if (!k) return;
    std::optional<Atom> name = fixed_name(u.as_member().prop);
    const PropUse* p = name ? k->find(*name) : nullptr;
    if (!p || !p->callable) k->bad = true;
    callee_ = &u;
  }

  std::vector<Candidate>& cands_;
  absl::flat_hash_map<ast::Id, uint32_t> index_;
  FewContexts ctxts_;
  bool in_target_ = false;
  uint32_t hoisted_fn_depth_ = 0;
  // The member being called, seen next.
  const Expr* callee_ = nullptr;
};

// The names of `this.x` read anywhere inside (nested functions included: one
// may be called with the object as its receiver); none when `this` is read
// by a key that is not fixed or passed on.
struct ThisPropNames final : ast::Visit {
  absl::flat_hash_set<Atom> names;
  bool failed = false;
  void visit_member_expr(const ast::MemberExpr& n) override {
    if (unparen(*n.obj).is_this()) {
      if (n.prop.is_ident())
        names.insert(n.prop.as_ident().sym);
      else if (n.prop.is_computed())
        failed = true;
    }
    ast::Visit::visit_member_expr(n);
  }
  void visit_call_expr(const ast::CallExpr& n) override {
    if (n.callee.is_expr()) {
      const Expr& c = unparen(*n.callee.as_expr());
      if (c.is_this() || (c.is_member() && unparen(*c.as_member().obj).is_this())) failed = true;
    }
    for (const ast::ExprOrSpread& a : n.args)
      if (unparen(*a.expr).is_this()) failed = true;
    ast::Visit::visit_call_expr(n);
  }
};

// A value that is never a function defined elsewhere.
bool built_here(const Expr& v) {
  const Expr& e = unparen(v);
  switch (e.kind()) {
    case Expr::Kind::Lit:
    case Expr::Kind::Tpl:
    case Expr::Kind::Array:
    case Expr::Kind::Object:
    case Expr::Kind::Fn:
    case Expr::Kind::Arrow:
    case Expr::Kind::Class:
    case Expr::Kind::Unary:
      return true;
    case Expr::Kind::Bin: {
      ast::BinaryOp op = e.as_bin().op;
      return op != ast::BinaryOp::LogicalAnd && op != ast::BinaryOp::LogicalOr &&
             op != ast::BinaryOp::NullishCoalescing;
    }
    default:
      return false;
  }
}

}  // namespace

// `var o = {a: 1, b: 2}` read only as `o.a` loses `b`: the object is never
// seen whole, so a property nobody reads by name is never read.
void FullOptimizer::prune_unread_properties(ast::VarDeclarator& d) {
  if (!options_.hoist_props || ctx_.exported || ctx_.asm_code) return;
  if (!d.name.is_ident() || !d.init || !(*d.init)->is_object()) return;
  const ast::Ident& id = d.name.as_ident().id;
  if (id.ctxt == top_level_ctxt_) {
    if (!options_.module_ && !options_.top_level() && options_.top_retain.empty()) return;
    if (retained(id.sym)) return;
  }
  // Names reached by eval or through a with object are not all counted.
  if (data_->top.has_eval_call || data_->top.has_with_stmt) return;
  const usage_analyzer::VarUsage* u = data_->find(ast::to_id(id));
  // A parameter's object is seen through `arguments` too.
  if (!u || !u->declared || u->is_parameter || u->exported || u->dynamic_key_access ||
      u->used_as_reference || u->recursive_use)
    return;
  ast::ObjectLit& o = (*d.init)->as_object();
  ThisPropNames this_names;
  absl::flat_hash_set<Atom> defined;
  for (const ast::PropOrSpread& p : o.props) {
    if (p.is_spread()) return;
    const ast::Prop& prop = *p.as_prop();
    Atom name;
    // A name may hold a function that reads `this`, and `o.p()` passes the
    // object: only values built here are known not to.
    if (prop.is_shorthand()) {
      return;
    } else if (prop.is_key_value()) {
      const ast::KeyValueProp& kv = prop.as_key_value();
      std::optional<Atom> key = plain_key(kv.key);
      if (!key) return;
      name = *key;
      if (!pure(*kv.value) || !built_here(*kv.value)) return;
    } else {
      return;
    }
    // Conversions and the prototype read these without naming the variable.
    if (name == "toString" || name == "valueOf" || name == "__proto__") return;
    ThisUse t;
    this_names.visit_prop(prop);
    t.visit_prop(prop);
    if (t.found) return;
    if (const ast::KeyValueProp* kv = prop.get_key_value()) {
      const Expr& v = unparen(*kv->value);
      if (v.is_fn() && v.as_fn().function->body) {
        ThisUse body;
        body.visit_block_stmt(*v.as_fn().function->body);
        for (const ast::Param& param : v.as_fn().function->params) body.visit_param(param);
        if (body.found) return;
      }
    }
    defined.insert(name);
  }
  if (this_names.failed) return;
  // A read of a property the literal lacks reaches the prototype.
  for (const auto& [name, count] : u->property_reads)
    if (count != 0 && !defined.contains(name)) return;
  uint32_t w = 0;
  for (uint32_t r = 0; r < o.props.size(); ++r) {
    const ast::Prop& prop = *o.props[r].as_prop();
    Atom name = prop.is_shorthand()                  ? prop.as_shorthand().sym
                : prop.as_key_value().key.is_ident() ? prop.as_key_value().key.as_ident().sym
                                                     : prop.as_key_value().key.as_str().value;
    if (!u->property_reads.contains(name) && !this_names.names.contains(name)) continue;
    if (w != r) o.props[w] = std::move(o.props[r]);
    ++w;
  }
  if (w == o.props.size()) return;
  o.props.truncate(w);
  changed_ = true;
}

bool FullOptimizer::retained(const Atom& name) const {
  for (const Atom& r : options_.top_retain)
    if (r == name) return true;
  return false;
}

template <class Item>
bool FullOptimizer::hoist_object_properties(ast::Vec<Item>& stmts,
                                            const std::function<void(ast::Visit&)>& params) {
  if (!options_.hoist_props || ctx_.exported || ctx_.asm_code) return false;
  ValueRules rules{options_.keep_fnames, options_.keep_classnames};
  // What the analysis saw already sets the scan's verdict: the object seen
  // whole or by a computed key, a property written, or no property read by
  // name. An alias's reads become its target's during the visit.
  auto ruled_out = [&](const ast::Id& id) {
    const usage_analyzer::VarUsage* u = data_->find(id);
    return u && !alias_targets_.contains(id) &&
           (u->used_as_reference || u->dynamic_key_access || u->property_write_count != 0 ||
            !u->has_property_access);
  };
  std::vector<Candidate> cands;
  for (uint32_t i = 0; i < stmts.size(); ++i) {
    const ast::Stmt* item = stmt_of(stmts[i]);
    if (!item) continue;
    const ast::Stmt& s = *item;
    // asm.js code keeps its shape.
    if (utils::is_use_asm_directive(s)) return false;
    if (!s.is_decl() || !s.as_decl().is_var()) continue;
    const ast::VarDecl& decl = *s.as_decl().as_var();
    if (decl.declare) continue;
    for (uint32_t d = 0; d < decl.decls.size(); ++d) {
      const ast::VarDeclarator& vd = decl.decls[d];
      if (!vd.name.is_ident() || !vd.init || !(*vd.init)->is_object()) continue;
      if (ruled_out(ast::to_id(vd.name.as_ident().id))) continue;
      auto props = split_props((*vd.init)->as_object(), rules);
      if (!props) continue;
      Candidate c;
      c.id = ast::to_id(vd.name.as_ident().id);
      if (c.id.ctxt == top_level_ctxt_ && retained(c.id.sym)) continue;
      c.stmt = i;
      c.decl = d;
      c.props = std::move(*props);
      cands.push_back(std::move(c));
    }
  }
  if (cands.empty()) return false;

  UseScan scan(cands);
  // What the analysis saw in nested functions holds for the scan's names:
  // an alias's reads become its target's during the visit.
  scan.skip_bodies = !names_eval_ && !data_->top.has_with_stmt;
  for (const Candidate& c : cands) {
    if (!scan.skip_bodies) break;
    const usage_analyzer::VarUsage* u = data_->find(c.id);
    if (!u || u->used_in_other_function || u->recursive_use || alias_targets_.contains(c.id))
      scan.skip_bodies = false;
  }
  params(scan);
  size_t next = 0;
  for (uint32_t i = 0; i < stmts.size(); ++i) {
    if (next == cands.size() || cands[next].stmt != i) {
      if constexpr (std::is_same_v<Item, ast::ModuleItem>)
        scan.visit_module_item(stmts[i]);
      else
        scan.visit_stmt(stmts[i]);
      continue;
    }
    const ast::VarDecl& decl = *stmt_of(stmts[i])->as_decl().as_var();
    for (uint32_t d = 0; d < decl.decls.size(); ++d) {
      if (next < cands.size() && cands[next].stmt == i && cands[next].decl == d) {
        // Its own value runs before it is declared.
        scan.visit_expr(**decl.decls[d].init);
        scan.declared(cands[next]);
        ++next;
      } else {
        scan.visit_var_declarator(decl.decls[d]);
      }
    }
  }
  if (scan.poisoned) return false;

  // Back to front, so the indices of earlier candidates stay.
  bool split_any = false;
  // One mark for the run; a joined name met twice (`o` with `a_b` and `o_a`
  // with `b`) takes one of its own.
  SyntaxContext shared = SyntaxContext::empty().apply_mark(Mark::fresh(Mark::root()));
  absl::flat_hash_set<Atom> joined;
  for (size_t c = cands.size(); c-- > 0;) {
    const Candidate& k = cands[c];
    if (k.bad || k.reads == 0) continue;
    ast::VarDecl& decl = *stmt_of(stmts[k.stmt])->as_decl().as_var();
    ast::VarDeclarator& vd = decl.decls[k.decl];
    bool clash = false;
    for (const PropUse& p : k.props) clash |= !joined.insert(alias_name(k.id.sym, p.name)).second;
    SyntaxContext fresh =
        clash ? SyntaxContext::empty().apply_mark(Mark::fresh(Mark::root())) : shared;
    ast::Vec<ast::VarDeclarator> split;
    for (ast::PropOrSpread& p : (*vd.init)->as_object().props) {
      ast::Prop& prop = *p.as_prop();
      Atom key;
      ast::Box<Expr> value;
      if (prop.is_shorthand()) {
        key = prop.as_shorthand().sym;
        value = b::boxed(Expr(ast::Ident(prop.as_shorthand())));
      } else {
        ast::KeyValueProp& kv = prop.as_key_value();
        key = kv.key.is_ident() ? kv.key.as_ident().sym : kv.key.as_str().value;
        value = std::move(kv.value);
      }
      ast::Ident alias = b::ident(alias_name(k.id.sym, key), {.ctxt = fresh});
      collected_.prop_aliases.insert_or_assign(std::make_pair(k.id, key), alias);
      split.push_back(b::var_declarator(b::pat_ident(alias), {.init = std::move(value)}));
    }
    ast::Vec<ast::VarDeclarator> rebuilt;
    for (uint32_t d = 0; d < decl.decls.size(); ++d) {
      if (d != k.decl) {
        rebuilt.push_back(std::move(decl.decls[d]));
        continue;
      }
      for (ast::VarDeclarator& n : split) rebuilt.push_back(std::move(n));
    }
    decl.decls = std::move(rebuilt);
    split_any = true;
  }
  changed_ |= split_any;
  return split_any;
}

template bool FullOptimizer::hoist_object_properties(ast::Vec<ast::Stmt>&,
                                                     const std::function<void(ast::Visit&)>&);
template bool FullOptimizer::hoist_object_properties(ast::Vec<ast::ModuleItem>&,
                                                     const std::function<void(ast::Visit&)>&);

void FullOptimizer::hoist_object_properties(ast::Function& f) {
  if (!f.body) return;
  bool split = hoist_object_properties(f.body->stmts, [&](ast::Visit& v) {
    for (const ast::Param& p : f.params) v.visit_param(p);
  });
  // Before anything copies the function.
  if (split) apply_collected_to_body(collected_, &f.body->stmts);
}

void FullOptimizer::hoist_object_properties(ast::ArrowExpr& n) {
  if (!n.body->is_block_stmt()) return;
  ast::Vec<ast::Stmt>& stmts = n.body->as_block_stmt().stmts;
  bool split = hoist_object_properties(stmts, [&](ast::Visit& v) {
    for (const ast::Pat& p : n.params) v.visit_pat(p);
  });
  if (split) apply_collected_to_body(collected_, &stmts);
}

// Top-level names are only the program's own under these options.
template <class Item>
void FullOptimizer::hoist_top_level_properties(ast::Vec<Item>& items) {
  if (!options_.toplevel && !options_.module_ && options_.top_retain.empty()) return;
  hoist_object_properties(items, [](ast::Visit&) {});
}

template void FullOptimizer::hoist_top_level_properties(ast::Vec<ast::Stmt>&);
template void FullOptimizer::hoist_top_level_properties(ast::Vec<ast::ModuleItem>&);

}  // namespace quarn::minifier::full
