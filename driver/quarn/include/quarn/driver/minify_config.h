#pragma once
// The minifier's records from the terser-style records of the option schema.

#include "quarn/common/error.h"
#include "quarn/common/result.h"
#include "quarn/common/source_map.h"
#include "quarn/common/syntax.h"
#include "quarn/compiler_base/minify.h"
#include "quarn/ecma/minifier/config.h"

namespace quarn::driver {

// The terser `ecma` value (a number, or its decimal text) as a version.
Result<EsVersion, Error> ecma_version_from_terser(const options::TerserEcmaVersion& v);

// Converts the terser record; option expressions are parsed as files of `cm`
// (anonymous) into the current arena.
Result<minifier::CompressOptions, Error> to_compress_options(
    const options::TerserCompressorOptions& t, SourceMap& cm);

// The compressor's and mangler's options of a `minify` call and of `jsc.minify`,
// completed in one place for both: a record given or the defaults unless
// switched off, and `keepFnames` for both.
struct MinifierOptions {
  std::optional<minifier::CompressOptions> compress;
  std::optional<options::MangleOptions> mangle;
};
Result<MinifierOptions, Error> complete_minifier_options(const options::JsMinifyOptions& o,
                                                         SourceMap& cm);

// The records read from an empty JSON object.
options::TerserCompressorOptions default_terser_compressor_options();
options::MangleOptions default_mangle_options();

}  // namespace quarn::driver
