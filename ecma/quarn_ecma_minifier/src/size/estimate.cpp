// The size estimator: one recursive walk, counting what the minified print
// would hold.
#include <bit>
#include <cmath>
#include <string>

#include "quarn/common/number_format.h"
#include "quarn/ecma/ast/big_int.h"
#include "quarn/ecma/ast/deep.h"
#include "quarn/ecma/minifier/size.h"

namespace quarn::minifier {
namespace {

using std::size_t;

// Adds up character counts over the syntax tree without printing it. Methods for single node kinds
// call back into expr and pat for their children and add the punctuation themselves. The only
// state is the context that marks unresolved names, so one instance can measure any number of
// nodes. Results are estimates: string escapes, for example, are not counted. Forms without a rule
// give kUnmeasuredSize, which enclosing nodes add into their sums like any other size.
class Estimator {
 public:
  explicit Estimator(SyntaxContext unresolved) : unresolved_(unresolved) {}

  // A name in the unresolved context counts in full, since it refers to something outside the
  // program's own bindings. Any other name counts as one character, as if it had been renamed to a
  // single letter.
  size_t ident(const ast::Ident& id) const {
    return id.ctxt == unresolved_ ? id.sym.str().size() : 1;
  }

  // Keyword operators include the space that separates them from the operand: typeof and delete
  // take 6 + 1, void takes 4 + 1.
  static size_t unary_op(ast::UnaryOp op) {
    switch (op) {
      case ast::UnaryOp::TypeOf:
      case ast::UnaryOp::Delete:
        return 7;
      case ast::UnaryOp::Void:
        return 5;
      default:
        return 1;
    }
  }

  static size_t bin_op(ast::BinaryOp op) {
    // The word operators count a space on both sides, 2 + 2 here and 10 + 2 for instanceof; the
    // others are counted without spaces.
    if (op == ast::BinaryOp::In) return 4;
    if (op == ast::BinaryOp::InstanceOf) return 12;
    return ast::as_str(op).size();
  }

  static size_t number(double v) {
    if (std::isnan(v)) return 3;
    if (std::isinf(v)) return v > 0 ? 3 : 4;
    if (v - std::trunc(v) == 0) {
      // log10 is minus infinity for 0 and NaN for a negative number. Both must be caught before
      // the cast to size_t, which is undefined for them, and both end as size 1. For 100 the
      // result is 2 + 1 = 3.
      double digits = std::ceil(std::log10(v));
      return (std::isnan(digits) || digits < 0 ? 0 : static_cast<size_t>(digits)) + 1;
    }
    return plain_decimal(v).size();
  }

  static size_t big_int(const ast::BigInt& b) {
    const ast::BigIntValue& v = *b.value;
    size_t bits = 0;
    if (!v.is_zero()) {
      uint32_t top = v.limb_count() - 1;
      // Bit length of the magnitude: full 64-bit limbs below the top one, plus the bits used in
      // the top one. Zero skips this and keeps 0 bits.
      bits = 64 * static_cast<size_t>(top) + static_cast<size_t>(std::bit_width(v.limbs()[top]));
    }
    // Dividing by log2(10) turns bits into decimal digits without a costly conversion. For 255
    // that is 8 / 3.32, rounded up to 3, plus 2, so 5; zero gives 2, the length of 0n.
    size_t n = static_cast<size_t>(std::ceil(static_cast<double>(bits) / 3.321928094887362)) + 2;
    return v.sign() < 0 ? n + 1 : n;
  }

  size_t lit(const ast::Lit& l) const {
    switch (l.kind()) {
      case ast::Lit::Kind::Str:
        // The length is that of the value in bytes, plus the two quotes.
        return l.as_str().value.str().size() + 2;
      case ast::Lit::Kind::Bool:
        // Booleans count as their short forms !0 and !1.
        return 2;
      case ast::Lit::Kind::Null:
        return 4;
      case ast::Lit::Kind::Num:
        return number(l.as_num().value);
      case ast::Lit::Kind::BigInt:
        return big_int(l.as_big_int());
      case ast::Lit::Kind::Regex:
        return l.as_regex().exp.str().size();
      case ast::Lit::Kind::JSXText:
        return l.as_jsx_text().value.str().size();
    }
    return kUnmeasuredSize;
  }

