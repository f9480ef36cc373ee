// The usage analysis walk: statements, declarations, patterns, expressions,
// functions and classes. Every nested function, class, block and loop head is
// analyzed by a child analyzer whose data folds back into its parent's.
#include "quarn/ecma/usage_analyzer/analyzer.h"
#include "quarn/ecma/utils/js_number.h"

#include <cstring>
#include <optional>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "quarn/common/trace.h"
#include "quarn/ecma/ast/deep.h"
#include "quarn/ecma/usage_analyzer/alias.h"
#include "quarn/ecma/utils/pat_ids.h"
#include "quarn/ecma/utils/terminates.h"
#include "quarn/ecma/visit/visit.h"

namespace quarn::usage_analyzer {
namespace {

DeclKind decl_kind_of(ast::VarDeclKind k) {
  switch (k) {
    case ast::VarDeclKind::Var:
      return DeclKind::Var;
    case ast::VarDeclKind::Let:
      return DeclKind::Let;
    case ast::VarDeclKind::Const:
      break;
  }
  return DeclKind::Const;
}

// A value whose properties read without side effects.
bool is_safe_init(const ast::Expr& e) {
  // `null` is excluded because reading a property of it throws. An object literal is not listed
  // either, as it may define getters.
  return e.is_array() || e.is_fn() || e.is_update() || e.is_arrow() ||
         (e.is_lit() && !e.as_lit().is_null());
}

// Strips nested parentheses, so `((f))` gives `f`. `call_expr` needs this to recognize a function
// that is called on the spot.
const ast::Expr& unparen(const ast::Expr& e) {
  const ast::Expr* p = &e;
  while (p->is_paren()) p = &*p->as_paren().expr;
  return *p;
}

// Whether a text reads as a decimal floating-point number ("1", "-2.5e3",
// ".5", "inf", "NaN"); such keys index rather than name.
bool parses_as_number(std::string_view s) {
  // One sign at most is taken off, so "-Infinity" is compared as "infinity" and "-2.5e3" is tested
  // as "2.5e3".
  if (!s.empty() && (s[0] == '+' || s[0] == '-')) s.remove_prefix(1);
  auto lower_is = [&](std::string_view word) {
    if (s.size() != word.size()) return false;
    // Setting bit 0x20 lowers an ASCII letter, so "INF" matches "inf"; the words passed in must
    // therefore be lower case.
    for (std::size_t i = 0; i < s.size(); ++i)
      if ((s[i] | 0x20) != word[i]) return false;
    return true;
  };
  return lower_is("inf") || lower_is("infinity") || lower_is("nan") || utils::is_decimal_literal(s);
}

// Splits literal keys in two: "foo" can be recorded as a property name, while "0" counts as an
// index and makes the callers record a dynamic key access.
bool is_named_key(Atom text) {
  return !parses_as_number(text.str());
}

// Actions on the identifiers a value may be.
struct DynamicKey {
  ProgramData& data;
  UsageLevel& level;
  void operator()(const ast::Id& id) const { data.var(level, id).dynamic_key_access = true; }
};
// Marks a change to the object a name holds, not to the name itself; assignments to the name go
// through `report_assign`.
struct PropertyWrite {
  ProgramData& data;
  UsageLevel& level;
  void operator()(const ast::Id& id) const { data.mark_property_write(level, data.slot(id)); }
};

// Walks the program with one Analyzer per scope. Context flows down: the visit methods save
// `ctx_`, reset what must not carry over and hand the node to `stmt`, `pat` or `expr`, which set
// flags for their operands. Records flow up: names are read, declared and assigned in this scope's
// `level_`, and `child_scope` merges a finished child's level and flags into its parent. `data` is
// shared by the analyzers of a run, including its note of which names have their own value being
// walked. `run` starts the walk on the root analyzer.
class Analyzer final : public ast::Visit {
 public:
  Analyzer(ProgramData& data, const Marks* marks, utils::EvalContext eval)
      : data(data), marks_(marks), eval_(eval) {
    // The matching `leave_level` is not in a destructor: `run` and `child_scope` call it by hand,
    // and other code that creates an Analyzer has to do so too.
    data.enter_level(level_);
  }

  ProgramData& data;

  void run(const ast::Program& p) {
    data.alias_config = alias_config();
    // Holds for the root scope only; `child_scope` clears it in the context it hands down.
    ctx_.at_top_level = true;
    if (const ast::Module* m = p.get_module()) {
      for (const ast::ModuleItem& item : m->body) visit_module_item(item);
    } else {
      visit_stmt_list(p.as_script().body);
    }
    // The root has no parent to fold into, so its flags go to `data.top` and its scope is filed
    // under the empty context. The level is left last because `merge_scope` still uses it.
    data.top.merge(flags_);
    data.merge_scope(level_, SyntaxContext::empty().value, flags_);
    data.leave_level(level_);
  }

  // ---- statements

  void visit_stmt(const ast::Stmt& s) override {
    ast::deep([&] {
      // The flag is cleared so that the visit below reports on this statement alone; what earlier
      // siblings had set is joined in again afterwards.
      const bool before = std::exchange(ends_, false);
      {
        Saved saved(*this);
        // A statement starts with neutral settings, whatever expression or statement led to it;
        // without this an `await` outside a nested function would colour the statements in its
        // body.
        ctx_.as_reference = true;
        ctx_.in_await_argument = false;
        stmt(s);
      }
      // A jump sets the flag itself, and a nested one survives only through statements that pass
      // it on. For `if (x) return;` the inner visit sets it for the `return` and the `if` keeps
      // it; under a label it is dropped.
      ends_ = before || jumps(s) || (ends_ && passes_jumps(s));
    });
  }

  void visit_module_item(const ast::ModuleItem& item) override {
    if (item.is_stmt())
      visit_stmt(item.as_stmt());
    else
      module_decl(item.as_module_decl());
  }

  // ---- patterns

  void visit_pat(const ast::Pat& p) override {
    // A name, the most common pattern, nests nothing.
    if (p.is_ident()) {
      binding_ident(p.as_ident().id);
      return;
    }
    ast::deep([&] { pat(p); });
  }

  // ---- expressions

  void visit_expr(const ast::Expr& e) override {
    // Names and literals, about half the expressions, read the context and
    // change nothing of it: no save and no stack check for them.
    if (e.is_ident()) {
      identifier_read(e.as_ident());
      return;
    }
    if (e.is_lit() || e.is_this()) return;
    ast::deep([&] {
      Saved saved(*this);
      // An expression inside a declaration declares nothing for it. In `let f = a => a` the
      // parameter `a` would otherwise be declared with the kind `Let`, since `arrow_rule` does not
      // set a kind of its own.
      ctx_.in_var_pattern = false;
      ctx_.declaration_kind = DeclKind::None;
      expr(e);
    });
  }

 private:
  // Restores the context on every exit. Kept as raw bytes: copied field by
  // field, saving and restoring cost more than many a visit's own work.
  struct Saved {
    // Restoring an object by copying its bytes is valid only for trivially copyable types, so a
    // context field with a constructor or destructor of its own must fail to compile.
    static_assert(std::is_trivially_copyable_v<UsageContext>);
    Analyzer& a;
    unsigned char bytes[sizeof(UsageContext)];
    // The whole context is taken, so a change made to `ctx_` after this point is undone at the end
    // of the enclosing braces. `flags_`, `ends_` and `level_` are not part of it and keep their
    // changes.
    explicit Saved(Analyzer& an) : a(an) { std::memcpy(bytes, &an.ctx_, sizeof bytes); }
    ~Saved() { std::memcpy(&a.ctx_, bytes, sizeof bytes); }
    // A copy would write the same bytes back a second time, possibly over a newer context.
    Saved(const Saved&) = delete;
    Saved& operator=(const Saved&) = delete;
  };

  // Without marks the config carries none, and alias collection then keeps the names of unresolved
  // globals as well.
  AliasConfig alias_config() const {
    AliasConfig c;
    if (marks_ != nullptr) c.marks = *marks_;
    return c;
  }

  // Runs `body` on a fresh analyzer for a nested scope and folds the outcome back. The child gets
  // a copy of the context, so what `body` changes there cannot leak into this scope. `ends_` is
  // not folded back: a jump inside the child stays unseen here unless the caller carries it over,
  // as `for_in_of` does.
  template <class F>
  void child_scope(ScopeKind kind, SyntaxContext ctxt, F&& body) {
    // Taken before the child runs, so that the merge can tell names initialized earlier from those
    // the child initialized.
    std::size_t init_len = data.initialized_len();
    Analyzer child(data, marks_, eval_);
    child.ctx_ = ctx_;
    child.ctx_.at_top_level = false;
    body(child);
    // The child's flags and level are used by three merges, so leaving its level has to come last.
    // Merging flags upwards is what lets an outer scope learn of an `eval` call or `with` in a
    // nested one.
    data.merge_scope(child.level_, ctxt.value, child.flags_);
    flags_.merge(child.flags_);
    data.merge(kind, level_, child.level_, init_len);
    data.leave_level(child.level_);
  }

