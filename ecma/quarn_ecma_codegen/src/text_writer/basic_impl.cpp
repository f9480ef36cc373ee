#include <absl/container/flat_hash_set.h>

#include "quarn/ecma/codegen/text_writer.h"

namespace quarn::codegen {

LineBreaks count_line_breaks(std::string_view text) {
  LineBreaks r;
  for (size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (c == '\n') {
      ++r.count;
      r.after_last = i + 1;
    } else if (c == '\r') {
      if (i + 1 < text.size() && text[i + 1] == '\n') ++i;
      ++r.count;
      r.after_last = i + 1;
    }
  }
  return r;
}

namespace {

// UTF-16 length of UTF-8 text: every byte that starts a character counts one,
// a four-byte lead counts two.
uint32_t utf16_length(std::string_view text) {
  uint32_t n = 0;
  for (unsigned char c : text) {
    if ((c & 0xC0) != 0x80) n += c >= 0xF0 ? 2 : 1;
  }
  return n;
}

struct EntryKey {
  uint32_t pos, line, column;
  bool operator==(const EntryKey&) const = default;
  template <typename H>
  friend H AbslHashValue(H h, const EntryKey& k) {
    return H::combine(std::move(h), k.pos, k.line, k.column);
  }
};

}  // namespace

struct BasicTextWriter::Recorded {
  absl::flat_hash_set<EntryKey> set;
};

BasicTextWriter::BasicTextWriter(std::string_view newline, std::string& output,
                                 std::vector<SrcmapEntry>* entries)
    : output_(output),
      entries_(entries),
      recorded_(entries ? std::make_unique<Recorded>() : nullptr),
      newline_(newline) {}

BasicTextWriter::~BasicTextWriter() = default;

void BasicTextWriter::write_preamble(std::string_view text) {
  output_.append(text);
  track_output_position(text);
}

void BasicTextWriter::record_position(BytePos pos) {
  if (pos.value == 0 || !entries_) return;
  if (recorded_->set.insert(EntryKey{pos.value, lines_written_, column_}).second)
    entries_->push_back(SrcmapEntry{pos, lines_written_, column_});
}

void BasicTextWriter::track_output_position(std::string_view text) {
  if (!entries_) return;
  LineBreaks lb = count_line_breaks(text);
  lines_written_ += lb.count;
  uint32_t len = utf16_length(text.substr(lb.after_last));
  if (lb.count != 0)
    column_ = len;
  else
    column_ += len;
}

void BasicTextWriter::write(Span span, std::string_view text) {
  if (text.empty()) return;
  if (at_line_start_) {
    for (uint32_t i = 0; i < indent_count_; ++i) output_.append("    ");
    if (entries_) column_ += indent_count_ * 4;
    at_line_start_ = false;
    if (pending_position_) {
      BytePos p = *pending_position_;
      pending_position_.reset();
      record_position(p);
    }
  }
  if (entries_) record_position(span.lo);
  output_.append(text);
  track_output_position(text);
  if (entries_) record_position(span.hi);
}

void BasicTextWriter::write_lit(Span span, std::string_view text) {
  if (text.empty()) return;
  record_position(span.lo);
  write({}, text);
  record_position(span.hi);
}

void BasicTextWriter::write_line() {
  pending_position_.reset();
  if (at_line_start_) return;
  output_.append(newline_);
  if (entries_) {
    ++lines_written_;
    column_ = 0;
  }
  at_line_start_ = true;
}

void BasicTextWriter::add_srcmap(BytePos pos) {
  if (!entries_) return;
  if (at_line_start_)
    pending_position_ = pos;
  else
    record_position(pos);
}

void SemiOmittingWriter::write_punct(Span span, std::string_view text) {
  bool needed = false;
  if (text.size() == 1) {
    switch (text[0]) {
      case '"':
      case '\'':
      case '[':
      case '!':
      case '/':
      case '{':
      case '(':
      case '~':
      case '-':
      case '+':
      case '#':
      case '`':
      case '*':
      // A statement may also begin with a JSX element, a fragment, a type
      // assertion or a decorator; without the ";" it would continue the
      // previous statement.
      case '<':
      case '@':
        needed = true;
        break;
      default:
        break;
    }
  } else {
    // "x;++y" without the ";" reads x++ y.
    needed = text == "<>" || text == "++" || text == "--";
  }
  if (needed)
    commit();
  else
    deferred_.reset();
  inner_.write_punct(span, text);
}

}  // namespace quarn::codegen
