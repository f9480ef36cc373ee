// UMD output: an adapter that hands the factory its dependencies from
// CommonJS, from an AMD loader or from properties of the global object.

#include <cctype>
#include <string>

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

// `global.a.b` for the global name `a.b` (each part a plain or computed member).
Box<Expr> global_member(const ast::Ident& global, std::string_view name) {
  Box<Expr> e = ident_expr(global);
  while (true) {
    std::size_t dot = name.find('.');
    e = member_any(std::move(e), name.substr(0, dot));
    if (dot == std::string_view::npos) break;
    name.remove_prefix(dot + 1);
  }
  return e;
}

// The same member as source text, for the assignment target of `export =`.
std::string global_member_text(std::string_view name) {
  std::string out = "global";
  while (true) {
    std::size_t dot = name.find('.');
    std::string_view part = name.substr(0, dot);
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
    if (dot == std::string_view::npos) break;
    name.remove_prefix(dot + 1);
  }
  return out;
}

const std::string* find_global(const ModulePassConfig& config, std::string_view key) {
  for (const auto& [k, v] : config.umd_globals)
    if (k == key) return &v;
  return nullptr;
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
  std::string export_name;
  if (f.exports || f.export_assign) {
    if (const std::string* g = find_global(config, config.file_stem)) {
      export_name = *g;
    } else {
      if (config.file_stem.empty()) internal_error("not implemented: determine_export_name(Anon)");
      export_name = umd_global_name(config.file_stem);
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
    const std::string* g = find_global(config, d.src.str());
    arg(browser, global_member(global, g ? *g : umd_global_name(d.src.str())));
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