  void block_scope(SyntaxContext ctxt, const ast::Vec<ast::Stmt>& stmts) {
    child_scope(ScopeKind::Block, ctxt, [&](Analyzer& c) { c.visit_stmt_list(stmts); });
  }

  // An initialization inside conditional code is not definite afterwards.
  template <class F>
  void truncating(F&& f) {
    // The length marks where the list of initialized names stood; what `f` adds beyond it is
    // dropped again. Two branches wrapped separately thus do not see each other's initializations.
    std::size_t len = data.initialized_len();
    f();
    data.truncate_initialized(len);
  }

  // `stmt_may_end_early` of each statement, read off its visit: asked
  // anew at every level of a nest it would walk the whole nest each time.
  void visit_stmt_list(const ast::Vec<ast::Stmt>& stmts) {
    // Once a statement may have left the list early, the ones after it run only sometimes. In `if
    // (x) return; a();` the call to `a` is visited with `in_condition` set.
    bool may_end = false;
    for (const ast::Stmt& s : stmts) {
      const bool before = std::exchange(ends_, false);
      {
        Saved saved(*this);
        ctx_.as_reference = true;
        // Or-ed in, so a list that already stands in conditional code stays conditional.
        ctx_.in_condition |= may_end;
        visit_stmt(s);
      }
      // A jump that is itself a member of the list does not count, just as `stmt_may_end_early`
      // answers false for a bare `return`; only a jump nested in a statement does.
      may_end |= ends_ && !jumps(s);
      // Passed on to the statement that owns the list. A `switch` gathers the jumps of its cases
      // this way.
      ends_ = before || ends_;
    }
  }

  // `throw` is not counted as a jump here, in line with `stmt_may_end_early`.
  static bool jumps(const ast::Stmt& s) { return s.is_return() || s.is_break() || s.is_continue(); }
  // The statements whose nested jumps leave them too.
  static bool passes_jumps(const ast::Stmt& s) {
    // Must list the same statements that `stmt_may_end_early` descends into, or the two would
    // disagree. Blocks, labels and `try` are absent from both.
    return s.is_if() || s.is_switch() || s.is_while() || s.is_do_while() || s.is_for() ||
           s.is_for_in() || s.is_for_of();
  }

  // Sets context flags freely at its outer level, because its caller `visit_stmt` has already
  // saved them. Inner saves are needed only where a flag applies to part of a statement.
  void stmt(const ast::Stmt& s) {
    if (s.is_block()) {
      block_scope(s.as_block().ctxt, s.as_block().stmts);
    } else if (s.is_with()) {
      // Names inside a `with` body may resolve to properties of the object, so the whole scope is
      // flagged, and through the merges the scopes around it.
      flags_.has_with_stmt = true;
      visit_expr(*s.as_with().obj);
      visit_stmt(*s.as_with().body);
    } else if (s.is_return()) {
      if (s.as_return().arg) visit_expr(**s.as_return().arg);
    } else if (s.is_throw()) {
      visit_expr(*s.as_throw().arg);
    } else if (s.is_expr()) {
      visit_expr(*s.as_expr().expr);
    } else if (s.is_labeled()) {
      visit_stmt(*s.as_labeled().body);
    } else if (s.is_if()) {
      const ast::IfStmt& n = s.as_if();
      // The test runs whenever the `if` does, so it is visited before the condition flag is set.
      visit_expr(*n.test);
      Saved saved(*this);
      ctx_.in_condition = true;
      // Truncated branch by branch: an initialization in the first branch is not definite in the
      // `else`, nor after the statement.
      truncating([&] { visit_stmt(*n.cons); });
      if (n.alt) truncating([&] { visit_stmt(**n.alt); });
    } else if (s.is_switch()) {
      switch_stmt(s.as_switch());
    } else if (s.is_try()) {
      try_stmt(*s.as_try());
    } else if (s.is_while()) {
      const ast::WhileStmt& n = s.as_while();
      Saved saved(*this);
      // The test of a `while` runs at least once, so it is in a loop but not conditional; the body
      // may not run at all, so the condition flag is added for it.
      ctx_.in_loop = true;
      visit_expr(*n.test);
      ctx_.in_condition = true;
      truncating([&] { visit_stmt(*n.body); });
    } else if (s.is_do_while()) {
      const ast::DoWhileStmt& n = s.as_do_while();
      Saved saved(*this);
      // A `do` body runs at least once, hence no condition flag and no truncation, unlike `while`.
      ctx_.in_loop = true;
      visit_stmt(*n.body);
      visit_expr(*n.test);
    } else if (s.is_for()) {
      for_stmt(s.as_for());
    } else if (s.is_for_in()) {
      for_in_of(s.as_for_in().left, *s.as_for_in().right, *s.as_for_in().body);
    } else if (s.is_for_of()) {
      for_in_of(s.as_for_of().left, *s.as_for_of().right, *s.as_for_of().body);
    } else if (s.is_decl()) {
      decl(s.as_decl());
    }
    // Empty, `debugger`, `break` and `continue` read nothing.
  }

  void switch_stmt(const ast::SwitchStmt& n) {
    visit_expr(*n.discriminant);
    Saved saved(*this);
    ctx_.in_condition = true;
    // True when control can run from the previous case into this one. For `case 1: a(); case 2:
    // b();` it is true at the second case; a `break` after `a()` makes it false.
    bool fallen_into = false;
    for (const ast::SwitchCase& c : n.cases) {
      if (fallen_into) {
        // Control falling in from above skips this test, so what the test initializes is not
        // definite in the body. The two are therefore truncated separately.
        if (c.test) truncating([&] { visit_expr(**c.test); });
        truncating([&] { visit_stmt_list(c.cons); });
      } else {
        // The body is reached here only through the test, so both share one truncation and the
        // test's initializations still hold in the body.
        truncating([&] {
          if (c.test) {
            Saved test(*this);
            // A case test is only compared with the discriminant; its value is not passed on.
            ctx_.as_reference = false;
            visit_expr(**c.test);
          }
          visit_stmt_list(c.cons);
        });
      }
      fallen_into = !utils::stmts_always_terminate(c.cons);
    }
  }

  void try_stmt(const ast::TryStmt& n) {
    Saved saved(*this);
    // An exception can cut the block short at any point, so block, handler and finalizer all count
    // as conditional.
    ctx_.in_condition = true;
    truncating([&] {
      block_scope(n.block.ctxt, n.block.stmts);
      if (n.handler) {
        if (n.handler->param) {
          Saved param(*this);
          // Turns the names of the pattern into declarations in `binding_ident`. They are declared
          // in this analyzer's level, not in the child that walks the handler's body.
          ctx_.in_catch_param = true;
          visit_pat(*n.handler->param);
        }
        // The handler may not have run when the finalizer does, so its initializations are dropped
        // before the finalizer is visited.
        truncating([&] { block_scope(n.handler->body.ctxt, n.handler->body.stmts); });
      }
      if (n.finalizer) block_scope(n.finalizer->ctxt, n.finalizer->stmts);
    });
  }

  void for_stmt(const ast::ForStmt& n) {
    // The initializer runs exactly once, so it is visited before the loop and condition flags are
    // set.
    if (n.init) {
      if (n.init->is_var_decl())
        var_decl(*n.init->as_var_decl());
      else
        visit_expr(*n.init->as_expr());
    }
    Saved saved(*this);
    ctx_.in_loop = true;
    ctx_.in_condition = true;
    // Test, update and body are truncated one by one, so none counts on an initialization made in
    // another.
    if (n.test) truncating([&] { visit_expr(**n.test); });
    if (n.update) truncating([&] { visit_expr(**n.update); });
    truncating([&] { visit_stmt(*n.body); });
  }

