// The constant evaluator: one compressor run in a recording mode, then folds.
#include "quarn/ecma/minifier/evaluator.h"

#include <cmath>
#include <string>

#include "quarn/common/trace.h"
#include "quarn/ecma/ast/build_shorthands.h"
#include "quarn/ecma/ast/builder.h"
#include "quarn/ecma/minifier/compressor.h"
#include "quarn/ecma/minifier/options.h"
#include "quarn/ecma/transforms/optimization/expr_simplifier.h"
#include "quarn/ecma/utils/js_number.h"
#include "quarn/ecma/visit/visit.h"

namespace quarn::minifier {
namespace {

// Records what the optimizer settles on for each variable.
class Eval final : public MinifyMode {
 public:
  explicit Eval(std::shared_ptr<Evaluator::Store> store) : store_(std::move(store)) {}
  // Clones before taking the lock, so the mutex is held only for the map update. The method is
  // const but writes through the shared store; a later record for the same name replaces the
  // earlier one.
  void record_value(const ast::Id& id, const ast::Expr& value) const override {
    ast::Box<ast::Expr> copy = ast::build::boxed(ast::clone(value));
    std::lock_guard lock(store_->mu);
    store_->values.insert_or_assign(id, std::move(copy));
  }
  // Keeps variables nobody reads, whose values a caller may still ask for by name.
  bool keep_unused_variables() const override { return true; }
  bool strict_correctness() const override { return false; }
  bool tpl_to_str_with_newlines() const override { return true; }

 private:
  std::shared_ptr<Evaluator::Store> store_;
};

// Reads of recorded names become their values, so operators over them fold.
class SubstituteRecorded final : public ast::VisitMut {
 public:
  explicit SubstituteRecorded(Evaluator::Store& store) : store_(store) {}
  void visit_mut_expr(ast::Expr& e) override {
    // Non-identifiers are walked first and return before the lock below is taken, so the mutex is
    // never held across the recursion, which would lock it a second time.
    if (!e.is_ident()) return ast::VisitMut::visit_mut_expr(e);
    std::lock_guard lock(store_.mu);
    auto it = store_.values.find(ast::to_id(e.as_ident()));
    // The clone put in place is not visited again, so a value that mentions its own name cannot
    // expand without end.
    if (it != store_.values.end()) e = ast::clone(*it->second);
  }

