#include "quarn/ecma/testing/print_equivalence.h"

#include <cmath>
#include <string>
#include <string_view>
#include <utility>

#include "quarn/common/stack_guard.h"
#include "quarn/ecma/ast/node_ops.h"
#include "quarn/ecma/visit/visit.h"

namespace quarn::ast::testing {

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

// Parentheses and one-element sequences print as their expression.
void unwrap(Expr& e) {
  while (true) {
    if (ParenExpr* p = e.get_paren()) {
      Box<Expr> inner = std::move(p->expr);
      e = std::move(*inner);
    } else if (SeqExpr* s = e.get_seq(); s && s->exprs.size() == 1) {
      Box<Expr> inner = std::move(s->exprs[0]);
      e = std::move(*inner);
    } else {
      return;
    }
  }
}

// The lexer keeps a surrogate escape as its text in a string's value; a
// pair of them (what an ES5 print writes for a character beyond the BMP) is
// that character.
std::string join_surrogate_escapes(std::string_view v) {
  auto hex4 = [&](std::size_t at, unsigned& out) {
    if (at + 6 > v.size() || v[at] != '\\' || v[at + 1] != 'u') return false;
    out = 0;
    for (std::size_t i = at + 2; i < at + 6; ++i) {
      char c = v[i];
      unsigned d = c >= '0' && c <= '9'   ? c - '0'
                   : c >= 'a' && c <= 'f' ? c - 'a' + 10
                   : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                          : 16;
      if (d == 16) return false;
      out = out * 16 + d;
    }
    return true;
  };
  std::string out;
  for (std::size_t i = 0; i < v.size();) {
    unsigned hi = 0, lo = 0;
    if (hex4(i, hi) && hi >= 0xD800 && hi <= 0xDBFF && hex4(i + 6, lo) && lo >= 0xDC00 &&
        lo <= 0xDFFF) {
      unsigned cp = 0x10000 + ((hi - 0xD800) << 10) + (lo - 0xDC00);
      out += static_cast<char>(0xF0 | (cp >> 18));
      out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
      out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (cp & 0x3F));
      i += 12;
    } else {
      out += v[i++];
    }
  }
  return out;
}

class Normalise : public VisitMut {
 public:
  explicit Normalise(const PrintEquivalence& rules) : rules_(rules) {}

  void visit_mut_expr(Expr& e) override {
    if (rules_.built) {
      unwrap(e);
      // A negative literal a pass made prints as the minus of a literal.
      if (const Lit* l = e.get_lit(); l && l->is_num() && std::signbit(l->as_num().value)) {
        double v = -l->as_num().value;
        e = Expr(UnaryExpr(Span{}, UnaryOp::Minus, Box<Expr>(Expr(Lit(Number(Span{}, v, None))))));
      }
    }
    VisitMut::visit_mut_expr(e);
    if (rules_.built) {
      left_associate(e);
      negate_left_literal(e);
    }
  }
  // Minified output writes `new X()` as `new X`; so may any print of a tree a
  // pass built.
  void visit_mut_new_expr(NewExpr& n) override {
    VisitMut::visit_mut_new_expr(n);
    if ((rules_.minified || rules_.built) && n.args && n.args->empty()) n.args.reset();
  }
  // `[(a)] = b` without its parentheses prints as the pattern `[a] = b`.
  void visit_mut_pat(Pat& p) override {
    VisitMut::visit_mut_pat(p);
    if (rules_.built && p.is_expr() && p.as_expr()->is_ident())
      p = Pat(BindingIdent(p.as_expr()->as_ident(), None));
  }
  void visit_mut_simple_assign_target(SimpleAssignTarget& t) override {
    while (rules_.built && t.is_paren()) {
      Box<Expr> inner = std::move(t.as_paren().expr);
      unwrap(*inner);
      auto r = simple_assign_target_from_expr(std::move(inner));
      if (!r.is_ok()) {
        t.as_paren().expr = std::move(r).error();
        break;
      }
      t = std::move(r).value();
    }
    VisitMut::visit_mut_simple_assign_target(t);
  }
  // Tagged templates keep their raw text but for its line breaks.
  void visit_mut_tagged_tpl(TaggedTpl& n) override {
    visit_mut_with(n.tag, *this);
    for (auto& e : n.tpl->exprs) visit_mut_with(e, *this);
    for (auto& q : n.tpl->quasis) q.raw = Atom(lf_breaks(q.raw.str()));
  }
  void visit_mut_tpl(Tpl& n) override {
    VisitMut::visit_mut_tpl(n);
    for (auto& q : n.quasis) q.raw = rules_.minified ? Atom("") : Atom(lf_breaks(q.raw.str()));
  }
  // Template literal types keep their raw text only; a CR in it reads as LF.
  void visit_mut_ts_tpl_lit_type(TsTplLitType& n) override {
    VisitMut::visit_mut_ts_tpl_lit_type(n);
    for (auto& q : n.quasis) q.raw = Atom(lf_breaks(q.raw.str()));
  }
  // The raw text of a literal a pass made is the printer's choice.
  void visit_mut_str(Str& n) override {
    if (!rules_.built) return;
    n.raw = None;
    n.value = Atom(join_surrogate_escapes(n.value.str()));
  }
  void visit_mut_number(Number& n) override {
    if (rules_.built) n.raw = None;
  }
  // A JSX text's value is what counts (its entities are spelled as the
  // printer likes), and a CR in it may come back as LF.
  void visit_mut_jsx_text(JSXText& n) override {
    n.raw = Atom("");
    n.value = Atom(lf_breaks(n.value.str()));
  }
  // Minified output drops empty statements from statement lists, where they
  // do nothing.
  void visit_mut_stmts(Vec<Stmt>& n) override {
    VisitMut::visit_mut_stmts(n);
    if (!rules_.minified) return;
    for (uint32_t i = n.size(); i-- > 0;)
      if (n[i].is_empty()) n.remove(i);
  }
  void visit_mut_module_items(Vec<ModuleItem>& n) override {
    VisitMut::visit_mut_module_items(n);
    if (!rules_.minified) return;
    for (uint32_t i = n.size(); i-- > 0;)
      if (n[i].is_stmt() && n[i].as_stmt().is_empty()) n.remove(i);
  }
  void visit_mut_class_members(Vec<ClassMember>& n) override {
    VisitMut::visit_mut_class_members(n);
    for (uint32_t i = n.size(); i-- > 0;)
      if (n[i].is_empty()) {
        n.remove(i);
        ++result.empty_class_members;
      }
  }

  Normalised result;

 private:
  PrintEquivalence rules_;
};

}  // namespace

Normalised normalise_for_print(Program& program, const PrintEquivalence& rules) {
  Normalise pass(rules);
  visit_mut_with(program, pass);
  return pass.result;
}

}  // namespace quarn::ast::testing