  void for_in_of(const ast::ForHead& left, const ast::Expr& right, const ast::Stmt& body) {
    visit_expr(right);
    bool body_ends = false;
    // Head and body share one child scope, so names declared in the head are found in the same
    // level as the body's uses.
    child_scope(ScopeKind::Block, SyntaxContext::empty(), [&](Analyzer& c) {
      {
        Saved saved(c);
        c.ctx_.as_reference = true;
        // Together with `in_var_pattern`, which `declarator` sets, this makes `binding_ident` mark
        // the name as a for-head declaration.
        c.ctx_.in_for_head = true;
        c.ctx_.in_loop = true;
        c.ctx_.in_condition = true;
        if (left.is_var_decl()) {
          c.var_decl(*left.as_var_decl());
        } else if (left.is_using_decl()) {
          for (const ast::VarDeclarator& d : left.as_using_decl()->decls) c.declarator(d);
        } else {
          // Without a declaration keyword the names exist already: no declaring flag is set here
          // for them, and `binding_ident` reports a read.
          c.visit_pat(*left.as_pat());
        }
        c.visit_expr(right);
        // `for (x of xs)` writes `x` on each round, so besides the read an assignment is reported.
        // It comes after the visits so that the read is recorded first.
        if (left.is_pat()) c.report_pattern_assignment(*left.as_pat());
      }
      Saved saved(c);
      c.ctx_.in_loop = true;
      c.ctx_.in_condition = true;
      c.truncating([&] { c.visit_stmt(body); });
      // The loop lets jumps out, but the child scope would swallow them. For `for (a of b)
      // return;` the child's flag is read here and joined to the parent's, where `visit_stmt`
      // looks for it.
      body_ends = c.ends_;
    });
    ends_ = ends_ || body_ends;
  }

  // ---- declarations

  void decl(const ast::Decl& d) {
    if (d.is_class()) {
      // Declared before the class is walked, so that uses of the name inside the body follow its
      // declaration.
      declare(ast::to_id(d.as_class().ident), true, DeclKind::None);
      class_rule(*d.as_class().class_);
    } else if (d.is_fn()) {
      fn_decl(d.as_fn());
    } else if (d.is_var()) {
      var_decl(*d.as_var());
    } else if (d.is_using()) {
      for (const ast::VarDeclarator& v : d.as_using()->decls) declarator(v);
    } else if (d.is_ts_enum()) {
      for (const ast::TsEnumMember& m : d.as_ts_enum()->members)
        if (m.init) visit_expr(**m.init);
    } else if (d.is_ts_module()) {
      // The body is optional, and a null pointer stands for a module declared without one.
      ts_module_body(d.as_ts_module()->body ? &*d.as_ts_module()->body : nullptr);
    }
  }

  // `namespace A.B { }` nests one declaration in another; the loop goes down to the block holding
  // the statements. Its items are visited in the current scope, without a child.
  void ts_module_body(const ast::TsNamespaceBody* body) {
    while (body != nullptr && body->is_ts_namespace_decl())
      body = &*body->as_ts_namespace_decl().body;
    if (body == nullptr) return;
    for (const ast::ModuleItem& item : body->as_ts_module_block().body) visit_module_item(item);
  }

  void fn_decl(const ast::FnDecl& n) {
    ast::Id id = ast::to_id(n.ident);
    {
      Saved saved(*this);
      // A function is a value whose properties can be read without side effects. The save keeps
      // this flag for the declaration alone.
      ctx_.safe_member_access_decl = true;
      declare(id, true, DeclKind::None).is_function_declaration = true;
    }
    if (!n.function->body || n.function->body->stmts.empty()) var(id).empty_function = true;
    // While this is set, a read of the function's own name counts as recursive use, not as an
    // ordinary usage. In `function f() { f(); }` the inner call thus does not report a usage of
    // `f`.
    RecursionKind previous = enter_recursion(id, RecursionKind::FunctionOrClass);
    function_rule(*n.function);
    leave_recursion(id, previous);
    defer_aliases(id, n.function.get(), nullptr);
  }

  void var_decl(const ast::VarDecl& n) {
    {
      Saved saved(*this);
      ctx_.in_await_argument = false;
      ctx_.declaration_kind = decl_kind_of(n.kind);
      for (const ast::VarDeclarator& d : n.decls) declarator(d);
    }
    // Runs after the declarators have been visited, so the records the aliases are attached to
    // exist by now. Only plain names take part; a name taken out of a pattern holds some part of
    // the initializer, not its value.
    for (const ast::VarDeclarator& d : n.decls)
      if (d.init && d.name.is_ident())
        defer_aliases(ast::to_id(d.name.as_ident().id), nullptr, &**d.init);
  }

  void declarator(const ast::VarDeclarator& d) {
    bool named_arguments = d.name.is_ident() && d.name.as_ident().id.sym == "arguments";
    {
      Saved saved(*this);
      // The flag tells `declare` whether reading a property of the variable is harmless: true for
      // `var a = [];`, false for `var a = f();` and for `var a;`.
      ctx_.safe_member_access_decl = d.init && is_safe_init(**d.init);
      ctx_.in_var_pattern = true;
      ctx_.var_has_initializer = d.init.has_value();
      ctx_.inline_blocked |= named_arguments;
      visit_pat(d.name);
    }
    // Declaring does not read the blocking flag; a variable named `arguments`
    // is never inlined.
    if (named_arguments) var(ast::to_id(d.name.as_ident().id)).inline_blocked = true;
    if (!d.init) return;
    Saved saved(*this);
    ctx_.in_var_pattern = false;
    ctx_.as_reference = true;
    ctx_.inline_blocked |= named_arguments;
    // Self-reference is tracked only for a plain name, with marks given and no definite-assignment
    // sign; other initializers are simply visited.
    if (d.name.is_ident() && marks_ != nullptr && !d.definite) {
      ast::Id id = ast::to_id(d.name.as_ident().id);
      // Decides how a read of the name inside its own initializer counts. In `const f = () => f()`
      // creating the arrow has no effects, so the inner read is recursive use only. In `var x =
      // g(x)` the call may have effects, so the read is also reported as a usage before the
      // declaration.
      bool ignorable =
          !utils::expr_may_have_side_effects(**d.init, eval_, utils::Conversions::Free);
      RecursionKind previous =
          enter_recursion(id, ignorable ? RecursionKind::VarInitIgnorable : RecursionKind::VarInit);
      visit_expr(**d.init);
      leave_recursion(id, previous);
    } else {
      visit_expr(**d.init);
    }
  }

  // Returns the kind that was set before, which has to go back through `leave_recursion`. Nested
  // walks of the same name then restore the outer state instead of clearing it.
  RecursionKind enter_recursion(const ast::Id& id, RecursionKind kind) {
    return data.enter_recursion(data.slot(id), kind);
  }
  void leave_recursion(const ast::Id& id, RecursionKind previous) {
    data.leave_recursion(data.slot(id), previous);
  }

  // The records of this level.
  VarUsage& var(const ast::Id& id) { return data.var(level_, id); }
  VarUsage& declare(const ast::Id& id, bool has_init, DeclKind kind) {
    return data.declare(level_, ctx_, data.slot(id), has_init, kind);
  }
  void report_assign(const ast::Id& id, bool compound) {
    data.report_assign(level_, ctx_, data.slot(id), compound);
  }
  void mark_property_write(const ast::Id& id) { data.mark_property_write(level_, data.slot(id)); }

  // The early return matters: asking `var` for a record would create one for a name that has no
  // aliases.
  void add_aliases(const ast::Id& id, const AliasSet& set) {
    if (set.empty()) return;
    VarUsage& v = var(id);
    v.aliases.insert(v.aliases.end(), set.begin(), set.end());
  }
  // Collected when first read. Only onto a record that exists: an empty
  // set must not make one.
  void defer_aliases(const ast::Id& id, const ast::Function* fn, const ast::Expr* expr) {
    // Exactly one of `fn` and `expr` is non-null at the call sites, and the eager path below
    // depends on it.
    VarUsage* found = data.own(level_, data.slot(id));
    if (found == nullptr) {
      // With no record yet, the aliases are collected at once, so that a record appears only if
      // there is something to put in it.
      add_aliases(id, fn != nullptr ? collect_alias_accesses(*fn, alias_config())
                                    : collect_alias_accesses_of_expr(*expr, alias_config()));
      return;
    }
    VarUsage& v = *found;
    // The current alias count is stored as the place where the late aliases belong, which keeps
    // their order relative to those added directly. The pointers lead into the syntax tree, so the
    // tree must stay alive and unchanged until the aliases have been read.
    v.pending_aliases.push_back({static_cast<uint32_t>(v.aliases.size()), fn, expr});
  }

  // ---- module declarations

