/*
 * Turns a compiler's converted options into the pass objects of a single compilation. The builders
 * append to one ExtensionPasses in the order the passes later run, so moving a block in
 * build_extension_passes changes what the plugins see. A build that fails goes one of two ways:
 * its message is stored in `failure` for the run to report, or it is returned at once as the
 * call's error. The options are only read here, because one record serves several compilations
 * that may run at the same time. The core-js lock is built apart, for the point after the main
 * chain.
 */
#include "quarn/plugins_core/extension_passes.h"

#include "quarn/emotion/emotion.h"
#include "quarn/plugins/loadable_components.h"
#include "quarn/plugins/lock_corejs_version.h"
#include "quarn/plugins/lodash.h"
#include "quarn/plugins/modularize_imports.h"
#include "quarn/plugins/plugin_import.h"
#include "quarn/plugins/react_utils.h"
#include "quarn/plugins/route_component.h"
#include "quarn/plugins/ssr_loader_id.h"
#include "quarn/styled_components/styled_components.h"
#include "quarn/styled_jsx/styled_jsx.h"

namespace quarn::plugins {

// ---- import rewriting: modularizeImports, pluginImport, lodash, lockCorejsVersion
namespace {

// The closure holds its own shared pointer, so the function lives as long as the pass that calls
// it. A null pointer gives an empty NameFn instead of a closure that would dereference null when
// called.
NameFn name_fn(const std::shared_ptr<const NameFunction>& callable) {
  if (!callable) return {};
  return [callable](std::string_view argument) { return callable->call(argument); };
}

// Fills one of two members by `kind` and leaves the other as constructed: a Template sets `tpl`, a
// Callable sets `fn`. A text left in `tpl` of a Callable is ignored.
NameSource name_source(const CustomName& in) {
  NameSource out;
  if (in.kind == CustomName::Kind::Template)
    out.tpl = in.tpl;
  else
    out.fn = name_fn(in.callable);
  return out;
}

// Optional members that were absent stay untouched in the result, so the pass's own defaults apply
// there. An absent `style` and a style of kind None come out the same: both leave `out.style` as
// constructed.
PluginImportItem plugin_import_item(const PluginImportConfig& in) {
  PluginImportItem out;
  out.library_name = in.library_name;
  out.library_directory = in.library_directory;
  if (in.custom_name) out.custom_name = name_source(*in.custom_name);
  if (in.custom_style_name) out.custom_style_name = name_source(*in.custom_style_name);
  if (in.style) {
    using In = PluginImportStyleConfig::Kind;
    using Out = PluginImportStyle::Kind;
    // The input's Custom kind has no single counterpart and splits in two by the kind of its name.
    // A custom style with the template "x/style" becomes Template with that text, while one with a
    // callable becomes Function. Only the member that belongs to the chosen kind is written.
    switch (in.style->kind) {
      case In::LibraryDirectory:
        out.style.kind = Out::Directory;
        out.style.text = in.style->library_directory;
        break;
      case In::Custom:
        if (in.style->custom.kind == CustomName::Kind::Template) {
          out.style.kind = Out::Template;
          out.style.text = in.style->custom.tpl;
        } else {
          out.style.kind = Out::Function;
          out.style.fn = name_fn(in.style->custom.callable);
        }
        break;
      case In::Css:
        out.style.kind = Out::Css;
        break;
      case In::Bool:
        out.style.kind = Out::Bool;
        out.style.flag = in.style->flag;
        break;
      case In::None:
        break;
    }
  }
  out.camel_to_dash_component_name = in.camel_to_dash_component_name;
  out.transform_to_default_import = in.transform_to_default_import;
  // The lists are unwrapped, so from here on an absent list can't be told from one equal to the
  // item's default.
  if (in.ignore_es_component) out.ignore_es_component = *in.ignore_es_component;
  if (in.ignore_style_component) out.ignore_style_component = *in.ignore_style_component;
  return out;
}

// An absent option succeeds without adding a member. The keys are copied into a vector, which
// keeps the configuration's order. If the pass can't be made, QUARN_TRY returns its error before
// anything is appended.
Status<Error> add_modularize_imports(const ExtensionOptions& extensions, ExtensionPasses& out) {
  if (!extensions.modularize_imports) return ok();
  std::vector<std::pair<std::string, ModularizeImportsPackage>> packages;
  for (const auto& [key, c] : extensions.modularize_imports->entries)
    packages.emplace_back(
        key, ModularizeImportsPackage{c.transform, c.prevent_full_import, c.skip_default_conversion,
                                      c.rewrite_default_imports, c.rewrite_namespace_imports});
  out.members.push_back(
      ast::BoxedPass::make(QUARN_TRY(ModularizeImports::make(std::move(packages)))));
  return ok();
}

// Presence of the option decides, not its size: an empty list still builds a member, with no
// items.
Status<Error> add_plugin_import(const ExtensionOptions& extensions, ExtensionPasses& out) {
  if (!extensions.plugin_import) return ok();
  std::vector<PluginImportItem> items;
  for (const PluginImportConfig& c : *extensions.plugin_import)
    items.push_back(plugin_import_item(c));
  out.members.push_back(ast::BoxedPass::make(QUARN_TRY(PluginImport::make(std::move(items)))));
  return ok();
}

// Works in two steps: the tables are made from the directory and ids, with the compiler id passed
// along as cache key, and are then moved into a pass that also takes the call's top-level mark. An
// error from the tables returns before a pass exists.
Status<Error> add_lodash(const ExtensionOptions& extensions, const PluginContext& context,
                         ExtensionPasses& out) {
  if (!extensions.lodash) return ok();
  LodashTables tables = QUARN_TRY(lodash_tables(
      LodashOptions{extensions.lodash->cwd, extensions.lodash->ids}, context.cache_key));
  out.members.push_back(
      ast::BoxedPass::make(LodashImportPass(std::move(tables), context.top_level_mark)));
  return ok();
}

}  // namespace

// A successful result doesn't mean that every plugin was built: it may carry `failure` and no
// members. A caller has to look at both, as run_transform does when it decides whether to install
// the passes, or the stored message would be lost.
Result<std::unique_ptr<ExtensionPasses>, Error> build_extension_passes(
    const ExtensionOptions& extensions, const options::Options& options,
    const std::shared_ptr<const PluginContext>& context) {
  auto out = std::make_unique<ExtensionPasses>();
  auto add = [&](std::unique_ptr<ast::Fold> pass) { out->members.emplace_back(std::move(pass)); };
  // Built in run order. An import plugin that cannot be built fails the file
  // when the step runs; the others end the call with their message.
  auto fail = [&](Status<Error> built) {
    // Drops the members built so far. If lodash fails after modularizeImports and reactUtils were
    // added, the result has no members and only the message.
    out->members.clear();
    out->failure = std::move(built).error().to_string();
  };
  if (Status<Error> built = add_modularize_imports(extensions, *out); !built) {
    fail(std::move(built));
    return out;
  }
  if (Status<Error> built = add_plugin_import(extensions, *out); !built) {
    // Returning here keeps the first failure: no later builder runs that could add a member or
    // replace the message.
    fail(std::move(built));
    return out;
  }

  // ---- React utilities: reactUtils
  if (extensions.react_utils) {
    // The three utilities are independent and run in the order of these checks. A record with both
    // flags off and no prop types settings adds no member.
    const ReactUtilsConfig& c = *extensions.react_utils;
    if (c.auto_import_react)
      add(std::make_unique<ast::VisitMutAsFold<AutoImportReact>>(
          AutoImportReact(context->top_level_mark)));
    if (c.remove_effect)
      add(std::make_unique<ast::VisitMutAsFold<RemoveEffect>>(
          RemoveEffect(context->top_level_mark)));
    if (c.remove_prop_types) {
      const RemovePropTypesConfig& r = *c.remove_prop_types;
      auto o = std::make_shared<RemovePropTypesOptions>();
      // The two enums are mapped name by name, so neither depends on the other's numeric values.
      // Anything but Wrap and UnsafeWrap becomes Remove.
      o->mode = r.mode == RemovePropTypesMode::Wrap         ? PropTypesMode::Wrap
                : r.mode == RemovePropTypesMode::UnsafeWrap ? PropTypesMode::UnsafeWrap
                                                            : PropTypesMode::Remove;
      o->remove_import = r.remove_import;
      // These three lists copy shared pointers; the compiled expressions themselves stay shared
      // with the compiler's record.
      o->ignore_filenames = r.ignore_filenames;
      o->additional_libraries = r.additional_libraries;
      o->class_name_matchers = r.class_name_matchers;
      auto remover = remove_prop_types_new(std::move(o), context->comments);
      // Unlike `fail`, this returns an error and discards `out` with all members built before it,
      // so run_transform never starts the chain.
      if (!remover) return Err{std::move(remover).error()};
      add(std::make_unique<ast::VisitMutAsFold<PropTypesRemover>>(std::move(remover).value()));
    }
  }
  // ---- end of React utilities

  if (Status<Error> built = add_lodash(extensions, *context, *out); !built) {
    // Also skips the blocks below, so a loader id or emotion error that would have ended the call
    // is not reached.
    fail(std::move(built));
    return out;
  }

  // ---- loader ids: ssrLoaderId
  if (extensions.ssr_loader_id) {
    // The file name handed on may be empty, when the request gave none.
    const SsrLoaderIdOptions& o = *extensions.ssr_loader_id;
    auto visitor = ssr_loader_id_new(
        SsrLoaderIdConfig{o.runtime_package_name, o.function_use_loader_name,
                          o.function_use_static_loader_name, o.function_create_container_name},
        context->filename, context->cwd);
    if (!visitor) return Err{std::move(visitor).error()};
    add(std::make_unique<ast::VisitMutAsFold<SsrLoaderIdVisitor>>(std::move(visitor).value()));
  }
  // ---- end of loader ids

  // ---- route components: configRoutes
  if (extensions.config_routes)
    add(std::make_unique<ast::VisitMutAsFold<RouteComponentVisitor>>(
        RouteComponentVisitor(extensions.config_routes->lazy.value_or(false))));
  // ---- end of route components

  // ---- emotion (before styled-jsx and styled-components)
  if (extensions.emotion) {
    // The file hash keeps target class names stable for the same content.
    auto emotion = emotion::EmotionPass::make(*extensions.emotion, options.filename,
                                              static_cast<uint32_t>(context->fm->text_digest().lo),
                                              context->cm, context->comments);
    // This ends the call too, with emotion's own error wrapped in an Error.
    if (!emotion) return Err{Error(std::move(emotion).error())};
    add(std::move(emotion).value());
  }
  // ---- end of emotion

  // ---- styled-jsx: styledJsx, after emotion and before styled-components
  if (extensions.styled_jsx.value_or(false)) {
    // Stays unset for a file without a real name, such as the anonymous one run_transform makes
    // for an empty file name.
    std::optional<std::string> path;
    if (context->fm->name()->is_real()) path = std::string(context->fm->name()->payload());
    // No browser targets, the CSS toolkit back end, no post-processor.
    add(styled_jsx::styled_jsx_new(std::move(path), {.use_outside_css_toolkit = true}));
  }
  // ---- end of styled-jsx

  // styled-components: the file's name, its full content hash, a copy of the
  // configuration and the comments store.
  if (extensions.styled_components)
    add(styled_components::styled_components_new(
        context->fm->name(), context->fm->text_digest(),
        std::make_shared<const styled_components::Config>(*extensions.styled_components),
        context->comments));

  // ---- loadable components: loadableComponents, before the chain, which
  // lowers the loader objects for the target and meets each `import()`
  // before the module transform rewrites it
  if (extensions.loadable_components.value_or(false))
    add(std::make_unique<ast::VisitMutAsFold<LoadableComponentsVisitor>>(
        LoadableComponentsVisitor(context->comments)));
  // ---- end of loadable components

  return out;
}

// The context is accepted but not read. Without the option the result is returned as constructed.
// run_transform calls this through a factory that refers to its own locals, so it must run before
// that call returns.
driver::AfterPasses build_after_passes(const ExtensionOptions& extensions,
                                       const std::shared_ptr<const PluginContext>&) {
  driver::AfterPasses out;
  if (extensions.lock_corejs_version)
    out.lock_corejs_version = std::make_unique<LockCorejsVersionPass>(LockCorejsVersion{
        extensions.lock_corejs_version->corejs, extensions.lock_corejs_version->quarn_helpers});
  return out;
}

}  // namespace quarn::plugins
