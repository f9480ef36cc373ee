// The full optimizer's recording of the value a name is given once
// (declarators, assignments, dropped assignments) and its copying into the
// name's reads; reads in nested functions only when each runs after the
// value is given. A value read once goes to its read, the declarator with it.
//
// A value is recorded when the visit reaches it: the reads the visit meets
// later in the same function run after it (the analysis marks a name read
// first, or given its value under a branch). Reads from nested functions
// may run earlier, when hoisted: the walk of the declaring list before its
// visit finds those that all come later.
#include <charconv>
#include <optional>

#include "optimizer.h"
#include "quarn/ecma/minifier/util.h"

namespace quarn::minifier::full {

using ast::Expr;
using ast::Stmt;

namespace {

bool is_plain_lit(const Expr& e) {
  if (!e.is_lit()) return false;
  const ast::Lit& l = e.as_lit();
  return l.is_str() || l.is_bool() || l.is_null() || l.is_num() || l.is_big_int();
}

// Literals, `!`, `-` and `void` of one: what costs about a name to print.
bool is_copyable_value(const Expr& e) {
  if (is_plain_lit(e)) return true;
  if (!e.is_unary()) return false;
  const ast::UnaryExpr& u = e.as_unary();
  if (u.op == ast::UnaryOp::Void) return u.arg->is_lit() && u.arg->as_lit().is_num();
  if (u.op == ast::UnaryOp::Bang) return is_plain_lit(*u.arg);
  if (u.op == ast::UnaryOp::Minus) return u.arg->is_lit() && u.arg->as_lit().is_num();
  return false;
}

// An arrow whose call computes only reads and operators: a copy called
// where the name was unwraps to its body.
bool is_simple_arrow_body(const Expr& e) {
  if (e.is_ident()) return e.as_ident().sym != "arguments";
  if (e.is_lit()) return !e.as_lit().is_regex();
  if (e.is_member())
    return !e.as_member().prop.is_computed() && is_simple_arrow_body(*e.as_member().obj);
  if (e.is_unary())
    return e.as_unary().op != ast::UnaryOp::Delete && is_simple_arrow_body(*e.as_unary().arg);
  if (e.is_bin())
    return is_simple_arrow_body(*e.as_bin().left) && is_simple_arrow_body(*e.as_bin().right);
  return false;
}

bool is_simple_arrow(const Expr& e) {
  if (!e.is_arrow()) return false;
  const ast::ArrowExpr& a = e.as_arrow();
  if (a.is_async || a.is_generator || a.type_params) return false;
  for (const ast::Pat& p : a.params)
    if (!p.is_ident()) return false;
  if (a.body->is_expr()) return is_simple_arrow_body(*a.body->as_expr());
  const ast::BlockStmt& b = a.body->as_block_stmt();
  if (b.stmts.size() != 1 || !b.stmts[0].is_return()) return false;
  const ast::ReturnStmt& r = b.stmts[0].as_return();
  return !r.arg || is_simple_arrow_body(**r.arg);
}

// About how long the value prints.
size_t printed_length(const Expr& e) {
  if (e.is_unary())
    return 1 + printed_length(*e.as_unary().arg) + (e.as_unary().op == ast::UnaryOp::Void ? 4 : 0);
  const ast::Lit& l = e.as_lit();
  if (l.is_str()) return l.as_str().value.str().size() + 2;
  if (l.is_bool()) return 2;
  if (l.is_null()) return 4;
  if (l.is_num()) {
    char buf[32];
    auto r = std::to_chars(buf, buf + sizeof buf, l.as_num().value);
    size_t n = static_cast<size_t>(r.ptr - buf);
    // "0.5" prints ".5".
    if (n > 1 && buf[0] == '0' && buf[1] == '.') --n;
    return n;
  }
  return 8;
}

// The variables a list item declares: a statement's, or an exported one's.
const ast::VarDecl* var_decl_of(const Stmt& s) {
  return s.is_decl() && s.as_decl().is_var() ? &*s.as_decl().as_var() : nullptr;
}
const ast::VarDecl* var_decl_of(const ast::ModuleItem& item) {
  if (const Stmt* s = item.get_stmt()) return var_decl_of(*s);
  const ast::ExportDecl* e = item.as_module_decl().get_export_decl();
  return e && e->decl.is_var() ? &*e->decl.as_var() : nullptr;
}

// Writes into the elements of arrays whose reads fold: a pattern or update
// target, or a `delete` (the analysis counts no write for a member in a
// destructuring pattern).
struct WrittenElements final : ast::Visit {
  absl::flat_hash_set<ast::Id>* arrays = nullptr;
  void written(const ast::MemberExpr& m) {
    if (m.obj->is_ident()) arrays->erase(ast::to_id(m.obj->as_ident()));
  }
  void written(const Expr& e) {
    const Expr* t = &e;
    while (t->is_paren()) t = t->as_paren().expr.get();
    if (t->is_member()) written(t->as_member());
  }
  void visit_pat(const ast::Pat& n) override {
    if (n.is_expr()) written(*n.as_expr());
    ast::Visit::visit_pat(n);
  }
  void visit_simple_assign_target(const ast::SimpleAssignTarget& n) override {
    if (n.is_member()) written(n.as_member());
    if (n.is_paren()) written(*n.as_paren().expr);
    ast::Visit::visit_simple_assign_target(n);
  }
  void visit_update_expr(const ast::UpdateExpr& n) override {
    written(*n.arg);
    ast::Visit::visit_update_expr(n);
  }
  void visit_unary_expr(const ast::UnaryExpr& n) override {
    if (n.op == ast::UnaryOp::Delete) written(*n.arg);
    ast::Visit::visit_unary_expr(n);
  }
};

// Arrays given by an assignment read only by index: any other read of the
// name (the analysis counts the assignment's target as one that lets the
// value escape) refuses. The declarator is no read.
struct IndexReadsOnly final : ast::Visit {
  absl::flat_hash_set<ast::Id>* arrays = nullptr;
  bool asked(const Expr& e) const {
    return e.is_ident() && arrays->contains(ast::to_id(e.as_ident()));
  }
  void visit_ident(const ast::Ident& i) override { arrays->erase(ast::to_id(i)); }
  void visit_var_declarator(const ast::VarDeclarator& d) override {
    if (!d.name.is_ident() || !arrays->contains(ast::to_id(d.name.as_ident().id)))
      visit_pat(d.name);
    if (d.init) visit_expr(**d.init);
  }
  void visit_assign_expr(const ast::AssignExpr& a) override {
    const ast::BindingIdent* bi = a.left.is_simple() ? a.left.as_simple().get_ident() : nullptr;
    if (a.op == ast::AssignOp::Assign && bi && a.right->is_array() &&
        arrays->contains(ast::to_id(bi->id)))
      return visit_expr(*a.right);
    ast::Visit::visit_assign_expr(a);
  }
  void visit_member_expr(const ast::MemberExpr& m) override {
    if (m.prop.is_computed() && asked(*m.obj)) return visit_expr(*m.prop.as_computed().expr);
    ast::Visit::visit_member_expr(m);
  }
};

// The names a value reads, and whether it makes a function or a class
// (whose names and `this` a move would have to keep apart) or is larger
// than a value worth copying: values moved into values would be walked and
// copied again at each step of a chain.
struct ValueNames final : ast::Visit {
  static constexpr uint32_t kMaxExprs = 64;
  std::vector<const ast::Ident*> names;
  uint32_t exprs = 0;
  bool scoped = false;
  void visit_expr(const Expr& e) override {
    if (++exprs > kMaxExprs) return;
    ast::Visit::visit_expr(e);
  }
  void visit_ident(const ast::Ident& i) override { names.push_back(&i); }
  void visit_function(const ast::Function&) override { scoped = true; }
  void visit_arrow_expr(const ast::ArrowExpr&) override { scoped = true; }
  void visit_class(const ast::Class&) override { scoped = true; }
};

// Counts the functions and arrows the walk is inside.
struct FunctionDepth : ast::Visit {
  uint32_t depth = 0;
  void visit_function(const ast::Function& f) override {
    ++depth;
    ast::Visit::visit_function(f);
    --depth;
  }
  void visit_arrow_expr(const ast::ArrowExpr& a) override {
    ++depth;
    ast::Visit::visit_arrow_expr(a);
    --depth;
  }
};

// The reads of each name declared in the list that come after its
// declaration and run after it. A function made later can only run later. A
// function declaration of the list itself is made before anything runs: its
// reads count only when nothing up to the declaration calls it (another
// module may call an exported one at any time). One walk answers for every
// name of the list.
struct LateReads final : FunctionDepth {
  struct Entry {
    uint32_t decl = 0;
    uint32_t n = 0;
    // The list's function declarations whose bodies read it.
    std::vector<ast::Id> hoisted;
  };
  absl::flat_hash_map<ast::Id, Entry> entries;
  FewContexts ctxts;
  IdBits ids;
  uint32_t at = 0;
  bool shared_fns = false;
  const ast::Ident* in_hoisted = nullptr;
  void visit_ident(const ast::Ident& i) override {
    if (!ctxts.may_hold(i.ctxt) || !ids.may_hold(i)) return;
    auto it = entries.find(ast::to_id(i));
    if (it == entries.end() || at <= it->second.decl) return;
    Entry& e = it->second;
    ++e.n;
    if (in_hoisted && (e.hoisted.empty() || e.hoisted.back() != ast::to_id(*in_hoisted)))
      e.hoisted.push_back(ast::to_id(*in_hoisted));
  }
  void visit_fn_decl(const ast::FnDecl& d) override {
    if (depth > 0) return ast::Visit::visit_fn_decl(d);
    if (shared_fns) return;
    const ast::Ident* outer = std::exchange(in_hoisted, &d.ident);
    ast::Visit::visit_fn_decl(d);
    in_hoisted = outer;
  }
  void visit_export_default_decl(const ast::ExportDefaultDecl& d) override {
    if (depth > 0) ast::Visit::visit_export_default_decl(d);
  }
};

// Which of the list's function declarations each item and each of them
// names. Such a body runs only when a call reaches it from the code of the
// items (closures made there included), through the bodies that code
// names: by the end of item j only those reached from the names of items
// up to j can have run.
struct HoistedCalls final : FunctionDepth {
  absl::flat_hash_map<ast::Id, uint32_t> index;
  FewContexts ctxts;
  std::vector<std::vector<uint32_t>> named_by_fn;
  std::vector<std::vector<uint32_t>> named_by_item;
  std::vector<uint32_t>* out = nullptr;
  bool collecting = true;
  void visit_ident(const ast::Ident& i) override {
    if (collecting || !ctxts.may_hold(i.ctxt)) return;
    auto it = index.find(ast::to_id(i));
    if (it != index.end()) out->push_back(it->second);
  }
  void visit_fn_decl(const ast::FnDecl& d) override {
    if (depth > 0) return visit_function(*d.function);
    if (collecting) {
      index.try_emplace(ast::to_id(d.ident), static_cast<uint32_t>(index.size()));
      ctxts.add(d.ident.ctxt);
      return;
    }
    // Its own name is no read.
    std::vector<uint32_t>* outer =
        std::exchange(out, &named_by_fn[index.find(ast::to_id(d.ident))->second]);
    visit_function(*d.function);
    out = outer;
  }
  // Collecting takes names at depth 0 only: nothing inside a function or
  // an arrow adds one.
  void visit_function(const ast::Function& f) override {
    if (!collecting) FunctionDepth::visit_function(f);
  }
  void visit_arrow_expr(const ast::ArrowExpr& a) override {
    if (!collecting) FunctionDepth::visit_arrow_expr(a);
  }
};

// Makes a value and runs no code: no call, no property read, no
// conversion.
bool makes_only(const Expr& e) {
  if (e.is_lit() || e.is_fn() || e.is_arrow()) return true;
  if (e.is_unary()) return is_copyable_value(e);
  if (e.is_array()) {
    for (const ast::Option<ast::ExprOrSpread>& el : e.as_array().elems)
      if (el && (el->spread || !makes_only(*el->expr))) return false;
    return true;
  }
  if (!e.is_object()) return false;
  for (const ast::PropOrSpread& p : e.as_object().props) {
    if (!p.is_prop()) return false;
    // A shorthand reads a name, which may be the global object's getter.
    const ast::Prop& prop = *p.as_prop();
    if (prop.is_key_value()) {
      const ast::KeyValueProp& kv = prop.as_key_value();
      if (kv.key.is_computed() || !makes_only(*kv.value)) return false;
      continue;
    }
    return false;
  }
  return true;
}

// A statement that runs no code: a function declaration, a directive, or
// a declaration of values made of literals and functions.
bool declares_only(const Stmt& s) {
  if (s.is_empty()) return true;
  if (s.is_expr()) return s.as_expr().expr->is_lit() && s.as_expr().expr->as_lit().is_str();
  if (!s.is_decl()) return false;
  if (s.as_decl().is_fn()) return true;
  if (!s.as_decl().is_var()) return false;
  for (const ast::VarDeclarator& d : s.as_decl().as_var()->decls)
    if (!d.name.is_ident() || (d.init && !makes_only(**d.init))) return false;
  return true;
}
bool declares_only(const ast::ModuleItem&) {
  return false;
}

template <class Item>
void visit_item(ast::Visit& v, const Item& item) {
  if constexpr (std::is_same_v<Item, Stmt>)
    v.visit_stmt(item);
  else
    v.visit_module_item(item);
}

// The late reads of the names asked about, and the list's function
// declarations that may have run by the end of an item (sought only when a
// read in one of them leaves the answer open).
template <class Item>
struct LateReadCounts {
  const ast::Vec<Item>& items;
  LateReads reads;
  std::optional<HoistedCalls> calls;
  std::vector<bool> reached;
  std::vector<uint32_t> pending;
  uint32_t next_item = 0;
  bool global_fns = false;
  std::optional<uint32_t> first_running;