 private:
  Evaluator::Store& store_;
};

// 1 true, 0 false, -1 unknown.
int truthiness(const EvalResult& r) {
  // A result without a literal stands for undefined, so this test must come before r.lit is
  // dereferenced.
  if (r.is_undefined()) return 0;
  const ast::Lit& l = *r.lit;
  // Only the empty string is false; the string "0" is true, as in JavaScript.
  if (l.is_str()) return l.as_str().value.str().empty() ? 0 : 1;
  if (l.is_bool()) return l.as_bool().value ? 1 : 0;
  if (l.is_null()) return 0;
  if (l.is_num()) {
    double v = l.as_num().value;
    // Zero of either sign compares equal to 0, and NaN needs its own test because it equals
    // nothing.
    return v == 0 || std::isnan(v) ? 0 : 1;
  }
  // Other literals, such as big integers, are left undecided, and callers then give up.
  return -1;
}

// The context check makes sure String is the global and not a binding of the same name in the
// program. The computed form String["raw"] is not matched.
bool is_string_raw(const ast::Expr& tag, SyntaxContext unresolved) {
  if (!tag.is_member()) return false;
  const ast::MemberExpr& m = tag.as_member();
  return m.obj->is_ident() && m.obj->as_ident().sym == "String" &&
         m.obj->as_ident().ctxt == unresolved && m.prop.is_ident() &&
         m.prop.as_ident().sym == "raw";
}

// The text a literal part contributes to a template; nothing for big integers.
std::optional<std::string> tpl_text(const EvalResult& r) {
  // Interpolating undefined yields its name, so void 0 inside a template adds that word.
  if (r.is_undefined()) return std::string("undefined");
  const ast::Lit& l = *r.lit;
  if (l.is_str()) return l.as_str().value.to_string();
  if (l.is_bool()) return std::string(l.as_bool().value ? "true" : "false");
  if (l.is_null()) return std::string("null");
  if (l.is_num()) return utils::js_number_to_string(l.as_num().value);
  return std::nullopt;
}

}  // namespace

Evaluator::Evaluator(ast::Module module, const usage_analyzer::Marks& marks)
    : module_(std::move(module)), marks_(marks) {}

// Runs at most once; later calls return at the flag. The module is moved into a program for the
// compressor and moved back at the end, so module_ then holds the compressed form.
void Evaluator::run() {
  if (done_) return;
  done_ = true;
  TraceSpan span(TraceLevel::Debug, "quarn_ecma_minifier", "Evaluator::run");
  CompressOptions options = default_compress_options();
  // Variable reduction and removal of unused code are switched off, while top-level bindings are
  // included, so that values of module-level names reach the recording mode.
  options.reduce_vars = false;
  options.unused = false;
  options.toplevel = true;
  // The mode shares the store with this evaluator, so what it records during compression is there
  // for eval_as_expr to look up.
  Eval mode(store_);
  ast::Program unit(std::move(module_));
  Compressor compressor(options, nullptr, mode, marks_.unresolved, marks_.top_level_ctxt.outer(),
                        marks_.pure, &marks_);
  compressor.compress_unit_repeatedly(unit);
  auto simplifier = transforms::optimization::expr_simplifier(marks_.unresolved);
  transforms::optimization::simplify_exprs_in_module(simplifier, unit.get_module()->body);
  module_ = std::move(*unit.get_module());
}

// Answers only names and chains of non-computed members on them. The result may be any expression,
// not just a literal; eval narrows it down.
std::optional<ast::Expr> Evaluator::eval_as_expr(const ast::Expr& e) {
  if (e.is_ident()) {
    run();
    // Taken after run, which locks the same mutex while recording values.
    std::lock_guard lock(store_->mu);
    auto it = store_->values.find(ast::to_id(e.as_ident()));
    if (it == store_->values.end()) return std::nullopt;
    return ast::clone(*it->second);
  }
  if (e.is_member() && !e.as_member().prop.is_computed()) {
    // Resolves the object first, so a.b.c works from the inside out. If o was recorded as {a: 1},
    // then o.a becomes {a: 1}.a, which the simplifier can fold to 1.
    std::optional<ast::Expr> obj = eval_as_expr(*e.as_member().obj);
    if (!obj) return std::nullopt;
    ast::Expr member =
        ast::build::expr_member(ast::build::boxed(std::move(*obj)), ast::clone(e.as_member().prop));
    auto simplifier = transforms::optimization::expr_simplifier(marks_.unresolved);
    simplifier.simplify_expr(member);
    return member;
  }
  // Reached by computed members and by literals, calls and operators, which eval handles itself or
  // reports as unknown.
  return std::nullopt;
}

// Returns a literal, an empty result for undefined, or nothing when the value is unknown. The
// syntactic cases come first; names, members and operators go through recorded values at the end.
std::optional<EvalResult> Evaluator::eval(const ast::Expr& e) {
  // Parentheses, as in `(a, b, 3)`, only group.
  if (e.is_paren()) return eval(*e.as_paren().expr);
  if (e.is_seq()) {
    if (e.as_seq().exprs.empty()) return std::nullopt;
    // Only the last expression gives the value, so the earlier ones are not evaluated and need not
    // be known.
    return eval(*e.as_seq().exprs.back());
  }
  if (e.is_ts_type_assertion()) return eval(*e.as_ts_type_assertion().expr);
  if (e.is_ts_const_assertion()) return eval(*e.as_ts_const_assertion().expr);
  // The value is undefined whatever the operand is, even one that could not be evaluated.
  if (e.is_unary() && e.as_unary().op == ast::UnaryOp::Void) return EvalResult{};
  if (e.is_unary() && e.as_unary().op == ast::UnaryOp::Bang) {
    std::optional<EvalResult> arg = eval(*e.as_unary().arg);
    if (!arg) return std::nullopt;
    int t = truthiness(*arg);
    if (t < 0) return std::nullopt;
    // Negates by comparing with 0: for !0 the truthiness is 0, so the result is true.
    return EvalResult{ast::build::lit_bool({.value = t == 0})};
  }
  if (e.is_cond()) {
    std::optional<EvalResult> test = eval(*e.as_cond().test);
    if (!test) return std::nullopt;
    int t = truthiness(*test);
    if (t < 0) return std::nullopt;
    // Only the chosen branch is evaluated, so an unknown value in the other one does no harm.
    return eval(t ? *e.as_cond().cons : *e.as_cond().alt);
  }
  if (e.is_lit()) {
    const ast::Lit& l = e.as_lit();
    // These have no constant value that a result could carry.
    if (l.is_regex() || l.is_jsx_text()) return std::nullopt;
    return EvalResult{ast::clone(l)};
  }
  if (e.is_tpl()) return eval_tpl(e.as_tpl(), false);
  if (e.is_tagged_tpl() &&
      is_string_raw(*e.as_tagged_tpl().tag, SyntaxContext::empty().apply_mark(marks_.unresolved)))
    return eval_tpl(*e.as_tagged_tpl().tpl, true);
  std::optional<ast::Expr> value = eval_as_expr(e);
  // Operators over literals and recorded names, as in `1 + 2` or `k * 2`:
  // the simplifier folds a copy.
  if (!value && !e.is_ident() && !e.is_member()) {
    // The store must be filled before names are substituted.
    run();
    // The caller's expression stays untouched. With k recorded as 3, k * 2 becomes 3 * 2 in the
    // copy and folds to 6.
    value = ast::clone(e);
    SubstituteRecorded(*store_).visit_mut_expr(*value);
    auto simplifier = transforms::optimization::expr_simplifier(marks_.unresolved);
    simplifier.simplify_expr(*value);
  }
  if (!value) return std::nullopt;
  if (value->is_lit()) return EvalResult{ast::clone(value->as_lit())};
  // A negative number prints as the minus of a literal.
  if (value->is_unary() && value->as_unary().op == ast::UnaryOp::Minus &&
      value->as_unary().arg->is_lit() && value->as_unary().arg->as_lit().is_num())
    return EvalResult{ast::build::lit_num(-value->as_unary().arg->as_lit().as_num().value)};
  // Objects, functions and whatever else did not fold to a literal count as unknown.
  return std::nullopt;
}

// `raw`: `String.raw` keeps the text as written, escapes and all.
std::optional<EvalResult> Evaluator::eval_tpl(const ast::Tpl& t, bool raw) {
  run();
  std::string out;
  // Quasis and expressions alternate, starting with a quasi. For the parts a, 1, b the text grows
  // as a, a1, a1b.
  for (std::size_t i = 0; i < t.quasis.size(); ++i) {
    const ast::TplElement& q = t.quasis[i];
    if (raw) {
      out += q.raw.str();
    } else {
      // Cooked text is absent when an escape is invalid, and then there is no string to return.
      if (!q.cooked) return std::nullopt;
      out += q.cooked->str();
    }
    // A template has one quasi more than expressions, so the last round only adds text.
    if (i >= t.exprs.size()) continue;
    std::optional<EvalResult> part = eval(*t.exprs[i]);
    // One unknown part makes the whole template unknown; no partial text is returned.
    if (!part) return std::nullopt;
    std::optional<std::string> text = tpl_text(*part);
    if (!text) return std::nullopt;
    out += *text;
  }
  return EvalResult{ast::build::lit_str(Atom(out))};
}

}  // namespace quarn::minifier
