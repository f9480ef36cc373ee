// Names for anonymous function and class expressions.

#include "quarn/ecma/compat/es2015/function_name.h"

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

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

using Names = FunctionNameHooks::Names;
using NamesBelow = absl::flat_hash_map<const void*, Names>;

// Every name in a subtree (at the positions `ident_is_used` reads), the
// names of a function or class already read taken from `below`.
class NameCollector : public ast::NoTypesVisit {
 public:
  explicit NameCollector(NamesBelow& below) : below_(below) {}
  Names names;

  void visit_ident(const ast::Ident& n) override { names.insert(ast::to_id(n)); }
  void visit_ts_module_ref(const ast::TsModuleRef&) override {}
  void visit_function(const ast::Function& f) override {
    if (!take(&f)) ast::NoTypesVisit::visit_function(f);
  }
  void visit_class(const ast::Class& c) override {
    if (!take(&c)) ast::NoTypesVisit::visit_class(c);
  }

 private:
  bool take(const void* node) {
    if (below_.empty()) return false;
    auto it = below_.find(node);
    if (it == below_.end()) return false;
    Names kept = std::move(it->second);
    below_.erase(it);
    // The larger set takes the smaller, so that a name is moved a
    // logarithmic number of times however deep the nesting.
    if (kept.size() > names.size()) std::swap(kept, names);
    names.insert(kept.begin(), kept.end());
    return true;
  }
  NamesBelow& below_;
};

// Whether `id` occurs in a subtree, as `ident_is_used` answers, a function or
// class already read answered from `below`; stops at the first occurrence.
class FunctionNameFinder : public ast::NoTypesVisit {
 public:
  FunctionNameFinder(NamesBelow& below, const ast::Id& id) : below_(below), id_(id) {}
  bool found = false;

  void visit_ident(const ast::Ident& n) override {
    if (n.sym == id_.sym && n.ctxt == id_.ctxt) found = true;
  }
  void visit_ts_module_ref(const ast::TsModuleRef&) override {}
  void visit_stmt(const ast::Stmt& s) override {
    if (!found) ast::NoTypesVisit::visit_stmt(s);
  }
  void visit_expr(const ast::Expr& e) override {
    if (!found) ast::NoTypesVisit::visit_expr(e);
  }
  void visit_function(const ast::Function& f) override {
    if (!found && !take(&f)) ast::NoTypesVisit::visit_function(f);
  }
  void visit_class(const ast::Class& c) override {
    if (!found && !take(&c)) ast::NoTypesVisit::visit_class(c);
  }

 private:
  bool take(const void* node) {
    if (below_.empty()) return false;
    auto it = below_.find(node);
    if (it == below_.end()) return false;
    found = it->second.contains(id_);
    below_.erase(it);
    return true;
  }
  NamesBelow& below_;
  const ast::Id& id_;
};

// How an assignment asks whether its name occurs in what it names; `keep`
// when an assignment around it will ask too.
struct Question {
  NamesBelow& below;
  bool keep;

  template <class Node>
  bool occurs(const Node& node, const ast::Id& id) const {
    if (!keep) {
      FunctionNameFinder finder(below, id);
      ast::visit_with(node, finder);
      return finder.found;
    }
    NameCollector collector(below);
    ast::visit_with(node, collector);
    bool found = collector.names.contains(id);
    below.insert_or_assign(&node, std::move(collector.names));
    return found;
  }
};

// The identifier an assignment names its value after: a plain target the
// source wrote.
const ast::Ident* assigned_name(const ast::AssignExpr& e) {
  if (e.op != ast::AssignOp::Assign || !e.left.is_simple() || !e.left.as_simple().is_ident())
    return nullptr;
  const ast::Ident& id = e.left.as_simple().as_ident().id;
  return id.span.is_dummy() ? nullptr : &id;
}

// Whether the value is an anonymous function or class the assigner names
// (through the same wrappers).
bool is_anonymous_value(const ast::Expr& e) {
  const ast::Expr* x = &e;
  while (true) {
    switch (x->kind()) {
      case ast::Expr::Kind::Paren:
        x = &*x->as_paren().expr;
        break;
      case ast::Expr::Kind::TsNonNull:
        x = &*x->as_ts_non_null().expr;
        break;
      case ast::Expr::Kind::TsConstAssertion:
        x = &*x->as_ts_const_assertion().expr;
        break;
      case ast::Expr::Kind::Fn:
        return !x->as_fn().ident;
      case ast::Expr::Kind::Class:
        return !x->as_class().ident;
      default:
        return false;
    }
  }
}

// Hands a pending name to the first anonymous function or class expression
// reached, through the wrappers that keep the value's identity. With a
// question, a function or class that refers to the name stays anonymous;
// without one the name is fresh and nothing inside can refer to it.
class FunctionNameAssigner : public ast::NoTypesVisitMut {
 public:
  FunctionNameAssigner(ast::Ident name, const Question* question)
      : name_(std::move(name)), question_(question) {}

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
          if (!question_ || !question_->occurs(*f.function, ast::to_id(*name)))
            f.ident = ast::ident_new_private(name->sym, Span());
        }
        return;
      }
      case ast::Expr::Kind::Class: {
        ast::ClassExpr& c = e.as_class();
        if (c.ident) return;
        if (auto name = take()) {
          if (!question_ || !question_->occurs(*c.class_, ast::to_id(*name)))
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
  const Question* question_;
};

}  // namespace

void FunctionNameHooks::enter_assign_expr(ast::AssignExpr& e) {
  bool asks = assigned_name(e) && is_anonymous_value(*e.right);
  asks_.push_back(asks);
  if (asks) ++open_;
}

void FunctionNameHooks::exit_assign_expr(ast::AssignExpr& e) {
  if (!asks_.empty()) {
    if (asks_.back()) --open_;
    asks_.pop_back();
  }
  const ast::Ident* name = assigned_name(e);
  if (!name) return;
  Question question{names_below_, open_ > 0};
  FunctionNameAssigner assigner(*name, &question);
  assigner.visit_mut_expr(*e.right);
}

void FunctionNameHooks::exit_var_declarator(ast::VarDeclarator& d) {
  if (!d.name.is_ident() || !d.init || d.name.as_ident().id.span.is_dummy()) return;
  FunctionNameAssigner assigner(function_name_ident(d.name.as_ident().id), nullptr);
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