  // The names asked about are declared from item `first` on: reads in items
  // up to it count for none of them. A script's top-level function
  // declarations are the global object's: code that calls anything may
  // reach them without naming them.
  LateReadCounts(const ast::Vec<Item>& list, uint32_t first, const std::vector<ast::Id>& asked,
                 bool top_level)
      : items(list), global_fns(top_level && std::is_same_v<Item, Stmt>) {
    reads.shared_fns = !std::is_same_v<Item, Stmt>;
    const absl::flat_hash_set<ast::Id> asked_ids(asked.begin(), asked.end());
    auto is_asked = [&](const ast::Id& id) { return asked_ids.contains(id); };
    for (uint32_t j = 0; j < items.size(); ++j)
      if (const ast::VarDecl* var = var_decl_of(items[j]))
        for (const ast::VarDeclarator& d : var->decls)
          if (d.name.is_ident() && is_asked(ast::to_id(d.name.as_ident().id))) {
            reads.entries.try_emplace(ast::to_id(d.name.as_ident().id),
                                      LateReads::Entry{.decl = j, .n = 0, .hoisted = {}});
            reads.ctxts.add(d.name.as_ident().id.ctxt);
            reads.ids.add(ast::to_id(d.name.as_ident().id));
          }
    for (uint32_t j = first + 1; j < items.size(); ++j) {
      reads.at = j;
      visit_item(reads, items[j]);
    }
  }

