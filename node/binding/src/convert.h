#pragma once
// The configuration records turned into what a compiler entry keeps: the
// compiler options parsed from the `quarn` text and the plugins' options.
// Everything that can be prepared once (JSON texts, patterns, function
// wrappers) is prepared here, so configuration errors show at construction.

#include <utility>

#include "config.h"
#include "quarn/compiler_base/config.h"
#include "quarn/plugins_core/extension_options.h"

namespace quarn::binding {

JsResult<plugins::ExtensionOptions> extensions_to_options(napi_env env, Extensions extensions);

JsResult<std::pair<options::Options, plugins::ExtensionOptions>> binding_config_to_options(
    napi_env env, BindingConfig config);

}  // namespace quarn::binding
