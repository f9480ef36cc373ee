/*
 * Splits imports of configured libraries into one import per used member, optionally joined by
 * style imports. Templates are registered when the pass is made and rendered while a module is
 * rewritten. The rewrite first collects the identifier uses of the whole module, then resolves
 * paths and notes what to drop without touching the tree, and only then edits specifiers and
 * rebuilds the body. Name functions and templates can fail in the middle step, so this order is
 * what leaves a failed module unchanged. The failure is kept in the pass and also goes to the
 * handler when one is set.
 */
#include "quarn/plugins/plugin_import.h"

#include <algorithm>
#include <mutex>

#include "absl/container/flat_hash_set.h"
#include "quarn/common/handler.h"
#include "quarn/template/case.h"

namespace quarn::plugins {
namespace {

using ast::Id;

// Every identifier outside import declarations, by key; the head of a type
// reference counts apart, as a type use.
class IdentUsageCollector final : public ast::Visit {
 public:
  absl::flat_hash_set<Id> value_uses;
  // Kept apart because a name used only as a type is neither unused nor rewritten: its specifier
  // stays in the original import.
  absl::flat_hash_set<Id> type_uses;

  // Descending here would count each imported binding as a use of itself, and no specifier would
  // ever look unused.
  void visit_import_decl(const ast::ImportDecl&) override {}
  void visit_ident(const ast::Ident& n) override {
    (in_type_ref_ ? type_uses : value_uses).insert(ast::to_id(n));
  }
  // Walks to the leftmost name, since that is the one an import can bind: Button.Props counts as a
  // type use of Button.
  void visit_ts_type_ref(const ast::TsTypeRef& n) override {
    const ast::TsEntityName* name = &n.type_name;
    while (const auto* q = name->get_ts_qualified_name()) name = &(*q)->left;
    const ast::Ident* head = name->get_ident();
    if (!head) return;
    bool saved = in_type_ref_;
    in_type_ref_ = true;
    visit_ident(*head);
    in_type_ref_ = saved;
  }

