#include "quarn/ecma/testing/harness.h"

#include <absl/container/flat_hash_map.h>

#include <cmath>
#include <memory>
#include <optional>
#include <utility>

#include "quarn/common/comments.h"
#include "quarn/common/file_name.h"
#include "quarn/common/hygiene.h"
#include "quarn/common/source_map.h"
#include "quarn/common/stack_guard.h"
#include "quarn/ecma/ast/arena.h"
#include "quarn/ecma/ast/node_ops.h"
#include "quarn/ecma/codegen/codegen.h"
#include "quarn/ecma/parser/parser.h"
#include "quarn/ecma/transforms/base/fixer.h"
#include "quarn/ecma/transforms/base/hygiene.h"
#include "quarn/ecma/transforms/base/resolver.h"
#include "quarn/error_reporters/text_report.h"

namespace quarn::ast::testing {

namespace {
thread_local const RowContext* current_row = nullptr;

class RowScope {
 public:
  explicit RowScope(const RowContext& c) : saved_(current_row) { current_row = &c; }
  ~RowScope() { current_row = saved_; }
  RowScope(const RowScope&) = delete;
  RowScope& operator=(const RowScope&) = delete;

 private:
  const RowContext* saved_;
};
}  // namespace

const RowContext& row_context() {
  QUARN_ASSERT_MSG(current_row != nullptr, "row_context() outside a harness row");
  return *current_row;
}

// The hooks: each pass that the pipeline runs around every pass is added here
// when it lands, so that every pass test runs with it.
std::vector<PassFactory> standard_passes_before() {
  return {[] {
    const RowContext& c = row_context();
    return BoxedPass::make(
        transforms::resolver(c.unresolved_mark, c.top_level_mark, c.syntax.typescript()));
  }};
}
std::vector<PassFactory> standard_passes_after() {
  // Hygiene, then the fixer.
  return {[] {
            const RowContext& c = row_context();
            return BoxedPass::make(
                transforms::hygiene_pass_with_config(transforms::RenameConfig{c.top_level_mark}));
          },
          [] { return BoxedPass::make(transforms::fixer(nullptr)); }};
}

namespace {

std::string lf_breaks(std::string_view raw) {
  std::string out;
  for (std::size_t i = 0; i < raw.size(); ++i) {
    if (raw[i] != '\r') {
      out += raw[i];
      continue;
    }
    out += '\n';
    if (i + 1 < raw.size() && raw[i + 1] == '\n') ++i;
  }
  return out;
}

bool is_logical(BinaryOp op) {
  return op == BinaryOp::LogicalOr || op == BinaryOp::LogicalAnd ||
         op == BinaryOp::NullishCoalescing;
}

// a || (b || c) prints as a || b || c, which reads back as (a || b) || c; the
// same for && and ??, whose grouping does not change what they do.
void left_associate(Expr& e) {
  ensure_sufficient_stack([&] {
    BinExpr* b = e.get_bin();
    if (b == nullptr || !is_logical(b->op)) return;
    while (b->right->is_bin() && b->right->as_bin().op == b->op) {
      BinExpr& r = b->right->as_bin();
      Box<Expr> rr = std::move(r.right);
      r.right = std::move(r.left);
      r.left = std::move(b->left);
      b->left = std::move(b->right);
      b->right = std::move(rr);
      left_associate(*b->left);
    }
  });
}

// -(1 / 2) prints as -1 / 2: the same value for two numeric literals.
void negate_left_literal(Expr& e) {
  UnaryExpr* u = e.get_unary();
  if (u == nullptr || u->op != UnaryOp::Minus || !u->arg->is_bin()) return;
  BinExpr& b = u->arg->as_bin();
  const Lit* l = b.left->get_lit();
  const Lit* r = b.right->get_lit();
  if ((b.op != BinaryOp::Mul && b.op != BinaryOp::Div) || !l || !r || !l->is_num() ||
      !r->is_num() || std::signbit(l->as_num().value))
    return;
  Box<Expr> product = std::move(u->arg);
  u->arg = std::move(product->as_bin().left);
  product->as_bin().left = Box<Expr>(take(e));
  e = std::move(*product);
}

// Forgets what a print may spell differently with the same meaning:
// parentheses, the line breaks of template and JSX text, the grouping of a
// chain of one logical operator, the place of the minus over a product of
// literals, the empty arguments of `new`, and in minified output the raw text
// of untagged templates (only the cooked value reaches a program) and empty
// statements in statement lists.
class Normalise : public VisitMut {
 public:
  explicit Normalise(bool minified) : minified_(minified) {}
  void visit_mut_expr(Expr& e) override {
    while (e.is_paren()) {
      Box<Expr> inner = std::move(e.as_paren().expr);
      e = std::move(*inner);
    }
    VisitMut::visit_mut_expr(e);
    left_associate(e);
    negate_left_literal(e);
    if (NewExpr* n = e.get_new(); n && n->args && n->args->empty()) n->args.reset();
  }
  // `[(a)] = b` without its parentheses prints as the pattern `[a] = b`.
  void visit_mut_pat(Pat& p) override {
    VisitMut::visit_mut_pat(p);
    if (p.is_expr() && p.as_expr()->is_ident())
      p = Pat(BindingIdent(p.as_expr()->as_ident(), None));
  }
  void visit_mut_simple_assign_target(SimpleAssignTarget& t) override {
    while (t.is_paren()) {
      auto r = simple_assign_target_from_expr(std::move(t.as_paren().expr));
      if (!r.is_ok()) {
        t.as_paren().expr = std::move(r).error();
        break;
      }
      t = std::move(r).value();
    }
    VisitMut::visit_mut_simple_assign_target(t);
  }
  void visit_mut_tagged_tpl(TaggedTpl& n) override {
    visit_mut_with(n.tag, *this);
    for (auto& e : n.tpl->exprs) visit_mut_with(e, *this);
    for (auto& q : n.tpl->quasis) q.raw = Atom(lf_breaks(q.raw.str()));
  }
  void visit_mut_tpl(Tpl& n) override {
    VisitMut::visit_mut_tpl(n);
    for (auto& q : n.quasis) q.raw = minified_ ? Atom("") : Atom(lf_breaks(q.raw.str()));
  }
  void visit_mut_jsx_text(JSXText& n) override {
    n.raw = Atom("");
    n.value = Atom(lf_breaks(n.value.str()));
  }
  void visit_mut_stmts(Vec<Stmt>& n) override {
    VisitMut::visit_mut_stmts(n);
    if (!minified_) return;
    for (uint32_t i = n.size(); i-- > 0;)
      if (n[i].is_empty()) n.remove(i);
  }
  void visit_mut_module_items(Vec<ModuleItem>& n) override {
    VisitMut::visit_mut_module_items(n);
    if (!minified_) return;
    for (uint32_t i = n.size(); i-- > 0;)
      if (n[i].is_stmt() && n[i].as_stmt().is_empty()) n.remove(i);
  }

