/*
 * Appends printed text to one output string while keeping the current line and UTF-16 column, so
 * that source positions can be recorded against the output. A line break only marks the line as
 * started; the next write_text adds the indentation, using the level in force by then. Without a
 * positions vector, columns are not counted and nothing is recorded.
 */
#include "quarn/css/codegen/writer.h"

namespace quarn::css {

namespace {
// Source-map columns are UTF-16 units: a four-byte character takes two.
uint32_t char_count(std::string_view s) {
  uint32_t n = 0;
  for (unsigned char c : s) n += ((c & 0xC0) != 0x80) + (c >= 0xF0);
  return n;
}
}  // namespace

TextWriter::TextWriter(std::string& out, std::vector<SourcePosition>* positions,
                       TextWriterConfig config)
    : config_(config),
      indent_text_(config.indent_kind == IndentKind::Tab ? "\t" : " "),
      line_break_(config.line_break_kind == LineBreakKind::CrLf ? "\r\n" : "\n"),
      out_(out),
      positions_(positions) {}

static bool usable(Span s) {
  return !s.lo.is_reserved() && !(s.lo.value == 0 && s.hi.value == 0);
}

void TextWriter::record(BytePos p) {
  if (p.value == 0 || !positions_) return;
  SourcePosition sp{p.value, line_, column_};
  // The set drops exact repeats, as when one piece ends where the next begins; the same source
  // position at another output place is kept.
  if (recorded_.insert(sp).second) positions_->push_back(sp);
}

void TextWriter::append(std::string_view text) {
  out_.append(text);
  if (positions_) column_ += char_count(text);
}

void TextWriter::write_text(Span span, std::string_view text) {
  if (text.empty()) return;
  if (break_due_) {
    if (text[0] != '\n' && text[0] != '\r' && text[0] != '\f') write_line_break();
    break_due_ = false;
  }
  if (line_start_) {
    int64_t n = static_cast<int64_t>(config_.indent_width) * indent_level_;
    for (int64_t i = 0; i < n; ++i) append(indent_text_);
    line_start_ = false;
  }
  bool use = positions_ && usable(span);
  if (use) record(span.lo);
  append(text);
  if (use) record(span.hi);
}

void TextWriter::write_multiline_text(Span span, std::string_view text) {
  if (text.empty()) return;
  bool use = positions_ && usable(span);
  if (use) record(span.lo);
  // The empty span stops write_text from recording the end before the line and column are
  // corrected below.
  write_text(Span(), text);
  if (positions_) {
    std::size_t last = std::string_view::npos;
    uint32_t breaks = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
      if (text[i] == '\r') {
        if (i + 1 < text.size() && text[i + 1] == '\n') ++i;
        ++breaks;
        last = i + 1;
      } else if (text[i] == '\n') {
        ++breaks;
        last = i + 1;
      }
    }
    if (breaks) {
      line_ += breaks;
      // write_text counted the whole text as one line, so the column restarts from what follows
      // the last break.
      column_ = char_count(text.substr(last));
    }
  }
  if (use) record(span.hi);
}

void TextWriter::write_line_break() {
  break_due_ = false;
  // Repeated breaks collapse into one, so no blank lines are written.
  if (line_start_) return;
  out_.append(line_break_);
  ++line_;
  column_ = 0;
  line_start_ = true;
}

}  // namespace quarn::css
