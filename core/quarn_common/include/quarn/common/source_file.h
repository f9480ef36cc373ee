#pragma once
// SourceFile: one registered text with the tables that turn byte positions
// into lines, UTF-16 columns and display columns. Immutable once built and
// shared by reference count.

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "quarn/common/file_name.h"
#include "quarn/common/pos.h"
#include "quarn/common/siphash.h"
#include "quarn/common/string_input.h"

namespace quarn {

// One non-ASCII character: its first byte and its UTF-8 length (2, 3 or 4).
struct MultiByteEntry {
  BytePos pos;
  uint8_t len;

  // UTF-8 bytes beyond its UTF-16 length.
  uint32_t extra_bytes() const { return len == 4 ? 2 : len - 1u; }
  bool operator==(const MultiByteEntry&) const = default;
};

// A character whose display width is not 1; the width is twice the kind.
enum class NonNarrowKind : uint32_t { Zero = 0, Double = 1, Tab = 2 };

struct NonNarrowEntry {
  NonNarrowKind kind;
  BytePos pos;

  uint32_t width() const { return static_cast<uint32_t>(kind) * 2; }
  bool operator==(const NonNarrowEntry&) const = default;
};

// Speeds up bytepos_to_char_pos over increasing (or decreasing) positions.
struct CharPosCursor {
  std::size_t index = 0;  // entries [0, index) lie before `pos`
  BytePos pos;
  uint32_t total_extra = 0;
};

class SourceFile {
 public:
  // The text must be valid UTF-8; text that is not stops the compilation
  // rather than being misread. The position tables are made at the first ask
  // (one pass over the text): a compilation without a source map or an error
  // never needs them.
  SourceFile(FileNamePtr name, bool remapped, FileNamePtr unmapped_name,
             std::shared_ptr<const std::string> text, BytePos start_pos);

  const FileNamePtr& name() const { return name_; }
  bool remapped() const { return remapped_; }
  const FileNamePtr& unmapped_name() const { return unmapped_name_; }
  std::string_view text() const { return *text_; }
  const std::shared_ptr<const std::string>& shared_text() const { return text_; }
  // Made at the first ask: most compilations never need it.
  Hash128 text_digest() const;
  Hash128 name_digest() const { return name_->digest(); }
  BytePos start_pos() const { return start_pos_; }
  BytePos end_pos() const { return end_pos_; }
  uint32_t origin_id() const { return 0; }
  const std::vector<BytePos>& line_starts() const {
    ensure_analysed();
    return line_starts_;
  }
  const std::vector<MultiByteEntry>& multibyte_table() const {
    ensure_analysed();
    return multibyte_;
  }
  // Made on its own, at its first ask: only diagnostics
  // show display columns.
  const std::vector<NonNarrowEntry>& non_narrow_table() const;

  // Index of the last line starting at or before pos; none before the first
  // line or when the file has no lines.
  std::optional<std::size_t> lookup_line(BytePos pos) const;
  // Line `index` up to (not including) its line feed; a CR before it stays.
  std::optional<std::string_view> line_text(std::size_t index) const;

  // The display column of pos on the line starting at line_start, given
  // pos's UTF-16 column on that line.
  std::size_t display_column(BytePos line_start, BytePos pos, std::size_t utf16_column) const;

 private:
  void ensure_analysed() const {
    if (!analysed_.load(std::memory_order_acquire)) [[unlikely]]
      analyse_once();
  }
  void analyse_once() const;
  void analyse() const;
  void measure_widths() const;

  FileNamePtr name_;
  bool remapped_;
  FileNamePtr unmapped_name_;
  std::shared_ptr<const std::string> text_;
  mutable std::once_flag text_digest_once_;
  mutable Hash128 text_digest_;
  BytePos start_pos_;
  BytePos end_pos_;
  // Written once, under analyse_lock_, before analysed_ is set.
  mutable std::atomic<bool> analysed_{false};
  mutable std::mutex analyse_lock_;
  mutable std::vector<BytePos> line_starts_;
  mutable std::vector<MultiByteEntry> multibyte_;
  // Written once, under widths_once_.
  mutable std::once_flag widths_once_;
  mutable std::vector<NonNarrowEntry> non_narrow_;
};

using SourceFilePtr = std::shared_ptr<const SourceFile>;

// UTF-16 offset of pos from the file's start: pos - start - the extra bytes
// of the multi-byte characters before pos. The cursor keeps its place for
// the next call; after the call cursor.total_extra holds that extra count.
// The caller checks pos >= start_pos + total_extra.
Utf16Offset bytepos_to_char_pos(const SourceFile& file, BytePos pos, CharPosCursor& cursor);

// Whether s is well-formed UTF-8 (no overlong forms, surrogates or values
// beyond U+10FFFF).
bool is_valid_utf8(std::string_view s);

inline StringInput string_input_from_file(const SourceFile& file) {
  return StringInput(file.text(), file.start_pos(), file.end_pos());
}

}  // namespace quarn
