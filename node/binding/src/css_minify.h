#pragma once
// `minifyCss` and `minifyCssSync` on the module's exports.

#include "napi_util.h"

namespace quarn::binding {

JsStatus register_css_minify(napi_env env, napi_value exports);

}  // namespace quarn::binding