 private:
  bool in_type_ref_ = false;
};

// A planned import, held outside the tree until every path has resolved.
struct MemberImport {
  std::string path;
  std::string member;
  std::optional<std::string> local;  // when the specifier renamed the member
  // Taken from the replaced binding, so that existing references still resolve to the new import.
  SyntaxContext ctxt;
  bool default_import = true;
};

bool contains(const std::vector<std::string>& list, std::string_view s) {
  return std::find(list.begin(), list.end(), s) != list.end();
}

std::string converted_name(const PluginImportItem& item, std::string_view member) {
  // An unset option counts as true: DatePicker becomes date-picker, and stays DatePicker only when
  // the option is false.
  if (item.camel_to_dash_component_name.value_or(true)) return templates::kebab_case(member);
  return std::string(member);
}

// Helper arguments that are not texts convert as empty text.
templates::Helper text_helper(std::string (*convert)(std::string_view)) {
  return [convert](const std::vector<templates::Value>& params) {
    // A helper called without arguments also converts empty text; the emptiness test keeps
    // params[0] from being read then.
    const std::string* text = params.empty() ? nullptr : params[0].text();
    return convert(text ? std::string_view(*text) : std::string_view());
  };
}

const templates::Registry& base_registry() {
  // Built once, on the first call. make assigns it to the registry of each pass, so the templates
  // of one configuration do not end up in this shared one.
  static const templates::Registry registry = [] {
    templates::Registry r;
    r.register_helper("kebabCase", text_helper(templates::kebab_case));
    r.register_helper("upperCase", text_helper(templates::unicode_upper));
    r.register_helper("lowerCase", text_helper(templates::unicode_lower));
    return r;
  }();
  return registry;
}

// These suffixes follow the library name to form registry keys, for example uiCUSTOM_JS_NAME, so
// one item can hold three templates side by side. Registration and rendering must build the same
// key.
constexpr std::string_view kNameKey = "CUSTOM_JS_NAME";
constexpr std::string_view kStyleNameKey = "CUSTOM_STYLE_NAME";
constexpr std::string_view kStyleKey = "CUSTOM_STYLE";

templates::Data member_data(std::string_view member) {
  templates::Data data;
  data["member"] = templates::Value{std::string(member)};
  return data;
}

std::string_view export_name_text(const ast::ModuleExportName& n) {
  if (const ast::Ident* i = n.get_ident()) return i->sym.str();
  return n.as_str().value.str();
}

// An empty specifier list gives a bare import, which is how style imports are made.
ast::ModuleItem import_item(std::string_view path, ast::Vec<ast::ImportSpecifier> specifiers) {
  return ast::ModuleItem(ast::ModuleDecl(ast::ImportDecl(
      Span(), std::move(specifiers), ast::Box<ast::Str>::make(Span(), Atom(path), ast::None), false,
      ast::None, ast::ImportPhase::Evaluation)));
}

}  // namespace

Result<PluginImport, Error> PluginImport::make(std::vector<PluginImportItem> items) {
  PluginImport pass;
  pass.registry_ = base_registry();
  for (const PluginImportItem& item : items) {
    if (item.custom_name && item.custom_name->tpl)
      QUARN_TRY(pass.registry_.register_template(item.library_name + std::string(kNameKey),
                                                 *item.custom_name->tpl));
    if (item.custom_style_name && item.custom_style_name->tpl)
      QUARN_TRY(pass.registry_.register_template(item.library_name + std::string(kStyleNameKey),
                                                 *item.custom_style_name->tpl));
    if (item.style.kind == PluginImportStyle::Kind::Template)
      QUARN_TRY(pass.registry_.register_template(item.library_name + std::string(kStyleKey),
                                                 item.style.text));
  }
  // Moved only after the loop, which still reads the items by reference.
  pass.items_ = std::move(items);
  return pass;
}

// A template wins over a function, and the fixed layout applies when neither is present: Button of
// ui gives ui/lib/button. An empty answer tells rewrite to leave the member in its original
// import.
Result<std::optional<std::string>, Error> PluginImport::resolve_member_path(
    const PluginImportItem& item, std::string_view member) const {
  if (item.custom_name) {
    if (item.custom_name->tpl)
      return std::optional<std::string>(QUARN_TRY(
          registry_.render(item.library_name + std::string(kNameKey), member_data(member))));
    if (item.custom_name->fn) return item.custom_name->fn(member);
  }
  return std::optional<std::string>(item.library_name + "/" +
                                    item.library_directory.value_or("lib") + "/" +
                                    converted_name(item, member));
}

Result<std::optional<std::string>, Error> PluginImport::resolve_style_path(
    const PluginImportItem& item, std::string_view member, std::string_view member_path) const {
  using Kind = PluginImportStyle::Kind;
  // The ignore list comes first, so it also silences a custom style name. An empty result drops
  // only the style; the member itself is still rewritten.
  if (contains(item.ignore_style_component, member)) return std::optional<std::string>();
  if (item.custom_style_name) {
    if (item.custom_style_name->tpl)
      return std::optional<std::string>(QUARN_TRY(
          registry_.render(item.library_name + std::string(kStyleNameKey), member_data(member))));
    // Receives the member name, whereas the style templates and functions below receive the
    // resolved member path.
    if (item.custom_style_name->fn) return item.custom_style_name->fn(member);
  }
  switch (item.style.kind) {
    case Kind::Directory:
      // The directory text takes the place of the library directory: lib/theme gives
      // ui/lib/theme/button.
      return std::optional<std::string>(item.library_name + "/" + item.style.text + "/" +
                                        converted_name(item, member));
    case Kind::Template:
      return std::optional<std::string>(QUARN_TRY(
          registry_.render(item.library_name + std::string(kStyleKey), member_data(member_path))));
    case Kind::Function:
      // Calling an empty std::function would throw, so a missing function counts as no style.
      if (item.style.fn) return item.style.fn(member_path);
      return std::optional<std::string>();
    case Kind::Css:
      return std::optional<std::string>(std::string(member_path) + "/style/css");
    case Kind::Bool:
      if (item.style.flag) return std::optional<std::string>(std::string(member_path) + "/style");
      return std::optional<std::string>();
    case Kind::None:
      break;
  }
  return std::optional<std::string>();
}

void PluginImport::visit_mut_module(ast::Module& n) {
  Status<Error> done = rewrite(n);
  if (done) return;
  failure_ = std::move(done).error();
  // Reads the text from failure_, because the error has already been moved out of the status.
  if (HANDLER.is_set()) HANDLER.get().err(failure_->to_string());
}

Status<Error> PluginImport::rewrite(ast::Module& n) {
  if (items_.empty()) return ok();
  IdentUsageCollector uses;
  // The whole body is scanned before any decision, since a use may stand before or after its
  // import.
  for (const ast::ModuleItem& item : n.body) uses.visit_module_item(item);

  std::vector<MemberImport> members;
  std::vector<std::string> styles;
  std::vector<bool> removed_items(n.body.size(), false);
  // Specifier removals are applied only once every member resolved, so a
  // failure leaves the module as it was.
  std::vector<std::pair<uint32_t, std::vector<bool>>> removed_specifiers;

  for (uint32_t index = 0; index < n.body.size(); ++index) {
    const ast::ModuleDecl* decl = n.body[index].get_module_decl();
    const ast::ImportDecl* import = decl ? decl->get_import() : nullptr;
    if (!import) continue;
    // Only an exact source matches, so ui/es is not taken for ui. With several items for one
    // library, the first is chosen.
    auto item = std::find_if(items_.begin(), items_.end(), [&](const PluginImportItem& i) {
      return import->src->value.str() == i.library_name;
    });
    if (item == items_.end()) continue;
    std::vector<bool> drop(import->specifiers.size(), false);
    size_t dropped = 0;
    for (uint32_t s = 0; s < import->specifiers.size(); ++s) {
      const ast::ImportNamedSpecifier* named = import->specifiers[s].get_named();
      // Default and namespace specifiers are never dropped, so UI survives in `import UI, { Button
      // }`.
      if (!named) continue;
      Id local = ast::to_id(named->local);
      // This test precedes the ignore list, so an unused member is dropped even when it is listed
      // there.
      if (!uses.value_uses.contains(local)) {
        if (!uses.type_uses.contains(local)) {
          drop[s] = true;
          ++dropped;
        }
        continue;
      }
      // The path is built from the exported name, not the local one: `Input as I` resolves Input.
      std::string member(named->imported ? export_name_text(*named->imported)
                                         : named->local.sym.str());
      if (contains(item->ignore_es_component, member)) continue;
      std::optional<std::string> path = QUARN_TRY(resolve_member_path(*item, member));
      if (!path) continue;
      // Has to run before the path and the member are moved into the record below.
      std::optional<std::string> style = QUARN_TRY(resolve_style_path(*item, member, *path));
      MemberImport m;
      m.path = std::move(*path);
      m.member = std::move(member);
      if (named->imported) m.local = std::string(named->local.sym.str());
      m.ctxt = named->local.ctxt;
      m.default_import = item->transform_to_default_import.value_or(true);
      members.push_back(std::move(m));
      drop[s] = true;
      ++dropped;
      if (style) styles.push_back(std::move(*style));
    }
    // Also true for a bare import of the library, where zero dropped equals zero specifiers, so
    // that declaration is removed.
    if (dropped == import->specifiers.size())
      removed_items[index] = true;
    else if (dropped > 0)
      removed_specifiers.emplace_back(index, std::move(drop));
  }

  if (members.empty() && styles.empty() &&
      std::none_of(removed_items.begin(), removed_items.end(), [](bool b) { return b; }) &&
      removed_specifiers.empty())
    return ok();

  // Nothing from here on can return a failure, so the tree may now be changed.
  for (auto& [index, drop] : removed_specifiers) {
    ast::ImportDecl& import = n.body[index].as_module_decl().as_import();
    ast::Vec<ast::ImportSpecifier> kept;
    for (uint32_t s = 0; s < import.specifiers.size(); ++s)
      if (!drop[s]) kept.push_back(std::move(import.specifiers[s]));
    import.specifiers = std::move(kept);
  }

  ast::Vec<ast::ModuleItem> body;
  body.reserve(static_cast<uint32_t>(styles.size() + members.size() + n.body.size()));
  // Both lists are walked backwards, styles before members: Button then Input yields the input
  // import ahead of the button one.
  for (auto it = styles.rbegin(); it != styles.rend(); ++it) body.push_back(import_item(*it, {}));
  for (auto it = members.rbegin(); it != members.rend(); ++it) {
    const MemberImport& m = *it;
    ast::Vec<ast::ImportSpecifier> specifiers;
    Atom local_name(m.local ? *m.local : m.member);
    ast::Ident local(Span(), m.ctxt, local_name, false);
    if (m.default_import) {
      specifiers.push_back(ast::ImportDefaultSpecifier(Span(), std::move(local)));
    } else {
      ast::Option<ast::ModuleExportName> imported;
      // The exported name is written only for a renamed member, giving `{ Input as I }` but plain
      // `{ Button }`.
      if (m.local)
        imported = ast::ModuleExportName(
            ast::Ident(Span(), SyntaxContext::empty(), Atom(m.member), false));
      specifiers.push_back(
          ast::ImportNamedSpecifier(Span(), std::move(local), std::move(imported), false));
    }
    body.push_back(import_item(m.path, std::move(specifiers)));
  }
  // Indices still refer to the old body, which is replaced only after this loop.
  for (uint32_t index = 0; index < n.body.size(); ++index)
    if (!removed_items[index]) body.push_back(std::move(n.body[index]));
  n.body = std::move(body);
  return ok();
}

}  // namespace quarn::plugins