 private:
  bool minified_;
};

// Every identifier's key, in walk order.
struct Keys : Visit {
  std::vector<Id> keys;
  void visit_ident(const Ident& i) override { keys.push_back(to_id(i)); }
};

std::string without_positions(const std::string& dump) {
  std::string out;
  for (std::size_t at = 0; at < dump.size();) {
    std::size_t end = dump.find('\n', at);
    end = end == std::string::npos ? dump.size() : end + 1;
    std::string_view line(dump.data() + at, end - at);
    std::size_t text = line.find_first_not_of(' ');
    std::string_view body = text == std::string_view::npos ? line : line.substr(text);
    if (!body.starts_with("span: ") && !body.starts_with("ctxt: ") &&
        !body.starts_with("dot3_token: "))
      out += line;
    at = end;
  }
  return out;
}

std::string first_difference(const std::string& a, const std::string& b) {
  std::size_t i = 0;
  while (i < a.size() && i < b.size() && a[i] == b[i]) ++i;
  std::size_t from = a.rfind('\n', i > 0 ? i - 1 : 0);
  from = from == std::string::npos ? 0 : from + 1;
  return "\n    printed tree: " + a.substr(from, 300) +
         "\n    re-parsed:    " + b.substr(from, 300);
}

struct Parsed {
  std::optional<Program> program;
  std::string error;
};

Parsed parse(SourceMap& cm, const Harness& h, std::string_view text, Comments* comments) {
  auto file = cm.new_source_file(std::make_shared<const FileName>(FileName::custom("input")),
                                 std::string(text));
  std::vector<ecma::ParseError> errors;
  Parsed out;
  if (h.module) {
    auto r = ecma::parse_file_as_module(*file, h.syntax, EsVersion::EsNext, comments, errors);
    if (r.is_ok())
      out.program.emplace(Program(std::move(r).value()));
    else
      out.error = r.error().debug();
  } else {
    auto r = ecma::parse_file_as_program(*file, h.syntax, EsVersion::EsNext, comments, errors);
    if (r.is_ok())
      out.program.emplace(std::move(r).value());
    else
      out.error = r.error().debug();
  }
  if (out.program && !errors.empty()) {
    out.error = errors[0].debug();
    out.program.reset();
  }
  return out;
}

Program run_chain(const std::vector<PassFactory>& passes, Program p) {
  for (const PassFactory& make : passes) p = make().fold_program(std::move(p));
  return p;
}

}  // namespace

std::string compare_with_printed(const Harness& h, const Program& tree, std::string_view printed,
                                 bool minified, const Program* bindings) {
  SourceMap cm;
  Parsed again = parse(cm, h, printed, nullptr);
  if (!again.program) return "the printed text does not parse: " + again.error;
  Program back = run_chain(h.before, std::move(*again.program));
  Program ours = clone(tree);
  Normalise normalise(minified);
  visit_mut_with(ours, normalise);
  visit_mut_with(back, normalise);
  bool same;
  {
    auto ignore = IGNORE_CTXT_EQ_FLAG.enter(kIgnoreCtxtEq);
    same = eq_ignore_span(ours, back);
  }
  if (!same) {
    return "the printed text reads back as another tree:" +
           first_difference(without_positions(dump(ours)), without_positions(dump(back)));
  }
  // With the resolver in the chain both trees carry binding contexts: each
  // binding must print as a name of its own.
  if (h.before.empty()) return "";
  Keys a, b;
  if (bindings) {
    Program named = clone(*bindings);
    visit_mut_with(named, normalise);
    visit_with(named, a);
  } else {
    visit_with(ours, a);
  }
  visit_with(back, b);
  if (a.keys.size() != b.keys.size()) return "the passes after the pass added or removed names";
  absl::flat_hash_map<Id, Id> forward, backward;
  for (std::size_t i = 0; i < a.keys.size() && i < b.keys.size(); ++i) {
    auto [f, f_new] = forward.emplace(a.keys[i], b.keys[i]);
    auto [r, r_new] = backward.emplace(b.keys[i], a.keys[i]);
    if (!(f->second == b.keys[i]) || !(r->second == a.keys[i])) {
      return "two bindings print as one name: " + a.keys[i].sym.to_string();
    }
  }
  return "";
}

std::string check_pass_row(const Harness& h, const PassFactory& make, std::string_view input,
                           std::string_view readable, std::string_view minified) {
  std::string failures;
  for (bool minify : {false, true}) {
    std::string_view expected = minify ? minified : readable;
    const char* mode = minify ? "minified" : "readable";
    Arena arena;
    ArenaScope scope(arena);
    Globals globals;
    auto in_globals = GLOBALS.enter(globals);
    RowContext row{Mark::make(), Mark::make(), h.syntax};
    RowScope in_row(row);
    auto cm = std::make_shared<SourceMap>();
    SingleThreadedComments comments;
    Parsed parsed = parse(*cm, h, input, &comments);
    if (!parsed.program) return "the input does not parse: " + parsed.error;
    std::string printed;
    auto run = run_with_text_report<Unit>(cm, [&](Handler&) -> Result<Unit, Error> {
      Program p = run_chain(h.before, std::move(*parsed.program));
      p = make().fold_program(std::move(p));
      std::optional<Program> before_after;
      if (!h.after.empty()) before_after.emplace(clone(p));
      p = run_chain(h.after, std::move(p));
      codegen::CodegenConfig cfg;
      cfg.minify = minify;
      if (auto r = codegen::print_program(cfg, cm.get(), &comments, p, printed); !r.is_ok())
        return Err{Error(r.error().message)};
      std::string diff =
          compare_with_printed(h, p, printed, minify, before_after ? &*before_after : nullptr);
      if (!diff.empty()) failures += std::string(mode) + ": " + diff + "\n";
      return ok();
    });
    if (!run.is_ok()) return std::string(mode) + ": the passes failed: " + run.error().to_string();
    if (printed != expected) {
      failures += std::string(mode) + " output differs:\n    expected: " + std::string(expected) +
                  "\n    printed:  " + printed + "\n";
    }
  }
  return failures;
}

}  // namespace quarn::ast::testing