  void reach(uint32_t f) {
    if (reached[f]) return;
    reached[f] = true;
    pending.push_back(f);
  }

  // Marks the declarations that may have run by the end of item `last`.
  void run_through(uint32_t last) {
    if (!calls) {
      calls.emplace();
      for (const Item& item : items) visit_item(*calls, item);
      calls->collecting = false;
      calls->named_by_fn.resize(calls->index.size());
      calls->named_by_item.resize(items.size());
      for (uint32_t j = 0; j < items.size(); ++j) {
        calls->out = &calls->named_by_item[j];
        visit_item(*calls, items[j]);
      }
      reached.assign(calls->index.size(), false);
    }
    for (; next_item <= last && next_item < items.size(); ++next_item)
      for (uint32_t f : calls->named_by_item[next_item]) reach(f);
    while (!pending.empty()) {
      uint32_t f = pending.back();
      pending.pop_back();
      for (uint32_t g : calls->named_by_fn[f]) reach(g);
    }
  }

  bool all_late(uint32_t decl, const ast::Id& id, uint32_t count) {
    auto it = reads.entries.find(id);
    if (it == reads.entries.end() || it->second.decl != decl || it->second.n != count) return false;
    if (it->second.hoisted.empty()) return true;
    if (global_fns) {
      if (!first_running) {
        first_running = static_cast<uint32_t>(items.size());
        for (uint32_t j = 0; j < items.size(); ++j)
          if (!declares_only(items[j])) {
            first_running = j;
            break;
          }
      }
      return *first_running > decl;
    }
    // A later item may have been asked first: what has run by then includes
    // what has by this one.
    run_through(decl);
    for (const ast::Id& f : it->second.hoisted) {
      auto fn = calls->index.find(f);
      if (fn == calls->index.end() || reached[fn->second]) return false;
    }
    return true;
  }
};

}  // namespace

// Reads of `a` after `var a = b` may read `b` when `b` holds one value all
// along and is in scope wherever `a` is: a `var` or a parameter (not a
// name of a block, which a `var` outlives).
bool FullOptimizer::alias_target(const Expr& v, const ast::Ident& id) const {
  if (!v.is_ident() || !steady_name(v)) return false;
  const ast::Ident& target = v.as_ident();
  if (target.sym == id.sym && target.ctxt == id.ctxt) return false;
  const usage_analyzer::VarUsage* u = data_->find(ast::to_id(target));
  if (!u || u->is_function_expression_name || u->is_function_declaration ||
      u->is_for_head_declaration || u->is_catch_parameter)
    return false;
  return u->is_parameter || u->declaration_kind == usage_analyzer::DeclKind::Var;
}

// `var o = {}` read after it in the same function holds an object there,
// as long as nothing else is written to it.
void FullOptimizer::record_typeof_value(const ast::Ident& id, const Expr& v,
                                        const usage_analyzer::VarUsage* u) {
  if (!options_.typeofs) return;
  const char* kind = v.is_array() || v.is_object() ? "object"
                     : v.is_fn() || v.is_arrow()   ? "function"
                                                   : nullptr;
  if (!kind || !u || !u->declared || u->declaration_count != 1 || u->assignment_count != 1 ||
      u->reassigned || u->used_before_declaration || u->used_in_other_function || u->is_parameter ||
      u->is_catch_parameter || u->is_for_head_declaration)
    return;
  // Other scripts may write a script's global.
  if (id.ctxt == top_level_ctxt_ && !options_.module_ && !options_.top_level()) return;
  typeof_values_.emplace(ast::to_id(id), Atom(kind));
}

// `var a = [1, 2]` read only as `a[0]`, `a[1]`: nothing can change the
// elements, so each read is its element.
void FullOptimizer::record_index_value(const ast::Ident& id, const Expr& v,
                                       const usage_analyzer::VarUsage* u) {
  if (!v.is_array() || v.as_array().elems.size() > 31) return;
  for (const ast::Option<ast::ExprOrSpread>& el : v.as_array().elems)
    // Longer elements would print longer than the reads they replace.
    if (!el || el->spread || !is_plain_lit(*el->expr) || printed_length(*el->expr) > 4) return;
  if (!u || !u->declared || u->declaration_count != 1 || u->assignment_count != 1 ||
      u->reassigned || u->used_before_declaration || u->used_in_other_function || u->exported ||
      u->is_parameter || u->is_catch_parameter || u->is_for_head_declaration ||
      u->property_write_count != 0 || !u->property_reads.empty() ||
      (u->used_as_reference && !index_read_only_.contains(ast::to_id(id))) || u->used_as_argument ||
      !u->aliases.empty())
    return;
  // A pattern, an update or a `delete` may write an element: the analysis
  // counts none of them.
  if (!steady_elements_.contains(ast::to_id(id))) return;
  if (id.ctxt == top_level_ctxt_) {
    if (!options_.module_ && !options_.top_level()) return;
    for (const Atom& name : options_.top_retain)
      if (name == id.sym) return;
  }
  collected_.index_values.insert_or_assign(ast::to_id(id), ast::clone(v));
}

bool FullOptimizer::may_remove_ident(const ast::Ident& id) const {
  if (ctx_.exported) return false;
  if (id.ctxt != top_level_ctxt_) return true;
  // A script's top-level names are the global object's, which other scripts
  // may read and write.
  if (!options_.module_ && !options_.top_level() && options_.top_retain.empty()) return false;
  return !retained(id.sym);
}

// Reads of the alias now read its target: the analysis of the pass counts
// fewer reads of the target than there are.
void FullOptimizer::merge_usage_into_alias(const Expr& value) {
  if (value.is_ident() && data_->find(ast::to_id(value.as_ident())))
    alias_targets_.insert(ast::to_id(value.as_ident()));
}

void FullOptimizer::record_var_for_inlining(ast::Ident& id, ast::Box<Expr>& init, bool can_drop) {
  using usage_analyzer::DeclKind;
  // 1.
  const bool removable = may_remove_ident(id);
  if (data_->top.has_eval_call || data_->top.has_with_stmt || ctx_.inside_with) return;
  if (id.sym == "arguments") return;
  const ast::Id key = ast::to_id(id);
  const usage_analyzer::VarUsage* u = data_->find(key);
  if (!u) return;
  // Declared once, given its value once and never written again.
  const bool steady = u->declared && u->declaration_count == 1 && u->assignment_count == 1 &&
                      !u->reassigned && !u->used_before_declaration && !u->is_parameter &&
                      !u->is_catch_parameter && !u->is_for_head_declaration;
  // The value the name holds wherever it is read, reads in other functions
  // included: the constant evaluator's mode keeps it.
  if (steady && is_copyable_value(*init)) mode_.record_value(key, *init);
  // 2.
  if (!u->initialized || (data_->top.used_arguments && u->is_parameter) || u->is_catch_parameter ||
      u->inline_blocked || (!removable && u->declaration_kind != DeclKind::Const) ||
      u->used_before_declaration)
    return;
  // 3.
  uint32_t refs = u->reference_count;
  if (can_drop && refs > 1) --refs;
  if (refs == 0) return;
  // 4.
  const bool inlining = options_.reduce_vars || options_.collapse_vars || options_.inline_ != 0;
  // The visit has put every value recorded so far into `init` (values are
  // recorded in visit order): the collected tables hold nothing more for it.
  const Expr& v = *init;
  // 5.
  if (inlining && !ctx_.exported) record_index_value(id, v, u);
  // 6.
  if (!u->function_local) {
    bool one_return = v.is_fn() && v.as_fn().function->body &&
                      v.as_fn().function->body->stmts.size() == 1 &&
                      v.as_fn().function->body->stmts[0].is_return();
    bool bang_lit =
        v.is_unary() && v.as_unary().op == ast::UnaryOp::Bang && v.as_unary().arg->is_lit();
    if (!v.is_lit() && !v.is_ident() && !bang_lit && !one_return) return;
  }
  // 7.
  if (!u->reassigned) record_typeof_value(id, v, u);
  // 9.
  if (u->recursive_use) return;
  // 10.
  if (!inlining || u->declaration_count != 1 || u->assignment_count != 1 || u->reassigned ||
      !steady)
    return;
  if (options_.inline_ == 0 && !options_.reduce_vars) return;
  // A value read in nested functions: each read there must run after the
  // value is given (the survey of the declaring list knows); a hoisted
  // function may run first.
  const bool elsewhere = u->used_in_other_function;
  if (elsewhere && !late_read_ids_.contains(key)) return;
  bool cheap = false;
  bool alias = false;
  if (v.is_this()) {
    cheap = u->function_local;
  } else if (v.is_lit() && v.as_lit().is_str()) {
    // A long string read many times stays one name, but a comparison with a
    // literal folds once it reads the string.
    cheap = refs == 1 || v.as_lit().as_str().value.str().size() <= 3;
    if (!cheap) collected_.cmp_values.insert_or_assign(key, ast::clone(v));
  } else if (v.is_lit() && v.as_lit().is_regex()) {
    // Each read makes its own: state one leaves (such as `lastIndex`) is not
    // seen by the next.
    cheap = options_.unsafe_regexp;
  } else if (is_copyable_value(v)) {
    cheap = true;
  } else if (v.is_arrow()) {
    // Read only as a callee (one other read may take the only copy that is
    // no call), where calls of copies unwrap. Each copy binds its
    // parameters apart, as only the visit's copies do: no read in another
    // function.
    cheap = options_.inline_ != 0 && u->property_write_count == 0 && is_simple_arrow(v) &&
            !u->used_in_loop && !elsewhere && (!u->used_as_argument || refs < 2) &&
            refs <= u->callee_count + 1;
  } else if (v.is_ident()) {
    // An alias pays only when its declaration goes; a target is a `var` or
    // a parameter, never a block's name, which the `var` outlives.
    alias = cheap = options_.unused && v.as_ident().sym != "eval" && u->assigned_locally &&
                    !elsewhere && alias_target(v, id);
  }
  if (!cheap) return move_once_value(id, v, u, refs);
  // A copy is read where it lands, not copied again: a name whose reads
  // take another name's place keeps its declaration, and an alias of a name
  // whose reads are replaced would read nothing.
  if (alias_targets_.contains(key) ||
      (alias && collected_.inline_values.contains(ast::to_id(v.as_ident()))))
    return;
  if (alias) merge_usage_into_alias(v);
  collected_.inline_values.insert_or_assign(key, ast::clone(v));
  inline_value_ids_.add(key);
}

// A value read once goes to its read, however far: the read runs once, after
// the value is given, in the same function (a function or a `this` of its
// own moves by the steps for them). Nothing between may change what the
// value reads: only names of this function, given their value once before
// it, whose properties nothing writes or reads. The declarator goes with the
// copy, as a cheap value's does.
void FullOptimizer::move_once_value(const ast::Ident& id, const Expr& v,
                                    const usage_analyzer::VarUsage* u, uint32_t refs) {
  if (!options_.unused || ctx_.exported || refs != 1 || !may_remove_ident(id) ||
      u->used_in_other_function || u->used_in_loop)
    return;
  if (v.is_lit() || v.is_this() || v.is_fn() || v.is_arrow() || v.is_class() || !pure(v)) return;
  ValueNames names;
  names.visit_expr(v);
  if (names.scoped || names.exprs > ValueNames::kMaxExprs) return;
  for (const ast::Ident* name : names.names) {
    const usage_analyzer::VarUsage* n = data_->find(ast::to_id(*name));
    if (!n || n->reassigned || n->used_before_declaration || n->used_in_other_function ||
        n->has_property_access || n->property_write_count > u->property_write_count ||
        !(n->declared || n->is_parameter) || n->is_catch_parameter)
      return;
    // A write to `arguments` writes the parameter in sloppy code.
    if (n->is_parameter && names_arguments_around(*name)) return;
    // In scope wherever the name moved is: a `var` outlives the names of
    // the block it is declared in.
    using usage_analyzer::DeclKind;
    const bool block_name =
        n->declaration_kind == DeclKind::Let || n->declaration_kind == DeclKind::Const;
    const bool block_value =
        u->declaration_kind == DeclKind::Let || u->declaration_kind == DeclKind::Const;
    if (n->is_function_declaration || n->is_for_head_declaration ||
        !(n->is_parameter || n->declaration_kind == DeclKind::Var || (block_name && block_value)))
      return;
  }
  const ast::Id key = ast::to_id(id);
  if (alias_targets_.contains(key)) return;
  collected_.inline_values.insert_or_assign(key, ast::clone(v));
  inline_value_ids_.add(key);
}

template <class Item>
void FullOptimizer::survey_list_values(ast::Vec<Item>& items) {
  if (data_->top.has_eval_call || data_->top.has_with_stmt) return;
  if (!options_.reduce_vars && options_.inline_ == 0 && !options_.collapse_vars) return;
  auto steady = [](const usage_analyzer::VarUsage* u) {
    return u && u->declared && u->declaration_count == 1 && u->assignment_count == 1 &&
           !u->reassigned && !u->used_before_declaration && !u->is_parameter &&
           !u->is_catch_parameter && !u->is_for_head_declaration;
  };
  // Literals read in nested functions ask whether every such read comes
  // later in the list; arrays read by index whether nothing writes them.
  std::vector<std::pair<uint32_t, ast::Id>> late_asked;
  bool arrays = false;
  bool assigned = false;
  // An array given by a plain assignment of the list is read by index as
  // one given by a declarator: the analysis finds no read before it.
  auto assigned_array = [&](const Expr& e) {
    if (!e.is_assign() || e.as_assign().op != ast::AssignOp::Assign ||
        !e.as_assign().right->is_array() || !e.as_assign().left.is_simple())
      return;
    const ast::BindingIdent* bi = e.as_assign().left.as_simple().get_ident();
    if (!bi || bi->id.sym == "arguments" || !steady(data_->find(ast::to_id(bi->id)))) return;
    steady_elements_.insert(ast::to_id(bi->id));
    index_read_only_.insert(ast::to_id(bi->id));
    arrays = assigned = true;
  };
  for (uint32_t index = 0; index < items.size(); ++index) {
    if (const Stmt* s = stmt_of(items[index]); s && s->is_expr()) {
      const Expr& e = *s->as_expr().expr;
      if (e.is_seq())
        for (const ast::Box<Expr>& x : e.as_seq().exprs) assigned_array(*x);
      else
        assigned_array(e);
      continue;
    }
    const ast::VarDecl* var = var_decl_of(items[index]);
    if (!var || !stmt_of(items[index])) continue;
    for (const ast::VarDeclarator& d : var->decls) {
      if (!d.name.is_ident() || !d.init) continue;
      const ast::Ident& id = d.name.as_ident().id;
      if (id.sym == "arguments") continue;
      const usage_analyzer::VarUsage* u = data_->find(ast::to_id(id));
      if (!steady(u)) continue;
      if ((**d.init).is_array()) {
        steady_elements_.insert(ast::to_id(id));
        arrays = true;
      }
      if (u->used_in_other_function && is_copyable_value(**d.init))
        late_asked.emplace_back(index, ast::to_id(id));
    }
  }
  if (!late_asked.empty()) {
    std::vector<ast::Id> asked;
    for (const auto& [index, id] : late_asked) asked.push_back(id);
    LateReadCounts<Item> late(items, late_asked.front().first, asked, ctx_.at_top_level);
    for (const auto& [index, id] : late_asked)
      if (late.all_late(index, id, data_->find(id)->reference_count)) late_read_ids_.insert(id);
  }
  if (arrays) {
    WrittenElements w;
    w.arrays = &steady_elements_;
    for (const Item& item : items) visit_item(w, item);
  }
  if (assigned) {
    IndexReadsOnly r;
    r.arrays = &index_read_only_;
    for (const Item& item : items) visit_item(r, item);
  }
  record_callee_values(items);
}

template void FullOptimizer::survey_list_values(ast::Vec<Stmt>&);
template void FullOptimizer::survey_list_values(ast::Vec<ast::ModuleItem>&);

void FullOptimizer::substitute_recorded_value(Expr& e) {
  if (e.is_member()) {
    substitute_indexed_value(e);
    return;
  }
  const absl::flat_hash_map<ast::Id, Expr>& values = collected_.inline_values;
  if (values.empty() || !e.is_ident() || !inline_value_ids_.may_hold(e.as_ident())) return;
  if (ctx_.delete_operand || ctx_.update_operand || ctx_.assign_lhs || ctx_.inside_with) return;
  auto it = values.find(ast::to_id(e.as_ident()));
  if (it == values.end()) return;
  e = ast::clone(it->second);
  // Each copy of an arrow binds its parameters apart.
  if (e.is_arrow()) make_hygienic(e);
  ++copied_reads_[it->first];
  changed_ = true;
}

void FullOptimizer::substitute_indexed_value(Expr& e) {
  absl::flat_hash_map<ast::Id, Expr>& values = collected_.index_values;
  if (values.empty()) return;
  if (ctx_.delete_operand || ctx_.update_operand || ctx_.assign_lhs || ctx_.inside_with) return;
  const ast::MemberExpr& m = e.as_member();
  if (!m.obj->is_ident() || !m.prop.is_computed()) return;
  auto it = values.find(ast::to_id(m.obj->as_ident()));
  if (it == values.end()) return;
  const Expr& key = *m.prop.as_computed().expr;
  const ast::Vec<ast::Option<ast::ExprOrSpread>>& elems = it->second.as_array().elems;
  double n = key.is_lit() && key.as_lit().is_num() ? key.as_lit().as_num().value : -1;
  if (!(n >= 0 && n < elems.size() && n == static_cast<double>(static_cast<uint32_t>(n)))) {
    // A read that would not fold: copying the array there prints longer.
    values.erase(it);
    return;
  }
  e = ast::clone(*elems[static_cast<uint32_t>(n)]->expr);
  changed_ = true;
}

// Declarators whose every read now reads the copied value go at once,
// rather than in the next pass.
template <class Item>
void FullOptimizer::drop_copied_declarators(ast::Vec<Item>& items) {
  if (copied_reads_.empty() || !options_.unused) return;
  auto copied_away = [&](const ast::VarDeclarator& d) {
    if (!d.name.is_ident() || !d.init) return false;
    ast::Id id = ast::to_id(d.name.as_ident().id);
    auto it = copied_reads_.find(id);
    if (it == copied_reads_.end()) return false;
    const usage_analyzer::VarUsage* u = data_->find(id);
    return u && it->second == u->reference_count && pure(**d.init);
  };
  bool dropped = false;
  for (Item& item : items) {
    Stmt* s = stmt_of(item);
    if (!s || !s->is_decl() || !s->as_decl().is_var()) continue;
    ast::Vec<ast::VarDeclarator>& decls = s->as_decl().as_var()->decls;
    // Compacted in place: removing one at a time is quadratic in a long `var`.
    uint32_t kept = 0;
    for (uint32_t i = 0; i < decls.size(); ++i) {
      if (copied_away(decls[i])) {
        dropped = true;
        changed_ = true;
        continue;
      }
      if (kept != i) decls[kept] = std::move(decls[i]);
      ++kept;
    }
    decls.truncate(kept);
  }
  if (dropped) remove_empty_stmts_and_var_decls(items);
}

template void FullOptimizer::drop_copied_declarators(ast::Vec<Stmt>&);
template void FullOptimizer::drop_copied_declarators(ast::Vec<ast::ModuleItem>&);

}  // namespace quarn::minifier::full
