/*
 * Splits imports and re-exports whose source matches a configured pattern into declarations with
 * one specifier and a rendered path. make() compiles the patterns and registers the template
 * helpers; after that both are only read. visit_mut_module() hands the module to rewrite(), which
 * asks package_for_source() for a match, passes it to render_member_path() and collects the old
 * and new items, in order, into a new body. An error from rendering or from a forbidden full
 * import ends the rewrite, and visit_mut_module() keeps it in failure_ and reports it to the
 * handler if one is set.
 */
#include "quarn/plugins/modularize_imports.h"

#include "quarn/common/handler.h"
#include "quarn/template/case.h"

namespace quarn::plugins {
namespace {

// Adapts a plain string conversion to the helper signature. The first parameter counts and further
// ones are ignored; a missing parameter, or one that holds no text, is converted as the empty
// string.
templates::Helper text_helper(std::string (*convert)(std::string_view)) {
  return [convert](const std::vector<templates::Value>& params) {
    const std::string* text = params.empty() ? nullptr : params[0].text();
    return convert(text ? std::string_view(*text) : std::string_view());
  };
}

// The returned view points at text held through the name node, so callers copy it into a
// std::string before they move the node away.
std::string_view export_name_text(const ast::ModuleExportName& n) {
  if (const ast::Ident* i = n.get_ident()) return i->sym.str();
  return n.as_str().value.str();
}

std::string quoted(std::string_view s) {
  return "\"" + std::string(s) + "\"";
}

// Unlike export_name_text, keeps a string name in quotes, so that it reads as it would in source.
std::string export_name_source(const ast::ModuleExportName& n) {
  if (const ast::Ident* i = n.get_ident()) return std::string(i->sym.str());
  return quoted(n.as_str().value.str());
}

// The declaration as it reads, for the message of a re-export that cannot be split.
std::string describe(const ast::NamedExport& n) {
  // Default and namespace specifiers go straight into the text, while named ones gather separately
  // to share one pair of braces: v and a as b give export v, { a as b } from "pkg".
  std::string out = "export ";
  std::string named;
  for (const ast::ExportSpecifier& s : n.specifiers) {
    if (const auto* d = s.get_default()) {
      out += std::string(d->exported.sym.str()) + ", ";
    } else if (const auto* ns = s.get_namespace()) {
      out += "* as " + export_name_source(ns->name) + ", ";
    } else {
      const ast::ExportNamedSpecifier& e = s.as_named();
      if (!named.empty()) named += ", ";
      named += export_name_source(e.orig);
      if (e.exported) named += " as " + export_name_source(*e.exported);
    }
  }
  if (!named.empty()) {
    // "export " has 7 characters, so a longer text has at least one specifier and ends in ", ".
    // For v alone the 10 characters "export v, " are cut to 8, then get a space.
    out += "{ " + named + " } ";
  } else if (out.size() > 7) {
    out.resize(out.size() - 2);  // the last ", "
    out += " ";
  }
  // Needs a declaration with a source; rewrite() checks src before it gets here.
  return out + "from " + quoted(n.src->value.str());
}

void collapse_double_slashes(std::string& s) {
  std::string out;
  out.reserve(s.size());
  for (size_t i = 0; i < s.size(); ++i) {
    // Both slashes are consumed and one is written, so "a//b" becomes "a/b". The bound on i + 1
    // keeps a slash at the very end from reading past the text.
    if (s[i] == '/' && i + 1 < s.size() && s[i + 1] == '/') {
      out += '/';
      ++i;
    } else {
      out += s[i];
    }
  }
  s = std::move(out);
}

// For paths the pass makes up: the literal gets a default span, as it has no place in the source.
ast::Box<ast::Str> path_literal(std::string_view path) {
  return ast::Box<ast::Str>::make(Span(), Atom(path), ast::None);
}

}  // namespace

Result<ModularizeImports, Error> ModularizeImports::make(
    std::vector<std::pair<std::string, ModularizeImportsPackage>> packages) {
  ModularizeImports pass;
  // The names under which the path templates can call these conversions.
  pass.registry_.register_helper("lowerCase", text_helper(templates::unicode_lower));
  pass.registry_.register_helper("upperCase", text_helper(templates::unicode_upper));
  pass.registry_.register_helper("camelCase", text_helper(templates::lower_camel_case));
  pass.registry_.register_helper("kebabCase", text_helper(templates::kebab_case));
  for (auto& [key, package] : packages) {
    bool anchored = !key.empty() && (key.front() == '^' || key.back() == '$');
    // A bare key has to match the whole source: "lodash" becomes "^lodash$" and does not match
    // "lodash/fp". A key that already starts with ^ or ends with $ is compiled as written.
    std::string text = anchored ? key : "^" + key + "$";
    auto regex = get_or_compile_regex(text);
    if (!regex) return Err{Error("transform-imports: invalid regex", std::move(regex).error())};
    pass.packages_.push_back(PackagePattern{std::move(regex).value(), std::move(package)});
  }
  return pass;
}

// The first matching pattern wins, so the order of the packages decides when several match. The
// Match points into packages_ and must not outlive it or a change to it.
std::optional<ModularizeImports::Match> ModularizeImports::package_for_source(
    std::string_view source) const {
  for (const PackagePattern& p : packages_) {
    std::optional<Captures> caps = p.pattern->captures(source);
    if (!caps) continue;
    Match m;
    m.package = &p;
    for (size_t i = 0; i < caps->size(); ++i) {
      std::optional<std::string_view> g = caps->get(i);
      // A group that took no part in the match becomes an empty string instead of being left out,
      // which keeps the later groups at their own index in the template.
      m.matches.emplace_back(g ? *g : std::string_view());
    }
    return m;
  }
  return std::nullopt;
}

Result<std::string, Error> ModularizeImports::render_member_path(const Match& m,
                                                                 std::string_view source,
                                                                 const std::string* member) const {
  templates::Data data;
  data["matches"] = templates::Value{m.matches};
  // Without a member, as for export-all, the key is left out of the data altogether.
  if (member) data["member"] = templates::Value{*member};
  auto rendered = registry_.render_text(m.package->package.transform, data);
  if (!rendered)
    return Err{Error("error rendering template for '" + std::string(source) +
                     "': " + std::move(rendered).error().message)};
  std::string path = std::move(rendered).value();
  // Done after rendering, since a doubled slash can come from joining the template's text with a
  // substituted value.
  collapse_double_slashes(path);
  return path;
}

void ModularizeImports::visit_mut_module(ast::Module& n) {
  Status<Error> done = rewrite(n);
  if (done) return;
  failure_ = std::move(done).error();
  // The handler is optional. A caller that runs without one still finds the error through
  // failure().
  if (HANDLER.is_set()) HANDLER.get().err(failure_->to_string());
}

Status<Error> ModularizeImports::rewrite(ast::Module& n) {
  // With no packages nothing can match, so the body is left alone and not rebuilt.
  if (packages_.empty()) return ok();
  ast::Vec<ast::ModuleItem> out;
  out.reserve(n.body.size());
  for (ast::ModuleItem& item : n.body) {
    ast::ModuleDecl* decl = item.get_module_decl();
    if (ast::ImportDecl* import = decl ? decl->get_import() : nullptr) {
      std::string_view source = import->src->value.str();
      std::optional<Match> m;
      // Imports with no specifiers, type-only imports and those with attributes are never matched.
      // They are kept as they are by the branch below.
      if (!import->specifiers.empty() && !import->type_only && !import->with)
        m = package_for_source(source);
      if (!m) {
        out.push_back(std::move(item));
        continue;
      }
      const ModularizeImportsPackage& package = m->package->package;
      for (ast::ImportSpecifier& s : import->specifiers) {
        std::string member;
        ast::ImportSpecifier specifier;
        bool rewrite = true;
        if (ast::ImportNamedSpecifier* named = s.get_named()) {
          // The path follows the imported name and the binding keeps the local one. With the
          // template pkg/{{member}}, import { a as b } becomes import b from "pkg/a", or import {
          // a as b } from "pkg/a" when skip_default_conversion is set.
          member = named->imported ? std::string(export_name_text(*named->imported))
                                   : std::string(named->local.sym.str());
          if (package.skip_default_conversion)
            specifier = std::move(s);
          else
            specifier = ast::ImportDefaultSpecifier(named->span, named->local);
        } else if (ast::ImportDefaultSpecifier* d = s.get_default()) {
          // Read before s is moved from below; the namespace branch relies on the same order.
          member = std::string(d->local.sym.str());
          rewrite = package.handle_default_import;
          specifier = std::move(s);
        } else {
          member = std::string(s.as_namespace().local.sym.str());
          rewrite = package.handle_namespace_import;
          specifier = std::move(s);
        }
        // A default or namespace specifier whose handling is off is still split off but keeps the
        // old source: import d, { a } from "pkg" gives d from "pkg" and a from "pkg/a".
        ast::Box<ast::Str> src =
            rewrite ? path_literal(QUARN_TRY(render_member_path(*m, source, &member)))
                    : path_literal(source);
        ast::Vec<ast::ImportSpecifier> one;
        one.push_back(std::move(specifier));
        out.push_back(ast::ModuleItem(ast::ModuleDecl(ast::ImportDecl(
            import->span, std::move(one), std::move(src), false, ast::None, import->phase))));
      }
      // The original declaration is dropped here; the ones just added stand in its place.
      continue;
    }
    if (ast::NamedExport* re = decl ? decl->get_export_named() : nullptr;
        re && re->src && !re->type_only && !re->with) {
      // Reached for a re-export with a source. A plain export of local names has none and falls
      // through to the end of the loop.
      std::string_view source = re->src->value.str();
      std::optional<Match> m = package_for_source(source);
      if (!m) {
        out.push_back(std::move(item));
        continue;
      }
      const ModularizeImportsPackage& package = m->package->package;
      bool whole = false;
      // One default specifier is enough to keep the declaration in one piece, named specifiers
      // included, or to fail when prevent_full_import is set.
      for (const ast::ExportSpecifier& s : re->specifiers) whole = whole || s.is_default();
      if (whole) {
        if (package.prevent_full_import)
          return Err{Error("import " + describe(*re) + " causes the entire module to be imported")};
        out.push_back(std::move(item));
        continue;
      }
      for (ast::ExportSpecifier& s : re->specifiers) {
        std::string member;
        ast::ExportSpecifier specifier;
        if (ast::ExportNamedSpecifier* named = s.get_named()) {
          member = std::string(export_name_text(named->exported ? *named->exported : named->orig));
          if (package.skip_default_conversion) {
            specifier = std::move(s);
          } else {
            // The new specifier always spells out the exported name, because its original name is
            // now "default": export { a } from "pkg" becomes export { default as a } from "pkg/a".
            // The name is moved out only after member has taken its copy.
            ast::ModuleExportName exported =
                named->exported ? std::move(*named->exported) : std::move(named->orig);
            specifier = ast::ExportNamedSpecifier(
                named->span,
                ast::ModuleExportName(
                    ast::Ident(named->span, SyntaxContext::empty(), Atom("default"), false)),
                ast::Option<ast::ModuleExportName>(std::move(exported)), false);
          }
        } else {
          member = std::string(export_name_text(s.as_namespace().name));
          specifier = std::move(s);
        }
        ast::Vec<ast::ExportSpecifier> one;
        one.push_back(std::move(specifier));
        out.push_back(ast::ModuleItem(ast::ModuleDecl(
            ast::NamedExport(re->span, std::move(one),
                             ast::Option<ast::Box<ast::Str>>(
                                 path_literal(QUARN_TRY(render_member_path(*m, source, &member)))),
                             false, ast::None))));
      }
      continue;
    }
    // There is no member to split by, so the item stays whole and its path alone changes. The new
    // literal keeps the span of the old one.
    if (ast::ExportAll* all = decl ? decl->get_export_all() : nullptr) {
      std::string_view source = all->src->value.str();
      if (std::optional<Match> m = package_for_source(source)) {
        std::string path = QUARN_TRY(render_member_path(*m, source, nullptr));
        Span span = all->src->span;
        all->src = ast::Box<ast::Str>::make(span, Atom(path), ast::None);
      }
    }
    // Takes the items no branch above has already dealt with, including statements and other
    // declarations, and the export-all with its new path.
    out.push_back(std::move(item));
  }
  // The new list replaces the body once the loop is over, as the loop still walks the old one.
  n.body = std::move(out);
  return ok();
}

}  // namespace quarn::plugins