  void module_decl(const ast::ModuleDecl& d) {
    Saved saved(*this);
    ctx_.as_reference = true;
    ctx_.in_await_argument = false;
    if (d.is_import()) {
      const ast::ImportDecl& n = d.as_import();
      for (const ast::ImportSpecifier& s : n.specifiers) {
        const ast::Ident& local = s.is_named()     ? s.as_named().local
                                  : s.is_default() ? s.as_default().local
                                                   : s.as_namespace().local;
        // An import has its value from the start, so it is declared as initialized.
        declare(ast::to_id(local), true, DeclKind::None);
      }
      if (n.with) object_props(**n.with);
    } else if (d.is_export_decl()) {
      const ast::Decl& inner = d.as_export_decl().decl;
      // The declaration is visited first, so that the marks below land on records that already
      // describe it.
      decl(inner);
      if (inner.is_class()) {
        // An exported class or function has to remain as a binding, so it is not to be inlined.
        // Variables get `exported` instead, one mark per name the pattern binds.
        var(ast::to_id(inner.as_class().ident)).inline_blocked = true;
      } else if (inner.is_fn()) {
        var(ast::to_id(inner.as_fn().ident)).inline_blocked = true;
      } else if (inner.is_var()) {
        for (const ast::VarDeclarator& v : inner.as_var()->decls)
          for (const ast::Id& id : utils::collect_pat_binding_ids(v.name)) var(id).exported = true;
      }
    } else if (d.is_export_named()) {
      const ast::NamedExport& n = d.as_export_named();
      // `export { a } from "m"` passes on a name of the other module and reads nothing here.
      if (n.src) return;
      for (const ast::ExportSpecifier& s : n.specifiers) {
        if (!s.is_named() || !s.as_named().orig.is_ident()) continue;
        const ast::Ident& local = s.as_named().orig.as_ident();
        // For `export { a as b }` the local `a` counts as read, and since importers see the
        // binding, it is also kept from inlining and marked as a reference.
        identifier_read(local);
        VarUsage& v = var(ast::to_id(local));
        v.inline_blocked = true;
        v.used_as_reference = true;
      }
      if (n.with) object_props(**n.with);
    } else if (d.is_export_default_decl()) {
      const ast::DefaultDecl& dd = d.as_export_default_decl().decl;
      if (dd.is_class()) {
        class_rule(*dd.as_class().class_);
        if (dd.as_class().ident) {
          ast::Id id = ast::to_id(*dd.as_class().ident);
          declare(id, true, DeclKind::None);
          var(id).inline_blocked = true;
        }
      } else if (dd.is_fn()) {
        fn_expr(dd.as_fn());
        // `fn_expr` has made the record for the name; here it is only kept from inlining.
        if (dd.as_fn().ident) var(ast::to_id(*dd.as_fn().ident)).inline_blocked = true;
      }
    } else if (d.is_export_default_expr()) {
      visit_expr(*d.as_export_default_expr().expr);
    } else if (d.is_ts_export_assignment()) {
      visit_expr(*d.as_ts_export_assignment().expr);
    } else if (d.is_export_all()) {
      if (d.as_export_all().with) object_props(**d.as_export_all().with);
    }
  }

  // ---- patterns

  void pat(const ast::Pat& p) {
    if (p.is_ident()) {
      binding_ident(p.as_ident().id);
      return;
    }
    Saved saved(*this);
    // A safe initializer says nothing about its parts: in `const [a] = [null]` the array is safe
    // to read, but `a` is null.
    ctx_.safe_member_access_decl = false;
    if (p.is_array()) {
      for (const auto& elem : p.as_array().elems)
        if (elem) visit_pat(*elem);
    } else if (p.is_rest()) {
      visit_pat(*p.as_rest().arg);
    } else if (p.is_object()) {
      for (const ast::ObjectPatProp& prop : p.as_object().props) {
        if (prop.is_key_value()) {
          if (prop.as_key_value().key.is_computed()) {
            Saved key(*this);
            // A computed key is evaluated, not bound: `const { [k]: v } = o` reads `k` and
            // declares `v`.
            ctx_.as_reference = true;
            visit_expr(*prop.as_key_value().key.as_computed().expr);
          }
          visit_pat(*prop.as_key_value().value);
        } else if (prop.is_assign()) {
          // The shorthand form binds the key itself: `{ a = 1 }` declares `a` and then visits the
          // default.
          binding_ident(prop.as_assign().key.id);
          if (prop.as_assign().value) visit_expr(**prop.as_assign().value);
        } else {
          visit_pat(*prop.as_rest().arg);
        }
      }
    } else if (p.is_assign()) {
      visit_pat(*p.as_assign().left);
      Saved value(*this);
      // A default value is an ordinary expression, not part of the parameter or declaration, so
      // the flags that would turn its names into declarations are lowered.
      ctx_.in_param_pattern = false;
      ctx_.declaration_kind = DeclKind::None;
      visit_expr(*p.as_assign().right);
    } else if (p.is_expr()) {
      // An expression in a pattern is found in assignment targets, as in `[o.k] = xs`.
      visit_expr(*p.as_expr());
    }
  }

  // The same pattern nodes serve declarations and assignment targets, and the context decides
  // which this is. With one of the three flags set the name is declared; with none it names an
  // existing variable and is reported as a read.
  void binding_ident(const ast::Ident& id) {
    if (ctx_.in_param_pattern || ctx_.in_var_pattern || ctx_.in_catch_param) {
      VarUsage& v = declare(ast::to_id(id), ctx_.var_has_initializer, ctx_.declaration_kind);
      if (ctx_.in_param_pattern) v.is_parameter = true;
      // Both flags are needed: a name in the head that is not declared there must not be taken for
      // a loop declaration.
      if (ctx_.in_for_head && ctx_.in_var_pattern) v.is_for_head_declaration = true;
    } else {
      identifier_read(id);
    }
  }

  void report_pattern_assignment(const ast::Pat& p) {
    // Reported as compound because the target holds different values over the rounds of the loop
    // rather than the one value of a plain assignment.
    for (const ast::Id& id : utils::collect_pat_binding_ids(p)) report_assign(id, true);
    if (!p.is_expr()) return;
    const ast::Expr& e = *p.as_expr();
    if (e.is_ident())
      report_assign(ast::to_id(e.as_ident()), true);
    else if (e.is_member())
      for_each_value_ident(*e.as_member().obj, [&](const ast::Id& id) { mark_property_write(id); });
  }

  void identifier_read(const ast::Ident& ident) {
    // Matched by name alone, without regard to its syntax context, so a local variable called
    // `arguments` sets the flag too.
    if (ident.sym == "arguments") flags_.used_arguments = true;
    uint32_t slot = data.slot(ast::to_id(ident));
    // A cheap first test: outside any initializer or body being tracked, the lookup for this slot
    // is skipped.
    if (data.any_recursion()) {
      if (RecursionKind kind = data.recursion(slot); kind != RecursionKind::None) {
        // Of the tracked kinds only this one reports an ordinary usage as well, because the
        // initializer may really run the read before the variable has its value. The others just
        // note the recursion and return.
        if (kind == RecursionKind::VarInit) {
          data.report_usage(level_, ctx_, slot);
          data.var(level_, slot).used_before_declaration = true;
        }
        data.var(level_, slot).recursive_use = true;
        return;
      }
    }
    data.report_usage(level_, ctx_, slot);
  }

  // ---- expressions

