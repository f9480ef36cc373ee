#pragma once
// The CSS text writer: appends to the caller's string, writes indentation
// lazily at the start of each line, and records source-map positions (source
// position, output line, output column in UTF-16 units) when given a list.

#include <absl/container/flat_hash_set.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "quarn/common/pos.h"

namespace quarn::css {

struct SourcePosition {
  uint32_t pos = 0;
  uint32_t line = 0;
  uint32_t column = 0;
  bool operator==(const SourcePosition&) const = default;
  template <class H>
  friend H AbslHashValue(H h, const SourcePosition& p) {
    return H::combine(std::move(h), p.pos, p.line, p.column);
  }
};

enum class IndentKind : uint8_t { Space, Tab };
enum class LineBreakKind : uint8_t { Lf, CrLf };

struct TextWriterConfig {
  IndentKind indent_kind = IndentKind::Space;
  int32_t indent_width = 2;
  LineBreakKind line_break_kind = LineBreakKind::Lf;
};

class TextWriter {
 public:
  TextWriter(std::string& out, std::vector<SourcePosition>* positions = nullptr,
             TextWriterConfig config = {});

  void write_text(Span span, std::string_view text);
  void write_text(std::string_view text) { write_text(Span(), text); }
  void write_multiline_text(Span span, std::string_view text);
  void write_line_break();
  // What was just written only reads back as written with a line break
  // after it (a bad string, a lone backslash): the next text gets one in
  // front unless it starts with one, and so does the end (`end_text`).
  void line_break_due() { break_due_ = true; }
  void end_text() {
    if (break_due_) write_line_break();
  }
  void increase_indent() { ++indent_level_; }
  void decrease_indent() {
    if (indent_level_) --indent_level_;
  }
  uint32_t line() const { return line_; }
  uint32_t column() const { return column_; }

 private:
  void record(BytePos p);
  void append(std::string_view text);

  TextWriterConfig config_;
  std::string_view indent_text_;
  std::string_view line_break_;
  std::string& out_;
  uint32_t line_ = 0;
  uint32_t column_ = 0;
  uint32_t indent_level_ = 0;
  bool line_start_ = true;
  bool break_due_ = false;
  std::vector<SourcePosition>* positions_;
  absl::flat_hash_set<SourcePosition> recorded_;
};

}  // namespace quarn::css
