#pragma once
// SourceMap: the registry of every text loaded during a compilation. It hands
// out position ranges, keeps the analysed files in registration order and
// answers position questions (file, line, column, text, printable location).

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include <absl/container/inlined_vector.h>

#include "quarn/common/file_name.h"
#include "quarn/common/pos.h"
#include "quarn/common/result.h"
#include "quarn/common/source_file.h"

namespace quarn {

// (from, to) path-prefix pairs applied to real file names at registration.
using PathPrefixMap = std::vector<std::pair<std::string, std::string>>;

// Applies the mapping, last pair first; returns the new path and whether a
// pair matched (whole components only).
std::pair<std::string, bool> remap_path(const PathPrefixMap& mapping, const std::string& path);

struct IoError {
  int code = 0;         // errno, or 0
  std::string message;  // names the file
  bool operator==(const IoError&) const = default;
};

// File-system access carried by a source map.
class FileLoader {
 public:
  virtual ~FileLoader() = default;
  virtual bool exists(const std::string& path) const = 0;
  // Absolute paths unchanged; relative ones joined to the current directory
  // (read once per process); none when that cannot be read.
  virtual std::optional<std::string> absolute_path(const std::string& path) const = 0;
  // The whole file; text that is not valid UTF-8 is an error.
  virtual Result<std::string, IoError> read_to_text(const std::string& path) const = 0;
};

// The real file system.
class RealFileLoader final : public FileLoader {
 public:
  bool exists(const std::string& path) const override;
  std::optional<std::string> absolute_path(const std::string& path) const override;
  Result<std::string, IoError> read_to_text(const std::string& path) const override;
};

// Identity of a registered file: a digest of its name, remapped flag and
// unmapped name.
struct SourceFileKey {
  Hash128 digest;
  bool operator==(const SourceFileKey&) const = default;
  template <class H>
  friend H AbslHashValue(H h, const SourceFileKey& k) {
    return H::combine(std::move(h), k.digest);
  }
};
SourceFileKey source_file_key(const SourceFile& file);

// Results of lookups; each holds its file by shared reference.
struct CharLocation {
  SourceFilePtr file;
  std::size_t line = 0;  // 1-based; 0 before the file's first line
  Utf16Offset column = 0;
  std::size_t display_column = 0;
};

struct FileLine {
  SourceFilePtr file;
  std::size_t line = 0;  // 0-based
};

struct FileOffset {
  SourceFilePtr file;
  uint32_t offset = 0;
};

struct LineSpan {
  std::size_t line_index = 0;  // 0-based
  std::size_t start_col = 0;
  std::size_t end_col = 0;
  bool operator==(const LineSpan&) const = default;
};

struct SpanLines {
  SourceFilePtr file;
  std::vector<LineSpan> lines;
};

// The one lookup error: the position lies in no loaded file.
struct PositionLookupError {
  BytePos pos;  // NoFileFor
  bool operator==(const PositionLookupError&) const = default;
  // "NoFileFor(BytePos(5))"
  std::string to_debug_string() const;
};

// A file and its start, for errors about spans across files.
struct FilePos {
  FileNamePtr name;
  BytePos start_pos;
};

struct ReversedSpan {
  Span span;
};
struct DifferentFiles {
  FilePos begin;
  FilePos end;
};

struct LinesError {
  std::variant<ReversedSpan, DifferentFiles> kind;
  // "ReversedSpan(5..3)", "DifferentFiles { begin: (a.js, BytePos(1)), end: ... }"
  std::string to_debug_string() const;
};

struct SourceTextError {
  struct DummyPosition {};
  struct OutsideFile {
    FileNamePtr name;
    std::size_t source_len = 0;
    std::size_t begin = 0;
    std::size_t end = 0;
  };
  struct SourceUnavailable {
    FileNamePtr name;
  };
  // In this order.
  std::variant<DummyPosition, ReversedSpan, DifferentFiles, OutsideFile, SourceUnavailable,
               PositionLookupError>
      kind;
  std::string to_debug_string() const;
};

// How diagnostics and the plugin host reach a source map.
class SourceMapAccess {
 public:
  virtual ~SourceMapAccess() = default;
  virtual CharLocation lookup_char_pos(BytePos pos) const = 0;
  virtual Result<SpanLines, LinesError> span_to_lines(Span span) const = 0;
  virtual std::string span_to_string(Span span) const = 0;
  virtual FileNamePtr span_to_filename(Span span) const = 0;
  virtual std::optional<Span> merge_spans(Span left, Span right) const = 0;
  virtual Span span_as_written(Span span) const = 0;
  virtual std::size_t doctest_offset_line(std::size_t line) const = 0;
  virtual Result<std::string, SourceTextError> span_to_source(Span span) const = 0;
};

class SourceMap final : public SourceMapAccess {
 public:
  SourceMap();
  // No loader: the file system's (one for the process).
  explicit SourceMap(PathPrefixMap path_mapping, std::unique_ptr<FileLoader> loader = nullptr);
  static std::shared_ptr<SourceMap> with_path_mapping(PathPrefixMap mapping) {
    return std::make_shared<SourceMap>(std::move(mapping));
  }
  ~SourceMap() override;
  SourceMap(const SourceMap&) = delete;
  SourceMap& operator=(const SourceMap&) = delete;