  // Arguments of a call: each E + 1 (+ 3 spread), one separator fewer.
  size_t args(const ast::Vec<ast::ExprOrSpread>& list) const {
    size_t n = 0;
    for (const ast::ExprOrSpread& a : list) n += expr(*a.expr) + 1 + (a.spread ? 3 : 0);
    // The loop counts a separator after the last argument too, which is taken off here. An empty
    // list must return early, as 0 - 1 would wrap around. The arguments a,...b give 2 + 5 - 1 = 6.
    // The parentheses are left to the caller.
    return list.empty() ? 0 : n - 1;
  }

  size_t member_prop(const ast::MemberProp& p) const {
    if (p.is_ident()) return p.as_ident().sym.str().size() + 1;
    // A dot, the hash and a one-letter name.
    if (p.is_private_name()) return 3;
    return expr(*p.as_computed().expr) + 2;
  }

  size_t member(const ast::MemberExpr& m) const { return expr(*m.obj) + member_prop(m.prop); }

  size_t super_prop(const ast::SuperPropExpr& s) const {
    if (s.prop.is_ident()) return s.prop.as_ident().sym.str().size() + 7;
    return expr(*s.prop.as_computed().expr) + 8;
  }

  size_t opt_chain(const ast::OptChainExpr& c) const {
    if (c.base->is_member()) {
      const ast::MemberExpr& m = c.base->as_member();
      // The extra 1 is the question mark, as member_prop already counts the dot: a?.b is 1 + 1 + 2
      // = 4.
      return expr(*m.obj) + 1 + member_prop(m.prop);
    }
    const ast::OptCall& call = c.base->as_call();
    return expr(*call.callee) + 3 + args(call.args);
  }

  size_t tpl(const ast::Tpl& t) const {
    size_t n = 2;
    // The 3 is for the dollar sign and the two braces; the initial 2 is for the backticks. Quasis
    // are measured by their raw text, the form in which a template is printed.
    for (const ast::Box<ast::Expr>& e : t.exprs) n += expr(*e) + 3;
    for (const ast::TplElement& q : t.quasis) n += q.raw.str().size();
    return n;
  }

  size_t prop_name(const ast::PropName& n) const {
    switch (n.kind()) {
      case ast::PropName::Kind::Ident:
        return n.as_ident().sym.str().size();
      case ast::PropName::Kind::Str:
        return n.as_str().value.str().size();
      case ast::PropName::Kind::Num:
        return number(n.as_num().value);
      case ast::PropName::Kind::Computed:
        return expr(*n.as_computed().expr) + 2;
      case ast::PropName::Kind::BigInt:
        return big_int(n.as_big_int());
    }
    return kUnmeasuredSize;
  }

  size_t prop(const ast::Prop& p) const {
    // A shorthand counts its full name even for a local binding, because the same name is also the
    // property key.
    if (p.is_shorthand()) return p.as_shorthand().sym.str().size();
    if (p.is_key_value())
      return prop_name(p.as_key_value().key) + expr(*p.as_key_value().value) + 1;
    return kUnmeasuredSize;
  }

  size_t array_pat(const ast::ArrayPat& a) const {
    if (a.elems.empty()) return 2;
    size_t n = 2;
    for (const ast::Option<ast::Pat>& el : a.elems) n += 1 + (el ? pat(*el) : 0);
    // Each slot added a separator, and the last one is dropped only after a real element. A
    // trailing hole needs its comma, so [a,,] is 2 + 2 + 1 = 5, while [a,b] is 2 + 2 + 2 - 1 = 5.
    return a.elems.back() ? n - 1 : n;
  }

  size_t object_pat(const ast::ObjectPat& o) const {
    if (o.props.empty()) return 2;
    // Braces and the commas between properties. For {a:b,...c} this is 3, the pair adds 3 and the
    // rest adds 4, which makes 10.
    size_t n = 2 + o.props.size() - 1;
    for (const ast::ObjectPatProp& p : o.props) {
      if (p.is_key_value()) {
        n += prop_name(p.as_key_value().key) + pat(*p.as_key_value().value) + 1;
      } else if (p.is_assign()) {
        const ast::AssignPatProp& a = p.as_assign();
        // The key counts in full, as it names the property being read; a default adds its equals
        // sign.
        n += a.key.id.sym.str().size() + (a.value ? expr(**a.value) + 1 : 0);
      } else {
        n += 3 + pat(*p.as_rest().arg);
      }
    }
    return n;
  }

