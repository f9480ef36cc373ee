// UMD output: an adapter that hands the factory its dependencies from
// CommonJS, from an AMD loader or from properties of the global object.

#include <algorithm>
#include <cctype>
#include <optional>
#include <string>
#include <vector>

#include "passes.h"
#include "quarn/common/internal_error.h"
#include "quarn/ecma/utils/alias.h"

namespace quarn::transforms::module {

namespace {

// The last "/" segment in camel case: react-dom gives reactDom.
std::string umd_global_name(std::string_view text) {
  if (auto slash = text.rfind('/'); slash != std::string_view::npos) text = text.substr(slash + 1);
  std::string out;
  bool upper = false;
  for (char ch : text) {
    if (!std::isalnum(static_cast<unsigned char>(ch)) && ch != '$') {
      upper = !out.empty();
      continue;
    }
    out.push_back(upper ? static_cast<char>(std::toupper(static_cast<unsigned char>(ch))) : ch);
    upper = false;
  }
  return out;
}

// The names of a global read from the global object, outermost first:
// `React`, `app.lib`, `a["b-c"]`; nullopt for any other expression.
std::optional<std::vector<std::string>> name_path(const Expr& given) {
  std::vector<std::string> names;
  const Expr* e = &ast::unwrap_parens(given);
  while (e->is_member()) {
    const ast::MemberExpr& m = e->as_member();
    if (m.prop.is_ident()) {
      names.emplace_back(m.prop.as_ident().sym.str());
    } else if (m.prop.is_computed() && m.prop.as_computed().expr->is_lit() &&
               m.prop.as_computed().expr->as_lit().is_str()) {
      names.emplace_back(m.prop.as_computed().expr->as_lit().as_str().value.str());
    } else {
      return std::nullopt;
    }
    e = &ast::unwrap_parens(*m.obj);
  }
  if (!e->is_ident()) return std::nullopt;
  names.emplace_back(e->as_ident().sym.str());
  std::reverse(names.begin(), names.end());
  return names;
}

// `global.a.b` for the names `a`, `b` (each a plain or computed member).
Box<Expr> global_member(const ast::Ident& global, const std::vector<std::string>& names) {
  Box<Expr> e = ident_expr(global);
  for (const std::string& name : names) e = member_any(std::move(e), name);
  return e;
}

// The same member as source text, for the assignment target of `export =`.
std::string global_member_text(const std::vector<std::string>& names) {
  std::string out = "global";
  for (const std::string& part : names) {
    if (utils::is_valid_ident_str(part)) {
      out += ".";
      out += part;
    } else {
      out += "[\"";
      for (char ch : part) {
        if (ch == '"' || ch == '\\') out += '\\';
        if (ch == '\n' || ch == '\r') continue;
        out += ch;
      }
      out += "\"]";
    }
  }
  return out;
}

// Names of the expression that were never resolved are globals.
class UnresolvedNames : public ast::VisitMut {
 public:
  explicit UnresolvedNames(SyntaxContext ctxt) : ctxt_(ctxt) {}
  void visit_mut_ident(ast::Ident& i) override {
    if (i.ctxt.is_empty()) i.ctxt = ctxt_;
  }

 private:
  SyntaxContext ctxt_;
};

const Expr* find_global(const ModulePassConfig& config, std::string_view key) {
  for (const auto& [k, v] : config.umd_globals)
    if (k == key) return &*v;
  return nullptr;
}

// What the browser branch passes for a dependency: a configured name path
// read from the global object, another configured expression as it is
// written, else the camel-cased source on the global object.
Box<Expr> dependency_global(const ast::Ident& global, const ModulePassConfig& config,
                            std::string_view source) {
  const Expr* e = find_global(config, source);
  if (!e) return global_member(global, {umd_global_name(source)});
  if (auto names = name_path(*e)) return global_member(global, *names);
  Box<Expr> copy = ast::clone(*e);
  UnresolvedNames fix(SyntaxContext::empty().apply_mark(config.unresolved_mark));
  fix.visit_mut_expr(*copy);
  return copy;
}

}  // namespace

void umd_module(ast::Module& module, const PassContext& ctx) {
  const ModulePassConfig& config = ctx.config;
  Mark unresolved = config.unresolved_mark;
  Factory f = build_factory(module, ctx, false);
  ast::Ident global = private_ident("global");
  ast::Ident factory = private_ident("factory");
  Fill fill;
  fill.as("global", global).as("factory", factory);
  std::string cjs, amd, browser;
  Vec<ast::Param> params;
  int n = 0;
  auto arg = [&](std::string& list, Box<Expr> e) {
    std::string name = "$x" + std::to_string(n++);
    if (!list.empty()) list += ", ";
    list += name;
    fill.with(name, std::move(e));
  };
  // The exports go to a configured name path of the file stem (an
  // expression of another kind cannot be assigned), else to its camel case.
  std::vector<std::string> export_name;
  if (f.exports || f.export_assign) {
    const Expr* g = find_global(config, config.file_stem);
    std::optional<std::vector<std::string>> names;
    if (g) names = name_path(*g);
    if (names) {
      export_name = std::move(*names);
    } else {
      if (config.file_stem.empty()) internal_error("not implemented: determine_export_name(Anon)");
      export_name = {umd_global_name(config.file_stem)};
    }
  }
  if (f.exports && !f.export_assign) {
    arg(cjs, ident_expr(global_ident("exports", unresolved)));
    arg(amd, str_expr("exports"));
    arg(browser, b::expr_assign(ast::AssignOp::Assign,
                                b::assign_target_simple(ast::SimpleAssignTarget(
                                    std::move(global_member(global, export_name)->as_member()))),
                                b::expr_object()));
    params.push_back(b::param(b::pat_ident(*f.exports)));
  }
  for (Dependency& d : f.deps) {
    Vec<Box<Expr>> req;
    req.push_back(str_expr(d.src.str(), d.span));
    arg(cjs, call(ident_expr(global_ident("require", unresolved)), std::move(req)));
    arg(amd, str_expr(d.src.str(), d.span));
    arg(browser, dependency_global(global, config, d.src.str()));
    params.push_back(b::param(b::pat_ident(d.binding)));
  }
  std::string cjs_stmt = "factory(" + cjs + ")";
  std::string browser_stmt = "factory(" + browser + ")";
  if (f.export_assign) {
    cjs_stmt = "module.exports = " + cjs_stmt;
    browser_stmt = global_member_text(export_name) + " = " + browser_stmt;
  }
  fill.with(
      "$factory",
      b::expr_fn(Box<ast::Function>(b::function(
          {.params = std::move(params), .body = b::block_stmt({.stmts = std::move(f.body)})}))));
  std::string text =
      "(function (global, factory) {\n"
      "  if (typeof module === \"object\" && typeof module.exports === \"object\") " +
      cjs_stmt +
      ";\n"
      "  else if (typeof define === \"function\" && define.amd) define([" +
      amd +
      "], factory);\n"
      "  else if (global = typeof globalThis !== \"undefined\" ? globalThis : global || self) " +
      browser_stmt +
      ";\n"
      "})(this, $factory);";
  Vec<ast::Stmt> stmts = tmpl_stmts(text, std::move(fill), unresolved);
  module.body.push_back(ast::ModuleItem(std::move(stmts[0])));
}

}  // namespace quarn::transforms::module
