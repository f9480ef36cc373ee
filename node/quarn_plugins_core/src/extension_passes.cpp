#include "quarn/plugins_core/extension_passes.h"

#include "quarn/emotion/emotion.h"
#include "quarn/plugins/loadable_components.h"
#include "quarn/plugins/react_utils.h"
#include "quarn/plugins/route_component.h"
#include "quarn/plugins/ssr_loader_id.h"
#include "quarn/styled_components/styled_components.h"

namespace quarn::plugins {

// The members in their order: the React utilities, the loader ids, route
// components, then the CSS-in-JS members (emotion, then styled-components).
ast::Program ExtensionPasses::fold_program(ast::Program n) {
  for (std::unique_ptr<ast::Fold>* member :
       {&auto_import_react, &remove_effect, &remove_prop_types, &ssr_loader_id, &route_component})
    if (*member) n = (*member)->fold_program(std::move(n));
  if (emotion) n = emotion->fold_program(std::move(n));
  if (styled_components) n = styled_components->fold_program(std::move(n));
  return n;
}

ast::Module ExtensionPasses::fold_module(ast::Module n) {
  return std::move(fold_program(ast::Program(std::move(n))).as_module());
}

ast::Script ExtensionPasses::fold_script(ast::Script n) {
  return std::move(fold_program(ast::Program(std::move(n))).as_script());
}

Result<std::unique_ptr<ExtensionPasses>, Error> build_extension_passes(
    const ExtensionOptions& extensions, const options::Options& options,
    const std::shared_ptr<const PluginContext>& context) {
  // The plugins add their members here as they land.
  auto passes = std::make_unique<ExtensionPasses>();

  // ---- React utilities: reactUtils
  if (extensions.react_utils) {
    const ReactUtilsConfig& c = *extensions.react_utils;
    if (c.auto_import_react)
      passes->auto_import_react = std::make_unique<ast::VisitMutAsFold<AutoImportReact>>(
          AutoImportReact(context->top_level_mark));
    if (c.remove_effect)
      passes->remove_effect = std::make_unique<ast::VisitMutAsFold<RemoveEffect>>(
          RemoveEffect(context->top_level_mark));
    if (c.remove_prop_types) {
      const RemovePropTypesConfig& r = *c.remove_prop_types;
      auto o = std::make_shared<RemovePropTypesOptions>();
      o->mode = r.mode == RemovePropTypesMode::Wrap         ? PropTypesMode::Wrap
                : r.mode == RemovePropTypesMode::UnsafeWrap ? PropTypesMode::UnsafeWrap
                                                            : PropTypesMode::Remove;
      o->remove_import = r.remove_import;
      o->ignore_filenames = r.ignore_filenames;
      o->additional_libraries = r.additional_libraries;
      o->class_name_matchers = r.class_name_matchers;
      auto remover = remove_prop_types_new(std::move(o), context->comments);
      if (!remover) return Err{std::move(remover).error()};
      passes->remove_prop_types =
          std::make_unique<ast::VisitMutAsFold<PropTypesRemover>>(std::move(remover).value());
    }
  }
  // ---- end of React utilities

  // ---- loader ids: ssrLoaderId
  if (extensions.ssr_loader_id) {
    const SsrLoaderIdOptions& o = *extensions.ssr_loader_id;
    auto visitor = ssr_loader_id_new(
        SsrLoaderIdConfig{o.runtime_package_name, o.function_use_loader_name,
                          o.function_use_static_loader_name, o.function_create_container_name},
        context->filename, context->cwd);
    if (!visitor) return Err{std::move(visitor).error()};
    passes->ssr_loader_id =
        std::make_unique<ast::VisitMutAsFold<SsrLoaderIdVisitor>>(std::move(visitor).value());
  }
  // ---- end of loader ids

  // ---- route components: configRoutes
  if (extensions.config_routes)
    passes->route_component = std::make_unique<ast::VisitMutAsFold<RouteComponentVisitor>>(
        RouteComponentVisitor(extensions.config_routes->lazy.value_or(false)));
  // ---- end of route components

  // ---- emotion
  if (extensions.emotion) {
    // The file hash keeps target class names stable for the same content.
    auto emotion = emotion::EmotionPass::make(*extensions.emotion, options.filename,
                                              static_cast<uint32_t>(context->fm->text_digest().lo),
                                              context->cm, context->comments);
    if (!emotion) return Err{Error(std::move(emotion).error())};
    passes->emotion = std::move(emotion).value();
  }
  // ---- end of emotion

  // styled-components: the file's name, its full content hash, a copy of the
  // configuration and the comments store.
  if (extensions.styled_components)
    passes->styled_components = styled_components::styled_components_new(
        context->fm->name(), context->fm->text_digest(),
        std::make_shared<const styled_components::Config>(*extensions.styled_components),
        context->comments);

  return passes;
}

driver::AfterPasses build_after_passes(const ExtensionOptions& extensions,
                                       const std::shared_ptr<const PluginContext>& context) {
  driver::AfterPasses out;
  // ---- loadable components: loadableComponents, after the core-js lock
  if (extensions.loadable_components.value_or(false))
    out.loadable_components = std::make_unique<LoadableComponentsVisitor>(context->comments);
  // ---- end of loadable components
  return out;
}

}  // namespace quarn::plugins
