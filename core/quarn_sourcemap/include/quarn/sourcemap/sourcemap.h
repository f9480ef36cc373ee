#pragma once
// The Source Map v3 document: tokens decoded from Base64 VLQ mappings, the
// source and name tables, reading from and writing to JSON.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "quarn/common/error.h"
#include "quarn/common/result.h"

namespace quarn::sourcemap {

struct Token {
  static constexpr uint32_t kNone = 0xFFFFFFFFu;
  uint32_t dst_line = 0;
  uint32_t dst_col = 0;
  uint32_t src_line = 0;
  uint32_t src_col = 0;
  uint32_t src_id = kNone;  // kNone: a segment without source
  uint32_t name_id = kNone;
  bool has_source() const { return src_id != kNone; }
  bool has_name() const { return name_id != kNone; }
  bool operator==(const Token&) const = default;
};

struct SourceMap {
  std::vector<Token> tokens;  // in generated order
  std::vector<std::string> names;
  std::vector<std::string> sources;
  std::vector<std::optional<std::string>> sources_content;  // empty: no "sourcesContent"
  std::optional<std::string> file;
  std::optional<std::string> source_root;

  // Reads a v3 document. "version" may be missing but must be 3 when given;
  // null entries of "sources" read as empty texts.
  static Result<SourceMap, Error> from_json(std::string_view text);
  std::string to_json() const;
  std::string encode_mappings() const;
  // The same, appended to `out`.
  void append_mappings(std::string& out) const;
  // The last token at or before the generated position, or nullptr.
  const Token* lookup_token(uint32_t line, uint32_t col) const;
};

// `text` as a JSON string literal, escaped as json::write_string escapes it,
// appended to `out`; made for long texts with many line breaks (the
// "sourcesContent" of a map).
void append_json_string(std::string& out, std::string_view text);

// Base64 VLQ.
void encode_vlq(std::string& out, int64_t value);
// Decodes one segment's numbers into `out`; errors name the bad character.
Status<Error> decode_vlq_segment(std::string_view segment, std::vector<int64_t>& out);
// Decodes a whole "mappings" text, checking every source and name index.
Result<std::vector<Token>, Error> decode_mappings(std::string_view mappings, size_t source_count,
                                                  size_t name_count);

}  // namespace quarn::sourcemap