  void expr(const ast::Expr& e) {
    if (e.is_ident()) {
      identifier_read(e.as_ident());
    } else if (e.is_array()) {
      Saved saved(*this);
      // An element is stored in the array and can be reached through it later, so its value counts
      // as passed on.
      ctx_.as_reference = true;
      for (const auto& elem : e.as_array().elems) {
        if (!elem) continue;
        visit_expr(*elem->expr);
        // Spreading walks through the contents of the value, which cannot be tied to named
        // properties, so names it may be are marked as read with unknown keys.
        if (elem->spread) for_each_value_ident(*elem->expr, dynamic_key());
      }
    } else if (e.is_object()) {
      object_props(e.as_object());
    } else if (e.is_fn()) {
      fn_expr(e.as_fn());
    } else if (e.is_unary()) {
      const ast::UnaryExpr& n = e.as_unary();
      // The read first: a record the write made would hide a read before
      // the declaration.
      visit_expr(*n.arg);
      if (n.op == ast::UnaryOp::Delete && n.arg->is_member())
        for_each_value_ident(*n.arg->as_member().obj, property_write());
    } else if (e.is_update()) {
      const ast::UpdateExpr& n = e.as_update();
      // `x++` reads and writes, so the operand is visited first and then reported as a compound
      // assignment. For `o.k++` the write goes to the object in `o`.
      visit_expr(*n.arg);
      if (n.arg->is_ident())
        report_assign(ast::to_id(n.arg->as_ident()), true);
      else if (n.arg->is_member())
        for_each_value_ident(*n.arg->as_member().obj, property_write());
    } else if (e.is_bin()) {
      bin_expr(e.as_bin());
    } else if (e.is_assign()) {
      assign_expr(e.as_assign());
    } else if (e.is_member()) {
      member_expr(e.as_member());
    } else if (e.is_super_prop()) {
      if (e.as_super_prop().prop.is_computed()) {
        Saved saved(*this);
        ctx_.as_reference = true;
        visit_expr(*e.as_super_prop().prop.as_computed().expr);
      }
    } else if (e.is_cond()) {
      const ast::CondExpr& n = e.as_cond();
      // Same treatment as an `if`: the test is unconditional, and each branch is conditional and
      // truncated on its own.
      visit_expr(*n.test);
      Saved saved(*this);
      ctx_.in_condition = true;
      truncating([&] { visit_expr(*n.cons); });
      truncating([&] { visit_expr(*n.alt); });
    } else if (e.is_call()) {
      call_expr(e.as_call());
    } else if (e.is_new()) {
      const ast::NewExpr& n = e.as_new();
      visit_expr(*n.callee);
      // `new Foo` without parentheses has no argument list at all.
      if (n.args) call_args(*n.callee, *n.args);
    } else if (e.is_seq()) {
      for (const auto& x : e.as_seq().exprs) visit_expr(*x);
    } else if (e.is_tpl()) {
      Saved saved(*this);
      // A plain template turns its values into text, so the values themselves do not travel
      // further.
      ctx_.as_reference = false;
      for (const auto& x : e.as_tpl().exprs) visit_expr(*x);
    } else if (e.is_tagged_tpl()) {
      const ast::TaggedTpl& n = e.as_tagged_tpl();
      Saved saved(*this);
      ctx_.as_reference = false;
      visit_expr(*n.tag);
      // A tagged template hands the values to the tag function unchanged, so here they do count as
      // passed on.
      ctx_.as_reference = true;
      for (const auto& x : n.tpl->exprs) visit_expr(*x);
    } else if (e.is_arrow()) {
      arrow_rule(e.as_arrow());
    } else if (e.is_class()) {
      const ast::ClassExpr& n = e.as_class();
      class_rule(*n.class_);
      if (n.ident) declare(ast::to_id(*n.ident), true, DeclKind::None);
    } else if (e.is_yield()) {
      if (e.as_yield().arg) visit_expr(**e.as_yield().arg);
    } else if (e.is_await()) {
      Saved saved(*this);
      ctx_.in_await_argument = true;
      visit_expr(*e.as_await().arg);
    } else if (e.is_paren()) {
      visit_expr(*e.as_paren().expr);
    } else if (e.is_ts_type_assertion()) {
      visit_expr(*e.as_ts_type_assertion().expr);
    } else if (e.is_ts_const_assertion()) {
      visit_expr(*e.as_ts_const_assertion().expr);
    } else if (e.is_ts_non_null()) {
      visit_expr(*e.as_ts_non_null().expr);
    } else if (e.is_ts_as()) {
      visit_expr(*e.as_ts_as().expr);
    } else if (e.is_ts_instantiation()) {
      visit_expr(*e.as_ts_instantiation().expr);
    } else if (e.is_ts_satisfies()) {
      visit_expr(*e.as_ts_satisfies().expr);
    } else if (e.is_jsx_element()) {
      jsx_element(*e.as_jsx_element());
    } else if (e.is_jsx_fragment()) {
      jsx_children(e.as_jsx_fragment().children);
    } else if (e.is_opt_chain()) {
      const ast::OptChainBase& base = *e.as_opt_chain().base;
      if (base.is_call()) {
        visit_expr(*base.as_call().callee);
        call_args(*base.as_call().callee, base.as_call().args);
      } else {
        member_expr(base.as_member());
      }
    }
    // `this`, literals, meta properties, private names: nothing is read.
  }

  // Arguments of `new` and of optional calls.
  void call_args(const ast::Expr& callee, const ast::Vec<ast::ExprOrSpread>& args) {
    {
      Saved saved(*this);
      // The callee receives the argument itself and may keep it.
      ctx_.as_reference = true;
      for (const ast::ExprOrSpread& a : args) {
        visit_expr(*a.expr);
        if (a.spread) for_each_value_ident(*a.expr, dynamic_key());
      }
    }
    // The visits come first, so reads are on record before the writes that the call may cause.
    // With no arguments the check on the callee is skipped.
    if (!args.empty() && call_may_mutate_args(callee, eval_))
      for (const ast::ExprOrSpread& a : args) for_each_value_ident(*a.expr, property_write());
  }

  void bin_expr(const ast::BinExpr& n) {
    Saved saved(*this);
    if (n.op == ast::BinaryOp::LogicalOr || n.op == ast::BinaryOp::LogicalAnd ||
        n.op == ast::BinaryOp::NullishCoalescing) {
      // A logical operator yields one of its operands unchanged, so both count as passed on. The
      // right one may be skipped, hence the condition flag and the truncation.
      ctx_.as_reference = true;
      visit_expr(*n.left);
      ctx_.in_condition = true;
      truncating([&] { visit_expr(*n.right); });
      return;
    }
    if (n.op == ast::BinaryOp::In) {
      const ast::Expr& key = *n.left;
      // `"k" in o` asks about a property of `o`, so `k` is recorded as read. With `"0" in o` or `x
      // in o` no name can be given, and the key counts as dynamic.
      for_each_value_ident(*n.right, [&](const ast::Id& id) {
        VarUsage& v = var(id);
        v.used_as_reference = true;
        if (key.is_lit() && key.as_lit().is_str() && is_named_key(key.as_lit().as_str().value))
          v.add_property_read(key.as_lit().as_str().value);
        else
          v.dynamic_key_access = true;
      });
    }
    // The remaining operators compute a new value from their operands, so in `a + b` neither
    // operand is passed on.
    ctx_.as_reference = false;
    visit_expr(*n.left);
    visit_expr(*n.right);
  }

  void member_expr(const ast::MemberExpr& n) {
    {
      Saved saved(*this);
      // The object is only looked into, while a computed key is used as a value; hence the flag is
      // turned on again for the key.
      ctx_.as_reference = false;
      visit_expr(*n.obj);
      if (n.prop.is_computed()) {
        ctx_.as_reference = true;
        visit_expr(*n.prop.as_computed().expr);
      }
    }
    // The object may stand for several names: `(a || b).k`, once free of its parentheses node,
    // records `k` for both. `o.k` and `o["k"]` are recorded alike, `o[i]` and `o["0"]` as dynamic.
    // A private name leaves only the general property access mark.
    for_each_value_ident(*n.obj, [&](const ast::Id& id) {
      VarUsage& v = var(id);
      v.has_property_access = true;
      if (n.prop.is_ident()) {
        v.add_property_read(n.prop.as_ident().sym);
      } else if (n.prop.is_computed()) {
        const ast::Expr& key = *n.prop.as_computed().expr;
        if (key.is_lit() && key.as_lit().is_str() && is_named_key(key.as_lit().as_str().value))
          v.add_property_read(key.as_lit().as_str().value);
        else
          v.dynamic_key_access = true;
      }
    });
  }

  void assign_expr(const ast::AssignExpr& n) {
    bool compound = n.op != ast::AssignOp::Assign;
    const ast::AssignTarget& left = n.left;
    {
      // A target is never a declaration, even inside a parameter's default.
      Saved saved(*this);
      ctx_.in_param_pattern = false;
      ctx_.in_catch_param = false;
      ctx_.in_var_pattern = false;
      if (left.is_simple()) {
        const ast::SimpleAssignTarget& t = left.as_simple();
        // A target that is a plain name is reported as a read too; the assignment itself is
        // reported further down, after the right side.
        if (t.is_ident())
          identifier_read(t.as_ident().id);
        else if (t.is_member())
          member_expr(t.as_member());
        else if (t.is_super_prop())
          expr_of_super_prop(t.as_super_prop());
        else if (t.is_paren())
          visit_expr(*t.as_paren().expr);
        else if (t.is_opt_chain())
          opt_chain_target(t.as_opt_chain());
        else if (t.is_ts_as())
          visit_expr(*t.as_ts_as().expr);
        else if (t.is_ts_satisfies())
          visit_expr(*t.as_ts_satisfies().expr);
        else if (t.is_ts_non_null())
          visit_expr(*t.as_ts_non_null().expr);
        else if (t.is_ts_type_assertion())
          visit_expr(*t.as_ts_type_assertion().expr);
        else if (t.is_ts_instantiation())
          visit_expr(*t.as_ts_instantiation().expr);
      } else {
        visit_target_pat(left.as_pat());
      }
    }
    {
      Saved saved(*this);
      ctx_.as_reference = n.op == ast::AssignOp::Assign || n.op == ast::AssignOp::AndAssign ||
                          n.op == ast::AssignOp::OrAssign || n.op == ast::AssignOp::NullishAssign;
      visit_expr(*n.right);
    }
    // Assignments are reported after both sides have been walked, so in `x = x + 1` the read on
    // the right is on record before the write.
    if (left.is_pat()) {
      for (const ast::Id& id : target_pat_ids(left.as_pat())) report_assign(id, compound);
    } else if (left.as_simple().is_ident()) {
      ast::Id id = ast::to_id(left.as_simple().as_ident().id);
      report_assign(id, compound);
      // Only a plain `=` to a name gives it the right side as an alias; a compound operator mixes
      // in the old value.
      if (!compound) defer_aliases(id, nullptr, &*n.right);
    } else if (left.as_simple().is_member()) {
      for_each_value_ident(*left.as_simple().as_member().obj, property_write());
    }
  }

