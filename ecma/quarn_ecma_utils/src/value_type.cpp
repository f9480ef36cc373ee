// The type an expression always has.
#include "quarn/ecma/utils/eval.h"

#include <utility>

#include "eval_internal.h"
#include "quarn/ecma/ast/deep.h"

namespace quarn::utils {

using namespace detail::eval_names;

namespace {

// The context of the query being answered, if it has one.
thread_local const EvalContext* t_value_ctx = nullptr;

Evaluated<JsType> kept_value_type(const Expr& e);

// The operators whose result is a BigInt when their operands are: a Number
// otherwise (`>>>` has none, `+` may give a string).
bool numeric_operator(BinaryOp op) {
  switch (op) {
    case BinaryOp::LShift:
    case BinaryOp::RShift:
    case BinaryOp::Sub:
    case BinaryOp::Mul:
    case BinaryOp::Div:
    case BinaryOp::Mod:
    case BinaryOp::BitOr:
    case BinaryOp::BitXor:
    case BinaryOp::BitAnd:
    case BinaryOp::Exp:
      return true;
    default:
      return false;
  }
}

// A BigInt literal, or a few operators over one: `-1n` and `1n - 1` are not
// Numbers. Only a few levels are read, so a long chain costs no more per
// link; an unknown operand stays a Number as before.
bool holds_big_int(const Expr& e, int depth = 3) {
  switch (e.kind()) {
    case Kind::Lit:
      return e.as_lit().is_big_int();
    case Kind::Paren:
      return depth > 0 && holds_big_int(*e.as_paren().expr, depth - 1);
    case Kind::Unary: {
      UnaryOp op = e.as_unary().op;
      return depth > 0 && (op == UnaryOp::Minus || op == UnaryOp::Tilde) &&
             holds_big_int(*e.as_unary().arg, depth - 1);
    }
    case Kind::Bin: {
      const ast::BinExpr& b = e.as_bin();
      if (!numeric_operator(b.op) && b.op != BinaryOp::Add && b.op != BinaryOp::LogicalOr &&
          b.op != BinaryOp::LogicalAnd && b.op != BinaryOp::NullishCoalescing)
        return false;
      return depth > 0 && (holds_big_int(*b.left, depth - 1) || holds_big_int(*b.right, depth - 1));
    }
    case Kind::Cond:
      return depth > 0 && (holds_big_int(*e.as_cond().cons, depth - 1) ||
                           holds_big_int(*e.as_cond().alt, depth - 1));
    case Kind::Seq:
      return depth > 0 && holds_big_int(*e.as_seq().exprs.back(), depth - 1);
    case Kind::Assign:
      return depth > 0 && holds_big_int(*e.as_assign().right, depth - 1);
    default:
      return false;
  }
}

// A value whose numeric conversion is a Number, never a BigInt: a primitive
// of a type known here. `-x`, `x - y` and `x++` are BigInts when their
// operands are; mixing one with a Number throws, so a single plain operand
// makes the result a Number. A few levels only, as above.
bool converts_to_number(const Expr& e, int depth = 3) {
  switch (e.kind()) {
    case Kind::Lit: {
      const ast::Lit& lit = e.as_lit();
      return lit.is_num() || lit.is_str() || lit.is_bool() || lit.is_null();
    }
    case Kind::Tpl:
      return true;
    // No name: `undefined`, `NaN` and `Infinity` may be a parameter or a
    // `var` holding a BigInt, and no context says here which they are.
    case Kind::Paren:
      return depth > 0 && converts_to_number(*e.as_paren().expr, depth - 1);
    case Kind::Unary: {
      UnaryOp op = e.as_unary().op;
      if (op == UnaryOp::Minus || op == UnaryOp::Tilde)
        return depth > 0 && converts_to_number(*e.as_unary().arg, depth - 1);
      return true;
    }
    case Kind::Bin: {
      const ast::BinExpr& b = e.as_bin();
      // `+` of a plain value gives a Number or a string.
      if (numeric_operator(b.op) || b.op == BinaryOp::Add)
        return depth > 0 &&
               (converts_to_number(*b.left, depth - 1) || converts_to_number(*b.right, depth - 1));
      if (b.op == BinaryOp::LogicalOr || b.op == BinaryOp::LogicalAnd ||
          b.op == BinaryOp::NullishCoalescing)
        return depth > 0 && converts_to_number(*b.left, depth - 1) &&
               converts_to_number(*b.right, depth - 1);
      // Comparisons, `in`, `instanceof` (booleans) and `>>>` (a Number).
      return true;
    }
    case Kind::Cond:
      return depth > 0 && converts_to_number(*e.as_cond().cons, depth - 1) &&
             converts_to_number(*e.as_cond().alt, depth - 1);
    default:
      return false;
  }
}

Evaluated<JsType> value_type_inner(const Expr& e, bool fresh) {
  switch (e.kind()) {
    case Kind::Array:
    case Kind::Object:
    case Kind::Fn:
    case Kind::New:
      return JsType::Obj;
    case Kind::Unary:
      switch (e.as_unary().op) {
        case UnaryOp::Minus:
        case UnaryOp::Tilde:
          if (!converts_to_number(*e.as_unary().arg)) return std::nullopt;
          return JsType::Num;
        case UnaryOp::Plus:
          return JsType::Num;
        case UnaryOp::Bang:
        case UnaryOp::Delete:
          return JsType::Bool;
        case UnaryOp::TypeOf:
          return JsType::Str;
        case UnaryOp::Void:
          return JsType::Undefined;
      }
      return std::nullopt;
    case Kind::Update:
      return std::nullopt;
    case Kind::Bin: {
      if (!fresh && facts_kept()) [[unlikely]]
        return kept_value_type(e);
      const ast::BinExpr& b = e.as_bin();
      switch (b.op) {
        case BinaryOp::EqEq:
        case BinaryOp::NotEq:
        case BinaryOp::EqEqEq:
        case BinaryOp::NotEqEq:
        case BinaryOp::Lt:
        case BinaryOp::LtEq:
        case BinaryOp::Gt:
        case BinaryOp::GtEq:
        case BinaryOp::In:
        case BinaryOp::InstanceOf:
          return JsType::Bool;
        case BinaryOp::ZeroFillRShift:
          return JsType::Num;
        case BinaryOp::LShift:
        case BinaryOp::RShift:
        case BinaryOp::Sub:
        case BinaryOp::Mul:
        case BinaryOp::Div:
        case BinaryOp::Mod:
        case BinaryOp::BitOr:
        case BinaryOp::BitXor:
        case BinaryOp::BitAnd:
        case BinaryOp::Exp:
          if (holds_big_int(e) || !converts_to_number(e)) return std::nullopt;
          return JsType::Num;
        case BinaryOp::LogicalOr:
        case BinaryOp::LogicalAnd: {
          // Unknown on one side is unknown: the side that is not itself a
          // binary node first, so that a chain is not read at every link.
          const bool left_first = !b.left->is_bin();
          Evaluated<JsType> first = expr_value_type(left_first ? *b.left : *b.right);
          if (!first) return std::nullopt;
          Evaluated<JsType> second = expr_value_type(left_first ? *b.right : *b.left);
          return value_type_common(first, second);
        }
        case BinaryOp::NullishCoalescing:
          return std::nullopt;
        case BinaryOp::Add: {
          Evaluated<JsType> rt = expr_value_type(*b.right);
          if (rt == JsType::Str) return JsType::Str;
          Evaluated<JsType> lt = expr_value_type(*b.left);
          if (lt == JsType::Str) return JsType::Str;
          if (lt == JsType::Obj || rt == JsType::Obj) return std::nullopt;
          if (!lt || lt == JsType::Symbol || !rt || rt == JsType::Symbol) return std::nullopt;
          return JsType::Num;
        }
      }
      return std::nullopt;
    }
    case Kind::Assign: {
      const ast::AssignExpr& a = e.as_assign();
      switch (a.op) {
        case ast::AssignOp::Assign:
          return expr_value_type(*a.right);
        case ast::AssignOp::AddAssign:
          if (expr_value_type(*a.right) == JsType::Str) return JsType::Str;
          return std::nullopt;
        case ast::AssignOp::AndAssign:
        case ast::AssignOp::OrAssign:
        case ast::AssignOp::NullishAssign:
          return std::nullopt;
        case ast::AssignOp::ZeroFillRShiftAssign:
          return JsType::Num;
        default:
          if (holds_big_int(*a.right) || !converts_to_number(*a.right)) return std::nullopt;
          return JsType::Num;
      }
    }
    case Kind::Member: {
      const ast::MemberExpr& m = e.as_member();
      if (!m.prop.is_ident() || m.prop.as_ident().sym != "length") return std::nullopt;
      const Expr& obj = *m.obj;
      if ((obj.is_lit() && obj.as_lit().is_str()) || obj.is_array() ||
          (obj.is_ident() && obj.as_ident().sym == "arguments"))
        return JsType::Num;
      return std::nullopt;
    }
    case Kind::Cond: {
      const ast::CondExpr& c = e.as_cond();
      return value_type_common(expr_value_type(*c.cons), expr_value_type(*c.alt));
    }
    case Kind::Seq: {
      const ast::SeqExpr& seq = e.as_seq();
      QUARN_ASSERT_MSG(!seq.exprs.empty(), "sequence expression should not be empty");
      return expr_value_type(*seq.exprs.back());
    }
    // `undefined`, `NaN` and `Infinity` only where the context says the
    // name is the global's: a binding of that name may hold anything.
    case Kind::Ident: {
      if (t_value_ctx == nullptr) return std::nullopt;
      if (is_global_ident(e, *t_value_ctx, "undefined")) return JsType::Undefined;
      if (is_global_ident(e, *t_value_ctx, "NaN") || is_global_ident(e, *t_value_ctx, "Infinity"))
        return JsType::Num;
      return std::nullopt;
    }
    case Kind::Lit: {
      const ast::Lit& lit = e.as_lit();
      if (lit.is_str()) return JsType::Str;
      if (lit.is_bool()) return JsType::Bool;
      if (lit.is_null()) return JsType::Null;
      if (lit.is_num()) return JsType::Num;
      if (lit.is_regex()) return JsType::Obj;
      return std::nullopt;
    }
    case Kind::Tpl:
      return JsType::Str;
    default:
      return std::nullopt;
  }
}

[[gnu::noinline]] Evaluated<JsType> kept_value_type(const Expr& e) {
  BinFacts::Entry* f = facts_for(e, nullptr);
  if (f && (f->known & detail::kType)) return f->type;
  Evaluated<JsType> v = value_type_inner(e, true);
  if (f) {
    f = facts_for(e, nullptr);
    f->type = v;
    f->known |= detail::kType;
  }
  return v;
}

}  // namespace

Evaluated<JsType> expr_value_type(const Expr& e) {
  return ast::deep([&] { return value_type_inner(e, false); });
}

Evaluated<JsType> expr_value_type(const Expr& e, const EvalContext& ctx) {
  detail::ValueContext scope(ctx);
  return ast::deep([&] { return value_type_inner(e, false); });
}

namespace detail {

ValueContext::ValueContext(const EvalContext& ctx) : saved_(std::exchange(t_value_ctx, &ctx)) {}
ValueContext::~ValueContext() {
  t_value_ctx = saved_;
}

}  // namespace detail

Evaluated<JsType> value_type_common(Evaluated<JsType> a, Evaluated<JsType> b) {
  if (!b) return std::nullopt;
  if (a && *a == *b) return a;
  return std::nullopt;
}

}  // namespace quarn::utils
