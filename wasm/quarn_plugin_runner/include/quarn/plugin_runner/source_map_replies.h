#pragma once
// The archived answers of the source-map host functions that carry a source
// file: the file's 96-byte, 16-aligned record (its names shared within one
// archive) under a location or a byte-offset reply.

#include <cstdint>
#include <string>

#include "quarn/common/result.h"
#include "quarn/common/source_file.h"
#include "quarn/common/source_map.h"
#include "quarn/plugin_runner/serialized.h"

namespace quarn::plugin_runner {

// Where a position lies: the file (included when the plugin asked for it),
// the line counted from 1, the UTF-16 column and the display column.
struct LocationReply {
  SourceFilePtr file;
  uint32_t line = 0;
  uint32_t col = 0;
  uint32_t col_display = 0;
};

// The file that holds a position and the position relative to its start.
struct ByteOffsetReply {
  SourceFilePtr file;
  uint32_t pos = 0;
};

PluginSerializedBytes serialize_location_reply(const LocationReply& reply);
// The file name, then a 4-byte root pointing at it.
PluginSerializedBytes serialize_file_name_reply(const FileName& name);
// The lines of a span (the file included when `with_file`), or why not.
PluginSerializedBytes serialize_lines_reply(const Result<SpanLines, LinesError>& reply,
                                            bool with_file);
// The source text of a span, or why not.
PluginSerializedBytes serialize_source_text_reply(
    const Result<std::string, SourceTextError>& reply);
PluginSerializedBytes serialize_byte_offset_reply(const ByteOffsetReply& reply);

}  // namespace quarn::plugin_runner