  // An array or object assignment target, walked as the pattern rules walk.
  void visit_target_pat(const ast::AssignTargetPat& t) {
    // Relies on the caller having cleared the three declaring flags: nested patterns go through
    // `visit_pat`, which would otherwise declare their names.
    if (t.is_array()) {
      for (const auto& elem : t.as_array().elems)
        if (elem) visit_pat(*elem);
    } else if (t.is_object()) {
      for (const ast::ObjectPatProp& prop : t.as_object().props) {
        if (prop.is_key_value()) {
          if (prop.as_key_value().key.is_computed()) {
            Saved key(*this);
            ctx_.as_reference = true;
            visit_expr(*prop.as_key_value().key.as_computed().expr);
          }
          visit_pat(*prop.as_key_value().value);
        } else if (prop.is_assign()) {
          // The key itself is the variable written to, and it exists already, so it is read rather
          // than bound.
          identifier_read(prop.as_assign().key.id);
          if (prop.as_assign().value) visit_expr(**prop.as_assign().value);
        } else {
          visit_pat(*prop.as_rest().arg);
        }
      }
    }
  }

  // Gives the names a destructuring assignment writes to, in source order: `({ b: c, d } = x)`
  // gives `c` and `d`, but not the key `b`.
  static std::vector<ast::Id> target_pat_ids(const ast::AssignTargetPat& t) {
    std::vector<ast::Id> ids;
    auto add = [&](const ast::Pat& p) {
      for (ast::Id& id : utils::collect_pat_binding_ids(p)) ids.push_back(std::move(id));
    };
    if (t.is_array()) {
      for (const auto& elem : t.as_array().elems)
        if (elem) add(*elem);
    } else if (t.is_object()) {
      for (const ast::ObjectPatProp& prop : t.as_object().props) {
        if (prop.is_key_value())
          add(*prop.as_key_value().value);
        else if (prop.is_assign())
          ids.push_back(ast::to_id(prop.as_assign().key.id));
        else
          add(*prop.as_rest().arg);
      }
    }
    return ids;
  }

  void expr_of_super_prop(const ast::SuperPropExpr& n) {
    // `super.x` has a fixed name and reads no variable; only `super[x]` does.
    if (!n.prop.is_computed()) return;
    Saved saved(*this);
    ctx_.as_reference = true;
    visit_expr(*n.prop.as_computed().expr);
  }

  void opt_chain_target(const ast::OptChainExpr& n) {
    const ast::OptChainBase& base = *n.base;
    if (base.is_member()) {
      member_expr(base.as_member());
    } else {
      visit_expr(*base.as_call().callee);
      call_args(*base.as_call().callee, base.as_call().args);
    }
  }

  void call_expr(const ast::CallExpr& n) {
    // Inlining is blocked either by the surroundings or by a mark on this call. The value is
    // worked out before the saves because it has to apply to the callee and to the arguments.
    bool blocked = ctx_.inline_blocked || (marks_ != nullptr && n.ctxt.has_mark(marks_->noinline));
    // Null for a callee that is not an expression, such as `super(...)`; the steps that need to
    // look at the callee are then left out.
    const ast::Expr* callee = n.callee.is_expr() ? &*n.callee.as_expr() : nullptr;
    if (callee != nullptr) {
      {
        Saved saved(*this);
        ctx_.inline_blocked = blocked;
        visit_expr(*callee);
      }
      // A callee `a || b` counts a call for both names, as either may be the one called.
      for_each_value_ident(*callee, [&](const ast::Id& id) { ++var(id).callee_count; });
      const ast::Expr& fn = unparen(*callee);
      // A function called on the spot shows its arguments, so for `(function (a) {})([1])` the
      // parameter `a` is known to hold an array, and its properties can be read without side
      // effects.
      if (fn.is_fn() || fn.is_arrow()) {
        std::size_t count =
            fn.is_fn() ? fn.as_fn().function->params.size() : fn.as_arrow().params.size();
        for (std::size_t i = 0; i < count && i < n.args.size(); ++i) {
          const ast::ExprOrSpread& arg = n.args[i];
          // A spread argument has an unknown length, so from there on positions no longer pair
          // arguments with parameters.
          if (arg.spread) break;
          const ast::Pat& param =
              fn.is_fn() ? fn.as_fn().function->params[i].pat : fn.as_arrow().params[i];
          if (is_safe_init(*arg.expr) && param.is_ident())
            var(ast::to_id(param.as_ident().id)).safe_property_access = true;
        }
      }
    }
    {
      Saved saved(*this);
      ctx_.as_reference = true;
      ctx_.inline_blocked = blocked;
      for (const ast::ExprOrSpread& a : n.args) {
        visit_expr(*a.expr);
        if (a.spread) for_each_value_ident(*a.expr, dynamic_key());
      }
    }
    // For an unknown callee the arguments may be changed, so the names they may hold are marked as
    // written to.
    if (callee == nullptr || call_may_mutate_args(*callee, eval_))
      for (const ast::ExprOrSpread& a : n.args) for_each_value_ident(*a.expr, property_write());
    for (const ast::ExprOrSpread& a : n.args)
      for_each_value_ident(*a.expr, [&](const ast::Id& id) {
        VarUsage& v = var(id);
        v.used_as_reference = true;
        v.used_as_argument = true;
      });
    if (callee == nullptr) return;
    // A direct `eval` can reach the variables around it by name, so the scope is flagged; the
    // merges pass the flag on to outer scopes.
    if (callee->is_ident() && callee->as_ident().sym == "eval") {
      flags_.has_eval_call = true;
    } else if (callee->is_member() && !callee->as_member().obj->is_ident()) {
      for_each_value_ident(*callee->as_member().obj,
                           [&](const ast::Id& id) { var(id).used_as_reference = true; });
    }
  }

  // ---- functions and classes

  void decorators(const ast::Vec<ast::Decorator>& list) {
    for (const ast::Decorator& d : list) visit_expr(*d.expr);
  }

  // Parameters of a function visited as the function's own declarations.
  void params(const ast::Vec<ast::Param>& list) {
    for (const ast::Param& p : list) {
      {
        Saved saved(*this);
        // A decorator is an ordinary expression next to the parameter; the flag goes up only for
        // the pattern itself.
        ctx_.in_param_pattern = false;
        decorators(p.decorators);
      }
      Saved saved(*this);
      ctx_.in_param_pattern = true;
      ctx_.as_reference = true;
      // A parameter has no `var`, `let` or `const`, so a kind left over from an enclosing
      // declaration must not stick to it.
      ctx_.declaration_kind = DeclKind::None;
      visit_pat(p.pat);
    }
  }

  void function_rule(const ast::Function& f) {
    // Decorators are evaluated outside the function, so they are visited before its scope is
    // opened.
    decorators(f.decorators);
    child_scope(ScopeKind::Function, f.ctxt, [&](Analyzer& c) {
      c.params(f.params);
      // The body's statements are walked in the same child as the parameters, without a block
      // scope between them.
      if (f.body) c.visit_stmt_list(f.body->stmts);
    });
  }

  void fn_expr(const ast::FnExpr& n) {
    if (!n.ident) {
      function_rule(*n.function);
      return;
    }
    ast::Id id = ast::to_id(*n.ident);
    var(id).is_function_expression_name = true;
    // As with a declaration: in `(function f() { f(); })` the inner read of `f` is recursive use,
    // not an ordinary usage.
    RecursionKind previous = enter_recursion(id, RecursionKind::FunctionOrClass);
    function_rule(*n.function);
    defer_aliases(id, n.function.get(), nullptr);
    leave_recursion(id, previous);
  }

  void arrow_rule(const ast::ArrowExpr& n) {
    child_scope(ScopeKind::Function, n.ctxt, [&](Analyzer& c) {
      {
        Saved saved(c);
        c.ctx_.in_param_pattern = true;
        // Applies to what the parameter patterns read, such as default values; the save ends
        // before the body is visited.
        c.ctx_.inline_blocked = true;
        for (const ast::Pat& p : n.params) c.visit_pat(p);
      }
      // An expression body is visited directly in the arrow's scope, while a braced body gets a
      // block scope of its own inside it.
      if (n.body->is_expr())
        c.visit_expr(*n.body->as_expr());
      else
        c.block_scope(n.body->as_block_stmt().ctxt, n.body->as_block_stmt().stmts);
    });
  }

