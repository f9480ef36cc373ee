#include "quarn/ecma/lints/rule.h"

#include <utility>

#include "const_assign.h"
#include "duplicate_bindings.h"
#include "no_dupe_args.h"
#include "quarn/ecma/utils/parallel.h"
#include "quarn/ecma/visit/jsx_walk.h"
#include "rules.h"

namespace quarn::lints {

LintRules build_lint_rules(LintInputs inputs) {
  // The inputs select nothing; the source map is not kept.
  inputs.cm.reset();
  LintRules rules;
  rules.reserve(4);
  rules.push_back(const_assign_rule());
  rules.push_back(duplicate_bindings_rule());
  rules.push_back(duplicate_exports_rule(inputs.unresolved_ctxt));
  rules.push_back(no_dupe_args_rule());
  return rules;
}

void CapturingEmitter::emit(const DiagnosticBuilder& builder) {
  std::lock_guard guard(into_->lock);
  into_->diagnostics.push_back(builder.diagnostic());
}

namespace {

// The handler drops exact repeats of what it already emitted.
struct CapturingHandler {
  std::shared_ptr<CapturingEmitter::Captured> captured =
      std::make_shared<CapturingEmitter::Captured>();
  std::unique_ptr<Handler> handler =
      Handler::with_emitter(true, false, std::make_unique<CapturingEmitter>(captured));
  std::vector<Diagnostic> take() {
    handler.reset();
    std::lock_guard guard(captured->lock);
    return std::move(captured->diagnostics);
  }
};

void walk_program(LintRule& rule, const ast::Program& program) {
  if (program.is_module())
    rule.run_on_module(program.as_module());
  else
    rule.run_on_script(program.as_script());
}

// The const rule, the bindings rule and the parameter rule share one walk;
// each keeps its own handler, so each lists its findings in its own order.
using SharedRules = duplicate_bindings_detail::DuplicateBindingsT<
    no_dupe_args_detail::NoDupeArgsT<const_assign_detail::ConstAssignT<RuleWalk>>>;

// Identifiers, literals and `this` hold nothing the rules read (a write is
// read at its assignment), and a property read, a non-null assertion, a type
// cast or parentheses only their operand: most expressions end here, before
// each rule's own steps.
// The expressions the rules' own steps read, in a test's instantiation; without
// `own_walk()`, every expression goes to the generic walk. The release walk records
// nothing.
struct NoTrace {
  static constexpr bool own_walk() { return true; }
  void operator()(const ast::Expr&) {}
};

template <class Trace = NoTrace>
class SharedWalk final : public SharedRules {
  auto jsx() {
    return ast::JsxWalk{[](ast::JSXElementName&) {}, [](auto&) {},
                        [this](ast::Expr& e) { visit_expr(e); }};
  }

 public:
  explicit SharedWalk(Trace trace = {}) : trace_(trace) {}

  void visit_expr(const ast::Expr& n) override {
    if (!trace_.own_walk()) {
      if (!ends_here(n)) trace_(n);
      return SharedRules::visit_expr(n);
    }
    using K = ast::Expr::Kind;
    const ast::Expr* e = &n;
    for (;;) {
      if (holds_nothing(e->kind())) return;
      switch (e->kind()) {
        case K::Member:
          if (e->as_member().prop.kind() == ast::MemberProp::Kind::Computed) break;
          e = &*e->as_member().obj;
          continue;
        case K::Paren:
          e = &*e->as_paren().expr;
          continue;
        case K::TsNonNull:
          e = &*e->as_ts_non_null().expr;
          continue;
        case K::TsAs:
          e = &*e->as_ts_as().expr;
          continue;
        case K::TsSatisfies:
          e = &*e->as_ts_satisfies().expr;
          continue;
        case K::TsConstAssertion:
          e = &*e->as_ts_const_assertion().expr;
          continue;
        case K::TsTypeAssertion:
          e = &*e->as_ts_type_assertion().expr;
          continue;
        // Of JSX only the expressions are read, in the generic walk's order
        // (the JSX walk takes a tree it may change, and changes nothing here).
        case K::JSXElement:
          ast::deep([&] { jsx().element(const_cast<ast::JSXElement&>(*e->as_jsx_element())); });
          return;
        case K::JSXFragment:
          ast::deep([&] {
            jsx().children(
                const_cast<ast::Vec<ast::JSXElementChild>&>(e->as_jsx_fragment().children));
          });
          return;
        default:
          break;
      }
      break;
    }
    trace_(*e);
    SharedRules::visit_expr(*e);
  }