  size_t pat(const ast::Pat& p) const {
    return ast::deep([&]() -> size_t {
      switch (p.kind()) {
        case ast::Pat::Kind::Ident:
          return ident(p.as_ident().id);
        case ast::Pat::Kind::Array:
          return array_pat(p.as_array());
        case ast::Pat::Kind::Rest:
          return 3 + pat(*p.as_rest().arg);
        case ast::Pat::Kind::Object:
          return object_pat(p.as_object());
        case ast::Pat::Kind::Assign:
          return pat(*p.as_assign().left) + expr(*p.as_assign().right) + 1;
        case ast::Pat::Kind::Expr:
          return expr(*p.as_expr());
        case ast::Pat::Kind::Invalid:
          return 0;
      }
      return kUnmeasuredSize;
    });
  }

  size_t simple_target(const ast::SimpleAssignTarget& t) const {
    switch (t.kind()) {
      case ast::SimpleAssignTarget::Kind::Ident:
        return ident(t.as_ident().id);
      case ast::SimpleAssignTarget::Kind::Member:
        return member(t.as_member());
      case ast::SimpleAssignTarget::Kind::SuperProp:
        return super_prop(t.as_super_prop());
      case ast::SimpleAssignTarget::Kind::Paren:
        return expr(*t.as_paren().expr) + 2;
      case ast::SimpleAssignTarget::Kind::OptChain:
        return opt_chain(t.as_opt_chain());
      default:
        return kUnmeasuredSize;
    }
  }

  size_t target(const ast::AssignTarget& t) const {
    if (t.is_simple()) return simple_target(t.as_simple());
    const ast::AssignTargetPat& p = t.as_pat();
    if (p.is_array()) return array_pat(p.as_array());
    if (p.is_object()) return object_pat(p.as_object());
    return kUnmeasuredSize;
  }

  // Every cycle in the walk passes through this method or pat, so wrapping these two in ast::deep
  // covers all nesting. New recursive cases should call expr, not expr_inner, to keep that so.
  size_t expr(const ast::Expr& e) const {
    return ast::deep([&]() -> size_t { return expr_inner(e); });
  }