  void computed_key(const ast::PropName& key) {
    // A plain key is just a name: `{ a: 1 }` reads nothing for its key, `{ [a]: 1 }` reads `a`.
    if (!key.is_computed()) return;
    Saved saved(*this);
    ctx_.as_reference = true;
    visit_expr(*key.as_computed().expr);
  }

  void class_rule(const ast::Class& c) {
    decorators(c.decorators);
    if (c.super_class) {
      Saved saved(*this);
      // The superclass is evaluated outside the class scope, and names in it are kept from being
      // inlined there.
      ctx_.inline_blocked = true;
      visit_expr(**c.super_class);
    }
    child_scope(ScopeKind::Function, c.ctxt, [&](Analyzer& cls) {
      for (const ast::ClassMember& m : c.body) cls.class_member(m);
    });
  }

  void class_member(const ast::ClassMember& m) {
    if (m.is_constructor()) {
      const ast::Constructor& n = m.as_constructor();
      child_scope(ScopeKind::Function, n.ctxt, [&](Analyzer& c) {
        {
          Saved saved(c);
          // Set here because `ctor_param` does not set it and depends on it to have the names
          // declared. The save ends it before the body.
          c.ctx_.in_param_pattern = true;
          for (const ast::ParamOrTsParamProp& p : n.params) c.ctor_param(p);
        }
        if (n.body) c.block_scope(n.body->ctxt, n.body->stmts);
      });
    } else if (m.is_method() || m.is_private_method()) {
      const ast::Function& f =
          m.is_method() ? *m.as_method().function : *m.as_private_method().function;
      decorators(f.decorators);
      child_scope(ScopeKind::Function, f.ctxt, [&](Analyzer& c) {
        if (m.is_method()) c.computed_key(m.as_method().key);
        c.params(f.params);
        c.function_rule(f);
      });
    } else if (m.is_class_prop()) {
      const ast::ClassProp& n = m.as_class_prop();
      Saved saved(*this);
      // A field's initial value is stored on the object, so it counts as passed on.
      ctx_.as_reference = true;
      computed_key(n.key);
      if (n.value) visit_expr(**n.value);
      decorators(n.decorators);
    } else if (m.is_private_prop()) {
      const ast::PrivateProp& n = m.as_private_prop();
      Saved saved(*this);
      ctx_.as_reference = true;
      if (n.value) visit_expr(**n.value);
      decorators(n.decorators);
    } else if (m.is_auto_accessor()) {
      const ast::AutoAccessor& n = m.as_auto_accessor();
      Saved saved(*this);
      ctx_.as_reference = true;
      // A private name holds no expression, so only a public key can be computed.
      if (n.key.is_public()) computed_key(n.key.as_public());
      if (n.value) visit_expr(**n.value);
      decorators(n.decorators);
    } else if (m.is_static_block()) {
      block_scope(m.as_static_block().body.ctxt, m.as_static_block().body.stmts);
    }
  }

  void ctor_param(const ast::ParamOrTsParamProp& p) {
    if (p.is_param()) {
      decorators(p.as_param().decorators);
      Saved saved(*this);
      ctx_.as_reference = true;
      ctx_.declaration_kind = DeclKind::None;
      visit_pat(p.as_param().pat);
      return;
    }
    // The parameter property form, as in `constructor(private a = 1)`, is either a plain name or a
    // name with a default. Both are declared through the flag the caller has set.
    const ast::TsParamProp& prop = p.as_ts_param_prop();
    decorators(prop.decorators);
    if (prop.param.is_ident()) {
      binding_ident(prop.param.as_ident().id);
    } else {
      const ast::AssignPat& a = prop.param.as_assign();
      visit_pat(*a.left);
      Saved saved(*this);
      ctx_.declaration_kind = DeclKind::None;
      visit_expr(*a.right);
    }
  }

  void object_props(const ast::ObjectLit& o) {
    for (const ast::PropOrSpread& p : o.props) {
      if (p.is_prop() && p.as_prop()->is_shorthand()) {
        identifier_read(p.as_prop()->as_shorthand());
        continue;
      }
      Saved saved(*this);
      // Property values are kept by the new object and can be reached through it later.
      ctx_.as_reference = true;
      if (p.is_spread()) {
        const ast::Expr& spread = *p.as_spread().expr;
        visit_expr(spread);
        // An object of spreads only has marked them just now: a nest of
        // spreads is not walked again at each level.
        auto only_spreads = [](const ast::Expr& x) {
          // An empty object passes the test as well, which is harmless, as it holds no names to
          // mark. For `{ ...{ ...a } }` the inner spread has marked `a`, so the outer one leaves
          // it.
          if (!x.is_object()) return false;
          for (const ast::PropOrSpread& q : x.as_object().props)
            if (!q.is_spread()) return false;
          return true;
        };
        if (!only_spreads(spread)) for_each_value_ident(spread, dynamic_key());
        continue;
      }
      const ast::Prop& prop = *p.as_prop();
      if (prop.is_key_value()) {
        computed_key(prop.as_key_value().key);
        visit_expr(*prop.as_key_value().value);
      } else if (prop.is_assign()) {
        visit_expr(*prop.as_assign().value);
      } else if (prop.is_getter()) {
        const ast::GetterProp& g = prop.as_getter();
        // An accessor has a body that runs on access, so it is walked as a function scope of its
        // own.
        child_scope(ScopeKind::Function, SyntaxContext::empty(), [&](Analyzer& c) {
          c.computed_key(g.key);
          if (g.body) c.block_scope(g.body->ctxt, g.body->stmts);
        });
      } else if (prop.is_setter()) {
        const ast::SetterProp& s = prop.as_setter();
        child_scope(ScopeKind::Function, SyntaxContext::empty(), [&](Analyzer& c) {
          c.computed_key(s.key);
          {
            Saved param(c);
            // Makes the setter's parameter a declaration in the accessor's scope.
            c.ctx_.in_param_pattern = true;
            c.visit_pat(*s.param);
          }
          if (s.body) c.block_scope(s.body->ctxt, s.body->stmts);
        });
      } else if (prop.is_method()) {
        const ast::MethodProp& m = prop.as_method();
        decorators(m.function->decorators);
        child_scope(ScopeKind::Function, m.function->ctxt, [&](Analyzer& c) {
          c.computed_key(m.key);
          c.params(m.function->params);
          c.function_rule(*m.function);
        });
      }
    }
  }

  void jsx_element(const ast::JSXElement& n) {
    if (n.opening.name.is_ident()) identifier_read(n.opening.name.as_ident());
    for (const ast::JSXAttrOrSpread& a : n.opening.attrs) {
      if (a.is_spread_element()) {
        visit_expr(*a.as_spread_element().expr);
        // The attributes spread here have no names that can be read off, so the object counts as
        // read with unknown keys.
        for_each_value_ident(*a.as_spread_element().expr, dynamic_key());
        continue;
      }
      const ast::JSXAttr& attr = a.as_jsx_attr();
      // An attribute without a value, as in `<a b />`, reads nothing.
      if (!attr.value) continue;
      const ast::JSXAttrValue& v = *attr.value;
      if (v.is_jsx_expr_container()) {
        // The braces may be empty or hold just a comment; then there is no expression to visit.
        if (v.as_jsx_expr_container().expr.is_expr())
          visit_expr(*v.as_jsx_expr_container().expr.as_expr());
      } else if (v.is_jsx_element()) {
        jsx_element(*v.as_jsx_element());
      } else if (v.is_jsx_fragment()) {
        jsx_children(v.as_jsx_fragment().children);
      }
    }
    jsx_children(n.children);
    // The closing tag counts as a use of the name too, so `<Foo></Foo>` reports `Foo` twice.
    if (n.closing && n.closing->name.is_ident()) identifier_read(n.closing->name.as_ident());
  }

  void jsx_children(const ast::Vec<ast::JSXElementChild>& children) {
    for (const ast::JSXElementChild& c : children) {
      if (c.is_jsx_expr_container()) {
        if (c.as_jsx_expr_container().expr.is_expr())
          visit_expr(*c.as_jsx_expr_container().expr.as_expr());
      } else if (c.is_jsx_spread_child()) {
        visit_expr(*c.as_jsx_spread_child().expr);
      } else if (c.is_jsx_element()) {
        jsx_element(*c.as_jsx_element());
      } else if (c.is_jsx_fragment()) {
        jsx_children(c.as_jsx_fragment().children);
      }
    }
  }

