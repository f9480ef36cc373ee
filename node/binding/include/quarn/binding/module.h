#pragma once
// The add-on's registration: defines `Compiler` on the module's exports.

#include <node_api.h>

namespace quarn::binding {

napi_value register_exports(napi_env env, napi_value exports);

}  // namespace quarn::binding