  // Registers a text; a leading UTF-8 byte-order mark is dropped.
  SourceFilePtr new_source_file(FileNamePtr name, std::string text);
  SourceFilePtr new_source_file_shared(FileNamePtr name, std::shared_ptr<const std::string> text);
  // As new_source_file, with the name and the text in one allocation.
  SourceFilePtr new_source_file_named(FileName name, std::string text);

  const FileLoader& file_loader() const { return *loader_; }
  const PathPrefixMap& path_mapping() const { return path_mapping_; }
  // Files in registration order (a snapshot).
  std::vector<SourceFilePtr> files() const;
  // The file registered under key, if any.
  SourceFilePtr source_file_by_key(const SourceFileKey& key) const;

  // Fallible lookups.
  Result<SourceFilePtr, PositionLookupError> find_source_file(BytePos pos) const;
  Result<CharLocation, PositionLookupError> lookup_char_pos_in_file(const SourceFilePtr& file,
                                                                    BytePos pos) const;
  Result<FileOffset, PositionLookupError> try_lookup_byte_offset(BytePos pos) const;

  // These require a position inside a loaded file; any other position stops
  // the compilation with an internal error.
  CharLocation lookup_char_pos(BytePos pos) const override;
  FileOffset lookup_byte_offset(BytePos pos) const;
  // The line is absent when pos precedes the file's first line.
  std::pair<SourceFilePtr, std::optional<std::size_t>> lookup_line(BytePos pos) const;
  FileNamePtr span_to_filename(Span span) const override;

  // "src/a.ts:1:1: 2:5"; "no-location" for a dummy span.
  std::string span_to_string(Span span) const override;
  Result<SpanLines, LinesError> span_to_lines(Span span) const override;
  Result<std::string, SourceTextError> span_to_source(Span span) const override;
  std::optional<Span> merge_spans(Span left, Span right) const override;
  Span span_as_written(Span span) const override { return span; }
  std::size_t doctest_offset_line(std::size_t line) const override;

 private:
  SourceFilePtr require_file(BytePos pos) const;

  PathPrefixMap path_mapping_;
  std::optional<std::pair<FileName, int64_t>> doctest_offset_;
  std::unique_ptr<FileLoader> own_loader_;
  const FileLoader* loader_;
  mutable std::mutex mutex_;
  // Room for one file inline: a call's map holds its one file.
  absl::InlinedVector<SourceFilePtr, 1> files_;
  // SourceFileKey -> file, the latest registration wins; made and filled at
  // the first lookup (and brought up to date by each later one), not per file:
  // most maps (one per call) are never asked.
  struct KeyIndex;
  mutable std::unique_ptr<KeyIndex> by_key_;
  std::atomic<std::size_t> next_start_{1};
};

}  // namespace quarn