  // ---- the identifiers a value may be

  DynamicKey dynamic_key() { return DynamicKey{data, level_}; }
  PropertyWrite property_write() { return PropertyWrite{data, level_}; }

  // Calls `f` with the names whose values `e` may be or hold, without recording a read. A name can
  // be reported more than once. Member accesses and calls end the search, since what they give
  // back cannot be traced to a name here.
  template <class F>
  void for_each_value_ident(const ast::Expr& e, F&& f) {
    // Most values asked about are a name, or hold none: no stack check.
    if (e.is_ident()) {
      f(ast::to_id(e.as_ident()));
      return;
    }
    if (e.is_lit() || e.is_this() || e.is_member() || e.is_call()) return;
    // `value_idents` comes back through this method for nested expressions, so deep nests pass the
    // stack check again at their levels.
    ast::deep([&] { value_idents(e, f); });
  }

  template <class F>
  void value_idents(const ast::Expr& e, F& f) {
    if (e.is_ident()) {
      f(ast::to_id(e.as_ident()));
    } else if (e.is_cond()) {
      // Only the branches can be the result; the test is left out.
      for_each_value_ident(*e.as_cond().cons, f);
      for_each_value_ident(*e.as_cond().alt, f);
    } else if (e.is_bin()) {
      ast::BinaryOp op = e.as_bin().op;
      // Operators other than these produce a new value, so `a + b` yields no names.
      if (op == ast::BinaryOp::LogicalOr || op == ast::BinaryOp::LogicalAnd ||
          op == ast::BinaryOp::NullishCoalescing) {
        for_each_value_ident(*e.as_bin().left, f);
        for_each_value_ident(*e.as_bin().right, f);
      }
    } else if (e.is_seq()) {
      // A sequence has the value of its last expression: `(a, b)` gives `b` only.
      if (!e.as_seq().exprs.empty()) for_each_value_ident(*e.as_seq().exprs.back(), f);
    } else if (e.is_array()) {
      // Names stored inside a literal count too, as they stay reachable through it: `[a, { k: b
      // }]` gives `a` and `b`.
      for (const auto& elem : e.as_array().elems)
        if (elem) for_each_value_ident(*elem->expr, f);
    } else if (e.is_object()) {
      for (const ast::PropOrSpread& p : e.as_object().props) {
        if (p.is_spread()) {
          for_each_value_ident(*p.as_spread().expr, f);
          continue;
        }
        const ast::Prop& prop = *p.as_prop();
        if (prop.is_shorthand()) {
          f(ast::to_id(prop.as_shorthand()));
        } else if (prop.is_key_value()) {
          key_value_idents(prop.as_key_value().key, f);
          for_each_value_ident(*prop.as_key_value().value, f);
        } else if (prop.is_assign()) {
          for_each_value_ident(*prop.as_assign().value, f);
        } else if (prop.is_getter()) {
          key_value_idents(prop.as_getter().key, f);
        } else if (prop.is_setter()) {
          key_value_idents(prop.as_setter().key, f);
          value_idents_in_pat(*prop.as_setter().param, f);
        } else if (prop.is_method()) {
          // For functions the body is not searched, only what the parameter patterns hold:
          // `function (p = a) {}` gives `a`.
          for (const ast::Param& param : prop.as_method().function->params)
            value_idents_in_pat(param.pat, f);
        }
      }
    } else if (e.is_fn()) {
      for (const ast::Param& param : e.as_fn().function->params) value_idents_in_pat(param.pat, f);
    } else if (e.is_class()) {
      // A class is searched for computed keys, parameter defaults and field values; method bodies
      // are not entered.
      for (const ast::ClassMember& m : e.as_class().class_->body) {
        if (m.is_constructor()) {
          key_value_idents(m.as_constructor().key, f);
          for (const ast::ParamOrTsParamProp& p : m.as_constructor().params)
            if (p.is_param()) value_idents_in_pat(p.as_param().pat, f);
        } else if (m.is_method()) {
          key_value_idents(m.as_method().key, f);
          for (const ast::Param& param : m.as_method().function->params)
            value_idents_in_pat(param.pat, f);
        } else if (m.is_private_method()) {
          for (const ast::Param& param : m.as_private_method().function->params)
            value_idents_in_pat(param.pat, f);
        } else if (m.is_class_prop()) {
          key_value_idents(m.as_class_prop().key, f);
          if (m.as_class_prop().value) for_each_value_ident(**m.as_class_prop().value, f);
        } else if (m.is_auto_accessor()) {
          if (m.as_auto_accessor().key.is_public())
            key_value_idents(m.as_auto_accessor().key.as_public(), f);
          if (m.as_auto_accessor().value) for_each_value_ident(**m.as_auto_accessor().value, f);
        } else if (m.is_private_prop()) {
          if (m.as_private_prop().value) for_each_value_ident(**m.as_private_prop().value, f);
        }
      }
    }
  }

  template <class F>
  void key_value_idents(const ast::PropName& key, F& f) {
    if (key.is_computed()) for_each_value_ident(*key.as_computed().expr, f);
  }

  // A plain name in a pattern is a binding and yields nothing. Only computed keys, defaults and
  // embedded expressions are searched, so `{ [k]: v = d }` gives `k` and `d`.
  template <class F>
  void value_idents_in_pat(const ast::Pat& p, F& f) {
    ast::deep([&] {
      if (p.is_array()) {
        for (const auto& elem : p.as_array().elems)
          if (elem) value_idents_in_pat(*elem, f);
      } else if (p.is_rest()) {
        value_idents_in_pat(*p.as_rest().arg, f);
      } else if (p.is_object()) {
        for (const ast::ObjectPatProp& prop : p.as_object().props) {
          if (prop.is_key_value()) {
            key_value_idents(prop.as_key_value().key, f);
            value_idents_in_pat(*prop.as_key_value().value, f);
          } else if (prop.is_assign()) {
            if (prop.as_assign().value) for_each_value_ident(**prop.as_assign().value, f);
          } else {
            value_idents_in_pat(*prop.as_rest().arg, f);
          }
        }
      } else if (p.is_assign()) {
        value_idents_in_pat(*p.as_assign().left, f);
        for_each_value_ident(*p.as_assign().right, f);
      } else if (p.is_expr()) {
        for_each_value_ident(*p.as_expr(), f);
      }
    });
  }

  // Null when the analysis was started from a context alone. The no-inline check on calls and the
  // tracking of names in their own initializers are then off.
  const Marks* marks_;
  utils::EvalContext eval_;
  // The names whose own value or body is being walked. Children share their
  // parent's map: every entry is taken out again on the way back, and a copy
  // per scope would cost the depth of the nest at every level.
  UsageLevel level_;
  // Facts about the scope as a whole: `with`, `eval` and `arguments`. They are gathered during the
  // walk and merged into the parent by `child_scope`.
  ScopeData flags_;
  // What the surroundings say about the node being visited. A change needs a `Saved` above it
  // unless a caller already holds one.
  UsageContext ctx_;
  // Whether a statement visited since it was cleared may jump out of the
  // statements around it: a `return`, `break` or `continue` itself or under
  // statements that pass it on, gathered on the way up. Blocks and function
  // bodies have an analyzer of their own, which stops it.
  bool ends_ = false;
};

void run_analysis(const ast::Program& program, const Marks* marks, SyntaxContext unresolved,
                  ProgramData& out) {
  TraceSpan span(TraceLevel::Debug, "quarn_ecma_usage_analyzer", "analyze");
  // Comes before the analyzer is created, because its constructor already enters a level in `out`.
  out.begin();
  Analyzer a(out, marks, utils::EvalContext{unresolved, false});
  a.run(program);
}

}  // namespace

ProgramData analyze_usage(const ast::Program& program, const Marks& marks) {
  ProgramData out;
  analyze_usage(program, marks, out);
  return out;
}

ProgramData analyze_usage(const ast::Program& program, SyntaxContext unresolved) {
  ProgramData out;
  analyze_usage(program, unresolved, out);
  return out;
}

void analyze_usage(const ast::Program& program, const Marks& marks, ProgramData& out) {
  // The unresolved context is the empty one with the mark applied, the same way alias collection
  // derives it, so both agree on which names are globals.
  run_analysis(program, &marks, SyntaxContext::empty().apply_mark(marks.unresolved), out);
}

void analyze_usage(const ast::Program& program, SyntaxContext unresolved, ProgramData& out) {
  // With no marks, globals are still recognized by the given context when calls are judged, but
  // not filtered out of the aliases.
  run_analysis(program, nullptr, unresolved, out);
}

}  // namespace quarn::usage_analyzer