 private:
  size_t expr_inner(const ast::Expr& e) const {
    using K = ast::Expr::Kind;
    switch (e.kind()) {
      case K::This:
        return 4;
      case K::Array: {
        const auto& elems = e.as_array().elems;
        if (elems.empty()) return 2;
        size_t n = 2;
        for (const ast::Option<ast::ExprOrSpread>& el : elems)
          n += 1 + (el ? expr(*el->expr) + (el->spread ? 3 : 0) : 0);
        return elems.back() ? n - 1 : n;
      }
      case K::Object: {
        const auto& props = e.as_object().props;
        if (props.empty()) return 2;
        // Starts at 1, not 2, because each property below adds a separator and the surplus one
        // stands for the second brace: {a,b} is 1 + 2 + 2 = 5.
        size_t n = 1;
        for (const ast::PropOrSpread& p : props)
          n += (p.is_spread() ? expr(*p.as_spread().expr) + 3 : prop(*p.as_prop())) + 1;
        return n;
      }
      case K::Unary:
        return unary_op(e.as_unary().op) + expr(*e.as_unary().arg);
      case K::Update:
        return 2 + expr(*e.as_update().arg);
      case K::Bin:
        return expr(*e.as_bin().left) + bin_op(e.as_bin().op) + expr(*e.as_bin().right);
      case K::Assign:
        return target(e.as_assign().left) + ast::as_str(e.as_assign().op).size() +
               expr(*e.as_assign().right);
      case K::Member:
        return member(e.as_member());
      case K::SuperProp:
        return super_prop(e.as_super_prop());
      case K::Cond:
        return expr(*e.as_cond().test) + expr(*e.as_cond().cons) + expr(*e.as_cond().alt) + 2;
      case K::Call: {
        const ast::CallExpr& c = e.as_call();
        // The parentheses are included here, also in the fixed sizes: super() is 7 and import() is
        // 8.
        size_t callee = c.callee.is_expr()    ? expr(*c.callee.as_expr()) + 2
                        : c.callee.is_super() ? 7
                                              : 8;
        return callee + args(c.args);
      }
      case K::New: {
        const ast::NewExpr& n = e.as_new();
        size_t size = 4 + expr(*n.callee);
        // Without an argument list no parentheses are counted, so new A is 5 and new A() is 7.
        if (n.args) size += n.args->empty() ? 2 : args(*n.args) + 2;
        return size;
      }
      case K::Seq: {
        const auto& exprs = e.as_seq().exprs;
        // Commas between the expressions; the test for empty keeps the unsigned subtraction from
        // wrapping.
        size_t n = exprs.empty() ? 0 : exprs.size() - 1;
        for (const ast::Box<ast::Expr>& x : exprs) n += expr(*x);
        return n;
      }
      case K::Ident:
        return ident(e.as_ident());
      case K::Lit:
        return lit(e.as_lit());
      case K::Tpl:
        return tpl(e.as_tpl());
      case K::TaggedTpl:
        return expr(*e.as_tagged_tpl().tag) + tpl(*e.as_tagged_tpl().tpl);
      case K::Arrow: {
        const ast::ArrowExpr& a = e.as_arrow();
        // Only arrows with an expression body are measured; the size of statements is not
        // estimated here.
        if (!a.body->is_expr()) return kUnmeasuredSize;
        size_t params;
        if (a.params.size() == 1 && a.params[0].is_ident()) {
          params = 1;
        } else if (a.params.empty()) {
          params = 2;
        } else {
          // Two parentheses less the one comma too many that the loop adds: (a,b) is 1 + 2 + 2 =
          // 5.
          params = 2 - 1;
          for (const ast::Pat& p : a.params) params += pat(p) + 1;
        }
        size_t async = !a.is_async ? 0 : a.params.size() == 1 ? 5 : 6;
        return expr(*a.body->as_expr()) + 2 + params + async;
      }
      case K::Yield: {
        const ast::YieldExpr& y = e.as_yield();
        return (y.delegate ? 7 : 6) + (y.arg ? expr(**y.arg) : 0);
      }
      case K::MetaProp:
        return e.as_meta_prop().kind == ast::MetaPropKind::NewTarget ? 10 : 11;
      case K::Await:
        return expr(*e.as_await().arg) + 6;
      case K::Paren:
        return expr(*e.as_paren().expr) + 2;
      case K::PrivateName:
        // The hash and one letter; after a dot, member_prop counts 3 instead.
        return 2;
      case K::OptChain:
        return opt_chain(e.as_opt_chain());
      case K::Invalid:
        return 0;
      default:
        return kUnmeasuredSize;
    }
  }

  SyntaxContext unresolved_;
};

}  // namespace

std::size_t estimate_size(const ast::Expr& e, SyntaxContext unresolved) {
  return Estimator(unresolved).expr(e);
}
std::size_t estimate_size(const ast::Pat& p, SyntaxContext unresolved) {
  return Estimator(unresolved).pat(p);
}
// The property alone: the separator is added by the object case of expr_inner, not here.
std::size_t estimate_size(const ast::Prop& p, SyntaxContext unresolved) {
  return Estimator(unresolved).prop(p);
}
std::size_t estimate_size(const ast::PropName& n, SyntaxContext unresolved) {
  return Estimator(unresolved).prop_name(n);
}
// The context makes no difference for a literal, as lit never reaches an identifier; it keeps the
// overloads alike.
std::size_t estimate_size(const ast::Lit& l, SyntaxContext unresolved) {
  return Estimator(unresolved).lit(l);
}
std::size_t estimate_size(const ast::SimpleAssignTarget& t, SyntaxContext unresolved) {
  return Estimator(unresolved).simple_target(t);
}
// Covers the left side only; the assignment case of expr_inner adds the operator and the right
// side.
std::size_t estimate_size(const ast::AssignTarget& t, SyntaxContext unresolved) {
  return Estimator(unresolved).target(t);
}

}  // namespace quarn::minifier
