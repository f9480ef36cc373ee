#include "quarn/ecma/utils/side_effects.h"

#include "build.h"
#include "quarn/common/internal_error.h"
#include "quarn/ecma/ast/deep.h"

namespace quarn::utils {

namespace {

using Kind = ast::Expr::Kind;
using Out = ast::Vec<ast::Box<ast::Expr>>;

// Undeclared names whose read never throws.
// At namespace scope: atoms made during a compilation die with it.
const Atom kSafeGlobals[] = {"Date",     "NaN",      "Math",     "Array",    "Error",   "Object",
                             "Number",   "String",   "BigInt",   "RegExp",   "Promise", "Boolean",
                             "Infinity", "Function", "document", "undefined"};

bool is_safe_global(Atom name) {
  for (const Atom& n : kSafeGlobals)
    if (n == name) return true;
  return false;
}

bool ident_has_effects(const EvalContext& ctx, const ast::Ident& i) {
  return i.ctxt == ctx.unresolved_ctxt && !ctx.unresolved_refs_safe && !is_safe_global(i.sym);
}

void extract(const EvalContext& ctx, Out& out, ast::Box<ast::Expr> e);

void extract_object(const EvalContext& ctx, Out& out, ast::Box<ast::Expr> e) {
  ast::ObjectLit& obj = e->as_object();
  bool has_spread = false;
  ast::Vec<ast::PropOrSpread> kept;
  for (ast::PropOrSpread& p : obj.props) {
    if (p.is_spread()) {
      has_spread = true;
      kept.push_back(std::move(p));
      continue;
    }
    const ast::Prop& prop = *p.as_prop();
    auto key_effects = [&](const ast::PropName& key) {
      return key.is_computed() && expr_may_have_side_effects(*key.as_computed().expr, ctx);
    };
    bool keep = false;
    switch (prop.kind()) {
      case ast::Prop::Kind::Shorthand:
        // Reading an undeclared name throws.
        keep = ident_has_effects(ctx, prop.as_shorthand());
        break;
      case ast::Prop::Kind::KeyValue:
        keep = key_effects(prop.as_key_value().key) ||
               expr_may_have_side_effects(*prop.as_key_value().value, ctx);
        break;
      case ast::Prop::Kind::Getter:
        keep = key_effects(prop.as_getter().key);
        break;
      case ast::Prop::Kind::Setter:
        keep = key_effects(prop.as_setter().key);
        break;
      case ast::Prop::Kind::Method:
        keep = key_effects(prop.as_method().key);
        break;
      case ast::Prop::Kind::Assign:
        internal_error(
            "internal error: entered unreachable code: assign property in object literal is not "
            "a valid syntax");
    }
    if (keep) kept.push_back(std::move(p));
  }
  if (has_spread) {
    out.push_back(build::object_expr(obj.span, std::move(kept)));
    return;
  }
  for (ast::PropOrSpread& p : kept) {
    ast::Prop& prop = *p.as_prop();
    auto extract_key = [&](ast::PropName& key) {
      if (key.is_computed()) extract(ctx, out, std::move(key.as_computed().expr));
    };
    switch (prop.kind()) {
      case ast::Prop::Kind::Shorthand:
        out.push_back(build::ident_expr(std::move(prop.as_shorthand())));
        break;
      case ast::Prop::Kind::KeyValue:
        extract_key(prop.as_key_value().key);
        extract(ctx, out, std::move(prop.as_key_value().value));
        break;
      case ast::Prop::Kind::Getter:
        extract_key(prop.as_getter().key);
        break;
      case ast::Prop::Kind::Setter:
        extract_key(prop.as_setter().key);
        break;
      case ast::Prop::Kind::Method:
        extract_key(prop.as_method().key);
        break;
      case ast::Prop::Kind::Assign:
        break;
    }
  }
}

void extract_inner(const EvalContext& ctx, Out& out, ast::Box<ast::Expr> e) {
  ast::Expr& x = *e;
  switch (x.kind()) {
    case Kind::This:
    case Kind::Fn:
    case Kind::Arrow:
    case Kind::Lit:
    case Kind::PrivateName:
      return;
    case Kind::Ident:
      if (ident_has_effects(ctx, x.as_ident())) out.push_back(std::move(e));
      return;
    case Kind::Update:
    case Kind::Assign:
    case Kind::Yield:
    case Kind::Await:
    case Kind::Member:
    case Kind::SuperProp:
    case Kind::Cond:
    case Kind::Call:
    case Kind::MetaProp:
    case Kind::OptChain:
    case Kind::JSXMember:
    case Kind::JSXNamespacedName:
    case Kind::JSXEmpty:
    case Kind::JSXElement:
    case Kind::JSXFragment:
    // Calling the tag is itself an effect.
    case Kind::TaggedTpl:
      out.push_back(std::move(e));
      return;
    case Kind::New: {
      const ast::NewExpr& n = x.as_new();
      bool bare_date = n.callee->is_ident() && n.callee->as_ident().sym == "Date" &&
                       (!n.args || n.args->empty());
      if (!bare_date) out.push_back(std::move(e));
      return;
    }
    case Kind::Unary: {
      ast::UnaryExpr& u = x.as_unary();
      if (u.op == ast::UnaryOp::TypeOf && u.arg->is_ident()) return;
      // The deletion is the effect.
      if (u.op == ast::UnaryOp::Delete) {
        out.push_back(std::move(e));
        return;
      }
      extract(ctx, out, std::move(u.arg));
      return;
    }
    case Kind::Bin: {
      ast::BinExpr& b = x.as_bin();
      if (b.op == ast::BinaryOp::LogicalOr || b.op == ast::BinaryOp::LogicalAnd ||
          b.op == ast::BinaryOp::NullishCoalescing) {
        out.push_back(std::move(e));
        return;
      }
      extract(ctx, out, std::move(b.left));
      extract(ctx, out, std::move(b.right));
      return;
    }
    case Kind::Seq:
      for (ast::Box<ast::Expr>& item : x.as_seq().exprs) extract(ctx, out, std::move(item));
      return;
    case Kind::Tpl:
      for (ast::Box<ast::Expr>& item : x.as_tpl().exprs) extract(ctx, out, std::move(item));
      return;
    case Kind::Paren:
      extract(ctx, out, std::move(x.as_paren().expr));
      return;
    case Kind::TsTypeAssertion:
      extract(ctx, out, std::move(x.as_ts_type_assertion().expr));
      return;
    case Kind::TsConstAssertion:
      extract(ctx, out, std::move(x.as_ts_const_assertion().expr));
      return;
    case Kind::TsNonNull:
      extract(ctx, out, std::move(x.as_ts_non_null().expr));
      return;
    case Kind::TsAs:
      extract(ctx, out, std::move(x.as_ts_as().expr));
      return;
    case Kind::TsInstantiation:
      extract(ctx, out, std::move(x.as_ts_instantiation().expr));
      return;
    case Kind::TsSatisfies:
      extract(ctx, out, std::move(x.as_ts_satisfies().expr));
      return;
    case Kind::Array: {
      ast::ArrayLit& a = x.as_array();
      // Spreading runs the iterator: such a literal stays whole.
      for (const auto& elem : a.elems) {
        if (elem && elem->spread) {
          out.push_back(std::move(e));
          return;
        }
      }
      for (auto& elem : a.elems)
        if (elem) extract(ctx, out, std::move(elem->expr));
      return;
    }
    case Kind::Object:
      extract_object(ctx, out, std::move(e));
      return;
    case Kind::Class:
      if (class_has_side_effect(ctx, *x.as_class().class_)) out.push_back(std::move(e));
      return;
    case Kind::Invalid:
      QUARN_UNREACHABLE();
  }
}

void extract(const EvalContext& ctx, Out& out, ast::Box<ast::Expr> e) {
  ast::deep([&] { extract_inner(ctx, out, std::move(e)); });
}

}  // namespace

void extract_side_effects_into(const EvalContext& ctx, ast::Vec<ast::Box<ast::Expr>>& out,
                               ast::Box<ast::Expr> e) {
  extract(ctx, out, std::move(e));
}

}  // namespace quarn::utils