 private:
  // The expressions the walk above passes through or ends at.
  static bool holds_nothing(ast::Expr::Kind k) {
    using K = ast::Expr::Kind;
    switch (k) {
      case K::Ident:
      case K::Lit:
      case K::This:
      case K::MetaProp:
      case K::PrivateName:
      case K::JSXEmpty:
      case K::Invalid:
        return true;
      default:
        return false;
    }
  }
  static bool ends_here(const ast::Expr& e) {
    using K = ast::Expr::Kind;
    if (holds_nothing(e.kind())) return true;
    switch (e.kind()) {
      case K::Member:
        return e.as_member().prop.kind() != ast::MemberProp::Kind::Computed;
      case K::Paren:
      case K::TsNonNull:
      case K::TsAs:
      case K::TsSatisfies:
      case K::TsConstAssertion:
      case K::TsTypeAssertion:
      case K::JSXElement:
      case K::JSXFragment:
        return true;
      default:
        return false;
    }
  }
  [[no_unique_address]] Trace trace_;
};

struct EnteredTrace {
  bool own;
  std::vector<const ast::Expr*>* entered;
  bool own_walk() const { return own; }
  void operator()(const ast::Expr& e) { entered->push_back(&e); }
};

void run_shared(const ast::Program& program, std::vector<Diagnostic>& consts,
                std::vector<Diagnostic>& bindings, std::vector<Diagnostic>& args) {
  CapturingHandler const_handler;
  CapturingHandler bindings_handler;
  CapturingHandler args_handler;
  SharedWalk<> walk;
  walk.bindings_handler = bindings_handler.handler.get();
  walk.handler = args_handler.handler.get();
  HANDLER.set(*const_handler.handler, [&] {
    if (program.is_module())
      walk.visit_module(program.as_module());
    else
      walk.visit_script(program.as_script());
  });
  consts = const_handler.take();
  bindings = bindings_handler.take();
  args = args_handler.take();
}

}  // namespace

std::vector<const ast::Expr*> testing::shared_walk_entered(const ast::Program& program,
                                                           bool own_walk) {
  std::vector<const ast::Expr*> entered;
  CapturingHandler handler;
  SharedWalk walk(EnteredTrace{own_walk, &entered});
  walk.bindings_handler = handler.handler.get();
  walk.handler = handler.handler.get();
  HANDLER.set(*handler.handler, [&] {
    if (program.is_module())
      walk.visit_module(program.as_module());
    else
      walk.visit_script(program.as_script());
  });
  return entered;
}

std::vector<Diagnostic> run_rule_captured(LintRule& rule, const ast::Program& program) {
  CapturingHandler captured;
  HANDLER.set(*captured.handler, [&] { walk_program(rule, program); });
  return captured.take();
}

namespace {

// One rule's findings per job, joined in the rules' order.
struct Findings {
  std::vector<Diagnostic> diagnostics;
  Findings worker_copy() const { return {}; }
  void merge_worker(Findings&& w) {
    for (Diagnostic& d : w.diagnostics) diagnostics.push_back(std::move(d));
  }
};

}  // namespace

void run_lint_rules(LintRules& rules, const ast::Program& program, bool walk_finds_nothing) {
  if (rules.empty()) return;
  // The four rules as built: all but the exports rule share one walk (their
  // objects stay unused), in the job of the first; the exports rule reads the
  // module's items only.
  const bool shared = rules.size() == 4 &&
                      dynamic_cast<VisitorRule<ConstAssign>*>(rules[0].get()) != nullptr &&
                      dynamic_cast<VisitorRule<DuplicateBindings>*>(rules[1].get()) != nullptr &&
                      dynamic_cast<VisitorRule<NoDupeArgs>*>(rules[3].get()) != nullptr;
  std::vector<std::vector<Diagnostic>> found(rules.size());
  std::vector<std::size_t> jobs;
  for (std::size_t i = 0; i < rules.size(); ++i)
    if (!shared || (i != 1 && i != 3 && (i != 0 || !walk_finds_nothing))) jobs.push_back(i);
  // Every job fills the lists of its own rules only.
  struct NoMerge {
    NoMerge worker_copy() const { return {}; }
    void merge_worker(NoMerge&&) {}
  } none;
  // Every rule is a job of its own, however short the list.
  utils::visit_nodes_maybe_parallel(none, 0, jobs, [&](NoMerge&, std::size_t& i) {
    if (shared && i == 0)
      run_shared(program, found[0], found[1], found[3]);
    else
      found[i] = run_rule_captured(*rules[i], program);
  });
  Handler* handler = nullptr;
  for (std::vector<Diagnostic>& list : found)
    for (Diagnostic& d : list) {
      if (handler == nullptr) handler = &HANDLER.get();
      DiagnosticBuilder(*handler, std::move(d)).emit();
    }
}

}  // namespace quarn::lints
