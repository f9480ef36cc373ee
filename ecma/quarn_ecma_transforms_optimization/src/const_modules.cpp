// Constant modules: the value table, the import removal and the replacement
// of imported bindings.

#include "quarn/ecma/transforms/optimization/const_modules.h"

#include <map>
#include <mutex>

#include "quarn/common/handler.h"
#include "quarn/common/internal_error.h"
#include "quarn/ecma/ast/builder.h"
#include "quarn/ecma/ast/deep.h"

namespace quarn::transforms::optimization {

namespace b = ast::build;

namespace {

// Expression text -> parsed value, for the process.
struct ValueCache {
  std::mutex lock;
  std::map<std::string, const SharedExpr*, std::less<>> values;
};

ValueCache& value_cache() {
  // Allocated once and not deleted in this file, so the cached pointers stay reachable even while
  // static objects are being destroyed at exit.
  static auto* c = new ValueCache;
  return *c;
}

// Looks `text` up in the process cache and parses it only on a miss. The key is the text alone:
// two exports both set to `1` share one value, and `name` only labels the registered file and the
// error.
const SharedExpr* cached_value(SourceMap& cm, const std::string& name, const std::string& text) {
  FileName file = FileName::custom("<const-module-" + name + ".js>");
  ValueCache& c = value_cache();
  {
    std::lock_guard<std::mutex> guard(c.lock);
    auto it = c.values.find(text);
    if (it != c.values.end()) {
      // A hit still registers the text, because parse_shared_expr does so on a miss; this way `cm`
      // gets a file for the value whether or not an earlier compilation parsed it.
      cm.new_source_file(std::make_shared<const FileName>(std::move(file)), text);
      return it->second;
    }
  }
  Handler* handler = HANDLER.is_set() ? &HANDLER.get() : nullptr;
  // Parsed without the lock held, so two threads may parse the same text at once. The later store
  // wins, and both pointers stay valid because values live for the process.
  const SharedExpr* e = parse_shared_expr(cm, handler, text, std::move(file));
  if (e == nullptr)
    internal_error("failed to parse jsx option " + name + ": '" + text + "' is not an expression");
  std::lock_guard<std::mutex> guard(c.lock);
  c.values[text] = e;
  return e;
}

std::string export_name(const ast::ModuleExportName& n) {
  return std::string(n.is_ident() ? n.as_ident().sym.str() : n.as_str().value.str());
}

}  // namespace

ConstModules const_modules(SourceMap& cm, const ConstModuleTexts& globals) {
  auto table = std::make_shared<absl::flat_hash_map<std::string, ConstModules::Exports>>();
  for (const auto& [module, exports] : globals) {
    // The entry is made even for a module with no exports, so its imports are still recognised and
    // removed. A module listed twice merges its exports, and the later text wins for a repeated
    // name.
    ConstModules::Exports& values = (*table)[module];
    for (const auto& [name, text] : exports) values[name] = cached_value(cm, name, text);
  }
  return ConstModules(std::move(table));
}

// Works in two steps: first every import of a configured module is taken out and its bindings
// recorded, then the remaining items are walked. Imports are hoisted, so a use may stand above its
// import; replacing during the first loop would miss it.
void ConstModules::visit_mut_module_items(ast::Vec<ast::ModuleItem>& items) {
  ast::Vec<ast::ModuleItem> kept;
  for (ast::ModuleItem& item : items) {
    const ast::ModuleDecl* decl = item.get_module_decl();
    if (decl == nullptr || !decl->is_import()) {
      kept.push_back(std::move(item));
      continue;
    }
    const ast::ImportDecl& import = decl->as_import();
    std::string source(import.src->value.str());
    auto module = globals_->find(source);
    if (module == globals_->end()) {
      kept.push_back(std::move(item));
      continue;
    }
    // A bare import of a configured module has no specifiers, so it disappears without recording
    // anything.
    for (const ast::ImportSpecifier& s : import.specifiers) {
      if (s.is_named()) {
        const ast::ImportNamedSpecifier& n = s.as_named();
        // For `import { a as b }` the lookup uses `a` while the recorded binding is `b`. A missing
        // export stops here even when the binding is never used.
        std::string name = n.imported ? export_name(*n.imported) : std::string(n.local.sym.str());
        auto value = module->second.find(name);
        if (value == module->second.end())
          internal_error("The requested const_module `" + source +
                         "` does not provide an export named `" + name + "`");
        imported_values_[ast::to_id(n.local)] = value->second;
      } else if (s.is_default()) {
        auto value = module->second.find("default");
        if (value == module->second.end())
          internal_error("The requested const_module `" + source +
                         "` does not provide default export");
        imported_values_[ast::to_id(s.as_default().local)] = value->second;
      } else {
        // Only the specifier text is kept; which export is meant is known at each member access.
        namespace_bindings_[ast::to_id(s.as_namespace().local)] = source;
      }
    }
  }
  items = std::move(kept);
  if (imported_values_.empty() && namespace_bindings_.empty()) return;
  for (ast::ModuleItem& item : items) visit_mut_module_item(item);
}

void ConstModules::visit_mut_expr(ast::Expr& e) {
  ast::deep([&] {
    if (e.is_ident()) {
      ast::Id id = ast::to_id(e.as_ident());
      if (auto it = imported_values_.find(id); it != imported_values_.end()) {
        // The copy is not walked afterwards, so identifiers inside a configured value are not
        // themselves replaced.
        e = std::move(*copy_shared(*it->second));
        return;
      }
      if (namespace_bindings_.contains(id))
        internal_error("The const_module namespace `" + std::string(id.sym.str()) +
                       "` cannot be used without member accessor");
      return;
    }
    // Has to come before the general walk, which would reach the object as a lone identifier and
    // stop with the namespace error. Both `ns.foo` and `ns["foo"]` look up `foo`.
    if (e.is_member() && e.as_member().obj->is_ident()) {
      const ast::MemberExpr& m = e.as_member();
      auto ns = namespace_bindings_.find(ast::to_id(m.obj->as_ident()));
      if (ns != namespace_bindings_.end()) {
        std::string name;
        if (m.prop.is_ident())
          name = std::string(m.prop.as_ident().sym.str());
        else if (m.prop.is_computed() && m.prop.as_computed().expr->is_lit() &&
                 m.prop.as_computed().expr->as_lit().is_str())
          name = std::string(m.prop.as_computed().expr->as_lit().as_str().value.str());
        else
          return;
        // `at` finds the module because a namespace is recorded only after its source was found in
        // the same table.
        const Exports& exports = globals_->at(ns->second);
        auto value = exports.find(name);
        if (value == exports.end())
          internal_error("The requested const_module `" + ns->second +
                         "` does not provide an export named `" + name + "`");
        e = std::move(*copy_shared(*value->second));
        return;
      }
    }
    ast::VisitMut::visit_mut_expr(e);
  });
}

void ConstModules::visit_mut_prop(ast::Prop& p) {
  if (!p.is_shorthand()) {
    ast::VisitMut::visit_mut_prop(p);
    return;
  }
  const ast::Ident& id = p.as_shorthand();
  ast::Id key = ast::to_id(id);
  if (auto it = imported_values_.find(key); it != imported_values_.end()) {
    // A shorthand property is key and value in one, so `{ a }` with `a` set to `1` must become `{
    // a: 1 }`; the key keeps its name and span.
    p = b::prop_key_value(b::prop_name_ident(id.sym, {.span = id.span}), copy_shared(*it->second));
    return;
  }
  if (namespace_bindings_.contains(key))
    internal_error("The const_module namespace `" + std::string(id.sym.str()) +
                   "` cannot be used without member accessor");
}

}  // namespace quarn::transforms::optimization
