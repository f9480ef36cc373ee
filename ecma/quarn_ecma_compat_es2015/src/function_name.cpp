// Names for anonymous function and class expressions.

#include "quarn/ecma/compat/es2015/function_name.h"

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "quarn/ecma/utils/ident_visitors.h"

namespace quarn::compat::es2015 {

namespace {

constexpr std::array<std::string_view, 49> kReserved = {
    "break",      "case",    "catch",  "class",      "const",     "continue", "debugger",
    "default",    "delete",  "do",     "else",       "enum",      "export",   "extends",
    "false",      "finally", "for",    "function",   "if",        "import",   "in",
    "instanceof", "new",     "null",   "package",    "return",    "super",    "switch",
    "this",       "throw",   "true",   "try",        "typeof",    "var",      "void",
    "while",      "with",    "await",  "implements", "interface", "let",      "private",
    "protected",  "public",  "static", "yield",      "arguments", "eval",     "package"};

bool is_reserved(std::string_view s) {
  for (std::string_view r : kReserved)
    if (r == s) return true;
  return false;
}

// The name a declarator or a key gives: a fresh binding nothing inside the
// function can refer to.
ast::Ident function_name_ident(const ast::Ident& id) {
  std::string_view text = id.sym.str();
  Atom sym = is_reserved(text) ? Atom("_" + std::string(text)) : id.sym;
  ast::Ident out = ast::ident_new_private(sym, id.span);
  return out;
}

// Hands a pending name to the first anonymous function or class expression
// reached, through the wrappers that keep the value's identity.
class FunctionNameAssigner : public ast::NoTypesVisitMut {
 public:
  explicit FunctionNameAssigner(ast::Ident name) : name_(std::move(name)) {}

  // Only a function or class written directly (parenthesised or not) is
  // named at run time: `(0, function () {})` and `c ? function () {} : g`
  // keep their anonymous functions.
  void visit_mut_expr(ast::Expr& e) override {
    switch (e.kind()) {
      case ast::Expr::Kind::Paren:
        visit_mut_expr(*e.as_paren().expr);
        return;
      case ast::Expr::Kind::TsNonNull:
        visit_mut_expr(*e.as_ts_non_null().expr);
        return;
      case ast::Expr::Kind::TsConstAssertion:
        visit_mut_expr(*e.as_ts_const_assertion().expr);
        return;
      case ast::Expr::Kind::Fn: {
        ast::FnExpr& f = e.as_fn();
        if (f.ident) return;
        if (auto name = take()) {
          if (!utils::ident_is_used(*f.function, ast::to_id(*name)))
            f.ident = ast::ident_new_private(name->sym, Span());
        }
        return;
      }
      case ast::Expr::Kind::Class: {
        ast::ClassExpr& c = e.as_class();
        if (c.ident) return;
        if (auto name = take()) {
          if (!utils::ident_is_used(*c.class_, ast::to_id(*name)))
            c.ident = ast::ident_new_private(name->sym, Span());
        }
        return;
      }
      default:
        return;
    }
  }

 private:
  std::optional<ast::Ident> take() {
    std::optional<ast::Ident> out = std::move(name_);
    name_.reset();
    return out;
  }
  std::optional<ast::Ident> name_;
};

}  // namespace

void FunctionNameHooks::exit_assign_expr(ast::AssignExpr& e) {
  if (e.op != ast::AssignOp::Assign || !e.left.is_simple() || !e.left.as_simple().is_ident())
    return;
  if (e.left.as_simple().as_ident().id.span.is_dummy()) return;
  FunctionNameAssigner assigner(e.left.as_simple().as_ident().id);
  assigner.visit_mut_expr(*e.right);
}

void FunctionNameHooks::exit_var_declarator(ast::VarDeclarator& d) {
  if (!d.name.is_ident() || !d.init || d.name.as_ident().id.span.is_dummy()) return;
  FunctionNameAssigner assigner(function_name_ident(d.name.as_ident().id));
  assigner.visit_mut_expr(**d.init);
}

void FunctionNameHooks::exit_prop(ast::Prop& prop) {
  if (!prop.is_key_value()) return;
  ast::KeyValueProp& p = prop.as_key_value();
  if (!p.key.is_ident() || !p.value->is_fn() || p.value->as_fn().ident) return;
  const ast::IdentName& key = p.key.as_ident();
  // Properties other passes built (class descriptors) are not named.
  if (key.span.is_dummy()) return;
  p.value->as_fn().ident =
      function_name_ident(ast::Ident(key.span, SyntaxContext::empty(), key.sym, false));
}

}  // namespace quarn::compat::es2015
