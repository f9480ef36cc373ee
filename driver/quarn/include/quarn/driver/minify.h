#pragma once
// The minify road: one loaded file parsed as ECMAScript with JSX, resolved,
// minified (compression and name mangling), made unique (when nothing was
// mangled) and fixed, and printed with minified spacing. No configuration
// file, pass chain or plugin takes part.

#include <memory>

#include "quarn/common/error.h"
#include "quarn/common/handler.h"
#include "quarn/common/result.h"
#include "quarn/common/source_map.h"
#include "quarn/compiler_base/minify.h"
#include "quarn/driver/print.h"
#include "quarn/ecma/minifier/options.h"

namespace quarn::driver {

// `fm` must be a file of `cm`; the caller has entered GLOBALS and should have
// `handler` in HANDLER. Syntax errors are emitted on `handler` ("failed to
// parse input file"). Nodes go to the current arena, or to one of the call's.
Result<TransformOutput, Error> minify_js(const std::shared_ptr<SourceMap>& cm,
                                         const SourceFilePtr& fm, Handler& handler,
                                         const options::JsMinifyOptions& options,
                                         const minifier::MangleNameCache& name_cache);

}  // namespace quarn::driver
