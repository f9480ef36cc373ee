#include "quarn/driver/print.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <limits>
#include <tuple>

#include <absl/container/flat_hash_map.h>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "quarn/common/base64.h"
#include "quarn/common/internal_error.h"
#include "quarn/common/timer.h"
#include "quarn/common/utf8.h"
#include "quarn/driver/compiler.h"
#include "quarn/ecma/codegen/text_writer.h"
#include "quarn/sourcemap/mappings_writer.h"

namespace quarn::driver {

Result<bool, Error> is_enabled(const options::SourceMapsConfig& source_maps) {
  if (source_maps.is_bool) return source_maps.flag;
  if (source_maps.text == "inline") return true;
  return Err{Error("Source map must be true, false or inline")};
}

std::optional<std::string> relative_path(std::string_view file, std::string_view base) {
  bool file_abs = !file.empty() && file[0] == '/';
  bool base_abs = !base.empty() && base[0] == '/';
  if (file_abs != base_abs) {
    if (file_abs) return std::string(file);
    return std::nullopt;
  }
  std::vector<std::string_view> f = path_components(file);
  std::vector<std::string_view> b = path_components(base);
  std::vector<std::string_view> out;
  size_t i = 0, j = 0;
  for (;;) {
    if (i == f.size() && j == b.size()) break;
    if (j == b.size()) {
      out.insert(out.end(), f.begin() + static_cast<std::ptrdiff_t>(i), f.end());
      break;
    }
    if (i == f.size()) {
      out.push_back("..");
      ++j;
      continue;
    }
    if (out.empty() && f[i] == b[j]) {
      ++i, ++j;
      continue;
    }
    if (b[j] == ".") {
      out.push_back(f[i]);
      ++i, ++j;
      continue;
    }
    if (b[j] == "..") return std::nullopt;
    out.push_back("..");
    for (size_t k = j + 1; k < b.size(); ++k) out.push_back("..");
    out.insert(out.end(), f.begin() + static_cast<std::ptrdiff_t>(i), f.end());
    break;
  }
  std::string text;
  for (size_t k = 0; k < out.size(); ++k) {
    if (k) text += '/';
    text += out[k];
  }
  return text;
}

bool OutputMapSettings::is_hidden_file(const FileName& name) {
  if (name.kind() == FileName::Kind::Internal) return true;
  return name.kind() == FileName::Kind::Custom && !name.payload().empty() &&
         name.payload()[0] == '<';
}

std::string OutputMapSettings::source_name_for_file(const FileName& name) const {
  if (source_file_name) return *source_file_name;
  if (output_path && name.is_real()) {
    if (auto rel = relative_path(name.payload(), *output_path)) return utf8_lossy(*rel);
  }
  return name.to_string();
}

namespace {

// The line of a position, as SourceFile::lookup_line gives it; positions come
// mostly in order, so the search goes forward from the line of the last one,
// in steps that double (a comment or blank lines may lie between).
class LineCursor {
 public:
  // Whether `pos` lies on the line last found.
  bool holds(uint32_t pos) const { return pos - line_start_ < line_length_; }
  // Finds the line of a position not on the line last found; false when it
  // lies before the first line.
  bool find(const std::vector<BytePos>& starts, uint32_t pos) {
    // Most lie on the line after.
    if (line_length_ != 0 && pos - line_start_ - line_length_ < next_length_) [[likely]] {
      enter(starts, line_ + 1);
      return true;
    }
    return search(starts, BytePos(pos));
  }
  size_t line() const { return line_; }
  uint32_t start() const { return line_start_; }
  // Its positions, line break included (all to the end of the file on the last).
  uint32_t length() const { return line_length_; }

 private:
  [[gnu::noinline]] bool search(const std::vector<BytePos>& starts, BytePos pos) {
    size_t n = starts.size();
    auto first = starts.begin();
    size_t lo = 0, hi = n;
    if (line_ < n && starts[line_] <= pos) {
      lo = line_;
      size_t step = 1;
      hi = lo + 1;
      while (hi < n && starts[hi] <= pos) {
        lo = hi;
        step *= 2;
        hi = lo + step;
      }
      hi = std::min(hi, n);
    }
    // The last start at or before pos: starts[lo] is one, unless the search
    // begins at 0 and there is none.
    auto it = std::upper_bound(first + static_cast<std::ptrdiff_t>(lo),
                               first + static_cast<std::ptrdiff_t>(hi), pos);
    if (it == first) return false;
    enter(starts, static_cast<size_t>(it - first) - 1);
    return true;
  }
  void enter(const std::vector<BytePos>& starts, size_t line) {
    size_t n = starts.size();
    constexpr uint32_t kMax = std::numeric_limits<uint32_t>::max();
    line_ = line;
    line_start_ = starts[line].value;
    uint32_t next = line + 1 < n ? starts[line + 1].value : kMax;
    line_length_ = next - line_start_;
    next_length_ = line + 1 < n ? (line + 2 < n ? starts[line + 2].value : kMax) - next : 0;
  }

  size_t line_ = 0;
  // The positions of line_: from line_start_, line_length_ of them (none
  // before the first search).
  uint32_t line_start_ = 0;
  uint32_t line_length_ = 0;
  // The positions of the line after, right after those.
  uint32_t next_length_ = 0;
};

// The names by position, read with a cursor: printed positions come mostly
// in source order, so the cursor moves forward a name at a time; a position
// further on or before the cursor's is found by a search from the cursor.
class NameIndex {
 public:
  using Item = SourceMapNames::Item;
  explicit NameIndex(const SourceMapNames* names)
      : names_(names),
        end_(names ? names->size() : 0),
        after_(end_ ? (*names)[0].first.value : kNone) {}
  const Item* find(uint32_t pos) {
    // Mostly the position lies after the name before the cursor and at most
    // at the cursor's; else mostly just past the cursor's.
    if (pos <= before_ || pos > after_) [[unlikely]] {
      if (pos > after_ && (at_ + 1 == end_ || (*names_)[at_ + 1].first.value >= pos)) {
        ++at_;
        before_ = after_;
        after_ = at_ < end_ ? (*names_)[at_].first.value : kNone;
      } else {
        seek(pos);
      }
    }
    return pos == after_ ? &(*names_)[at_] : nullptr;
  }

 private:
  static constexpr uint32_t kNone = std::numeric_limits<uint32_t>::max();
  // Moves the cursor to the first name at or after `pos`.
  [[gnu::noinline]] void seek(uint32_t pos) {
    size_t k = at_;
    auto before = [](const Item& item, uint32_t p) { return item.first.value < p; };
    if (k < end_ && (*names_)[k].first.value < pos) {
      // Forward in strides that double, then a search of the last one.
      size_t lo = k + 1, step = 1, hi = lo;
      while (hi < end_ && (*names_)[hi].first.value < pos) {
        lo = hi + 1;
        step *= 2;
        hi = lo + step;
      }
      hi = std::min(hi, end_);
      k = static_cast<size_t>(std::lower_bound(names_->begin() + static_cast<std::ptrdiff_t>(lo),
                                               names_->begin() + static_cast<std::ptrdiff_t>(hi),
                                               pos, before) -
                              names_->begin());
    } else if (k > 0 && (*names_)[k - 1].first.value >= pos) {
      k = static_cast<size_t>(std::lower_bound(names_->begin(),
                                               names_->begin() + static_cast<std::ptrdiff_t>(k - 1),
                                               pos, before) -
                              names_->begin());
    }
    at_ = k;
    after_ = k < end_ ? (*names_)[k].first.value : kNone;
    before_ = k > 0 ? (*names_)[k - 1].first.value : 0;
  }

  const SourceMapNames* names_;
  size_t end_;
  // The first name at or after the last position asked about.
  size_t at_ = 0;
  // Its position (none: kNone), and that of the name before it (none: 0,
  // before every file).
  uint32_t after_, before_ = 0;
};

// The index in the map's `names` of each name text. Atoms are interned, so
// equal texts share a handle: a slot is keyed by the handle's bits and a
// name already seen is found without reading its entry. The table is kept
// per thread from print to print, grown to the most names a file had, and
// only the slots a print filled are cleared after it.
class NameIds {
 public:
  struct Slot {
    uint64_t key = 0;  // 0: empty (no atom has a null handle)
    uint32_t id = 0;
  };
  struct Table {
    std::vector<Slot> slots;  // a power of two of them, or none
    std::vector<uint32_t> used;
  };

  NameIds() : table_(std::move(kept_)) {
    kept_ = {};
    if (table_.slots.empty()) {
      grow();
    } else {
      mask_ = table_.slots.size() - 1;
      limit_ = table_.slots.size() / 2;
    }
  }
  ~NameIds() {
    for (uint32_t i : table_.used) table_.slots[i] = Slot{};
    table_.used.clear();
    // A table grown for a file of very many names is not pinned.
    if (table_.slots.size() <= kMaxKeptSlots) kept_ = std::move(table_);
  }
  NameIds(const NameIds&) = delete;
  NameIds& operator=(const NameIds&) = delete;

  template <class List>
  uint32_t id_of(const Atom& name, List& names) {
    const uint64_t key = std::bit_cast<uint64_t>(name);
    const size_t mask = mask_;
    Slot* slots = table_.slots.data();
    for (size_t i = slot_of(key, mask);; i = (i + 1) & mask) {
      Slot& s = slots[i];
      if (s.key == key) return s.id;
      if (s.key == 0) {
        const auto id = static_cast<uint32_t>(names.size());
        s = {key, id};
        table_.used.push_back(static_cast<uint32_t>(i));
        names.emplace_back(name.str());
        // Grown after a name is added, so that a name found takes no test.
        if (table_.used.size() >= limit_) grow();
        return id;
      }
    }
  }

 private:
  static_assert(sizeof(Atom) == sizeof(uint64_t));
  // Most files have a few dozen names.
  static constexpr size_t kFirstSlots = 64;
  static constexpr size_t kMaxKeptSlots = 4096;
  static size_t slot_of(uint64_t key, size_t mask) {
    return static_cast<size_t>((key * 0x9E3779B97F4A7C15ull) >> 32) & mask;
  }
  [[gnu::noinline]] void grow() {
    size_t size = std::max(kFirstSlots, table_.slots.size() * 2);
    std::vector<Slot> old(size);
    old.swap(table_.slots);
    size_t mask = mask_ = size - 1;
    limit_ = size / 2;
    for (uint32_t& k : table_.used) {
      const Slot& s = old[k];
      size_t i = slot_of(s.key, mask);
      while (table_.slots[i].key != 0) i = (i + 1) & mask;
      table_.slots[i] = s;
      k = static_cast<uint32_t>(i);
    }
  }
  static thread_local Table kept_;
  Table table_;
  // The table grows when it holds limit_ names.
  size_t mask_ = 0, limit_ = 0;
};
thread_local NameIds::Table NameIds::kept_;

// The source-map entries of a print, the segments and the names made of
// them, kept per thread the same way: a large file's lists would otherwise
// be grown from nothing, copied at every doubling, on every call.
struct KeptLists {
  static constexpr size_t kMaxBytes = size_t{4} << 20;
  std::vector<codegen::SrcmapEntry> entries;
  std::vector<sourcemap::Token> tokens;
  std::vector<std::string> names;
  // The segments and names of a map written as it is built; the names are
  // the texts of the program's atoms, which outlive the print.
  struct Encoded {
    std::string mappings;
    std::vector<std::string_view> names;
  } encoded;
};
thread_local KeptLists kept_lists;

template <class T>
std::vector<T> take_list(std::vector<T>& kept) {
  std::vector<T> out = std::move(kept);
  kept = {};
  out.clear();
  return out;
}

template <class T>
void give_back_list(std::vector<T>& kept, std::vector<T>& list) {
  if (list.capacity() * sizeof(T) > KeptLists::kMaxBytes || list.capacity() <= kept.capacity())
    return;
  kept = std::move(list);
}

// The embedded source texts, by source index, when they are left in their
// files and escaped from there into the JSON rather than copied first.
using ContentViews = std::vector<std::optional<std::string_view>>;

using Encoded = KeptLists::Encoded;

// With kEncode the segments are written into `encoded` as they are made, with
// the names, and the document has neither; else they are its tokens and names.
template <bool kEncode>
SourceMapDoc build_map(const SourceMap& cm, const std::vector<codegen::SrcmapEntry>& entries,
                       const OutputMapSettings& settings, ContentViews* views, Encoded* encoded) {
  SourceMapDoc doc;
  sourcemap::SourceMap& map = doc.map;
  absl::flat_hash_map<std::string, uint32_t> source_index;
  // A map has mostly one source, or a few: those are found by a look
  // along the list, more through an index made when they become many.
  auto source_id = [&](std::string name) -> uint32_t {
    constexpr size_t kFew = 8;
    std::vector<std::string>& sources = map.sources;
    if (sources.size() < kFew) {
      for (size_t i = 0; i < sources.size(); ++i)
        if (sources[i] == name) return static_cast<uint32_t>(i);
    } else {
      if (source_index.empty())
        for (size_t i = 0; i < sources.size(); ++i)
          source_index.emplace(sources[i], static_cast<uint32_t>(i));
      auto [it, fresh] = source_index.try_emplace(name, static_cast<uint32_t>(sources.size()));
      if (!fresh) return it->second;
    }
    sources.push_back(std::move(name));
    return static_cast<uint32_t>(sources.size() - 1);
  };
  NameIds name_ids;
  SourceFilePtr current;
  uint32_t current_src = sourcemap::Token::kNone;
  uint32_t last_line = 0xFFFFFFFFu;
  CharPosCursor line_cursor, pos_cursor;
  // The UTF-16 offset of the line of the last position, and its start (0:
  // none yet); whether that line is all ASCII, so that its columns are
  // counts of bytes.
  Utf16Offset line_chars = 0;
  uint32_t line_chars_at = 0;
  bool line_ascii = false;
  const std::vector<MultiByteEntry>* wide = nullptr;
  LineCursor lines;
  const std::vector<BytePos>* starts = nullptr;
  bool ascii = false;
  // The positions of the current file: from file_start, file_length of them.
  uint32_t file_start = 0, file_length = 0;
  // A token per entry at most, written in place and cut to length after;
  // the tokens the list kept are written over, so only room past them is
  // filled.
  sourcemap::Token* out = nullptr;
  if constexpr (!kEncode) {
    map.tokens = std::move(kept_lists.tokens);
    kept_lists.tokens = {};
    map.tokens.resize(entries.size());
    out = map.tokens.data();
  }
  // Or the segments, written through a raw pointer within room made a step
  // at a time, as append_mappings writes them.
  constexpr size_t kStep = 1024;
  char* p = nullptr;
  char* limit = nullptr;
  sourcemap::MappingsState state;
  std::string* mappings = nullptr;
  if constexpr (kEncode) {
    mappings = &encoded->mappings;
    encoded->names.clear();
    mappings->clear();
    mappings->reserve(entries.size() * 6 + 2 * sourcemap::MappingsState::kSegmentRoom +
                      sourcemap::MappingsState::kBreakBlock);
    p = limit = mappings->data();
  }
  // Inlined, so that the write state stays in registers: a call takes the
  // state's address, and every byte stored through `p` reloads it.
  auto put = [&](uint32_t dst_line, uint32_t dst_col, uint32_t src_line, uint32_t src_col,
                 uint32_t src_id, uint32_t name_id) __attribute__((always_inline)) {
    if constexpr (kEncode) {
      size_t n = state.room_for(dst_line);
      if (static_cast<size_t>(limit - p) < n) [[unlikely]] {
        size_t used = static_cast<size_t>(p - mappings->data());
        limit = sourcemap::grow_mappings_room(*mappings, used, n, kStep);
        p = mappings->data() + used;
      }
      p = sourcemap::put_segment(p, state, {dst_line, dst_col, src_line, src_col, src_id, name_id});
    } else {
      // Field by field: as one block the compiler packs them in vector
      // registers first, at twice the instructions.
      out->dst_line = dst_line;
      out->dst_col = dst_col;
      out->src_line = src_line;
      out->src_col = src_col;
      out->src_id = src_id;
      out->name_id = name_id;
      ++out;
    }
  };
  const SourceMapNames* names = settings.source_map_names;
  const bool columns = settings.emit_source_map_columns;
  if (!kEncode && names) map.names = take_list(kept_lists.names);
  NameIndex name_at(names);

  for (const codegen::SrcmapEntry& e : entries) {
    uint32_t pos = e.pos.value;
    // Positions of the current file take none of the tests for others.
    if (pos - file_start >= file_length) [[unlikely]] {
      if (pos >= BytePos::kReservedStart && pos != 0xFFFFFFFFu) continue;
      if (pos == 0 && e.line == 0 && e.column == 0) continue;
      if (pos == 0xFFFFFFFFu) {
        if (current_src == sourcemap::Token::kNone) continue;
        put(e.line, e.column, 0, 0, current_src, sourcemap::Token::kNone);
        last_line = e.line;
        continue;
      }
      auto found = cm.find_source_file(e.pos);
      if (!found)
        internal_error("a source-map position lies in no file: " + e.pos.to_debug_string());
      SourceFilePtr file = std::move(found).value();
      if (file != current) {
        if (OutputMapSettings::is_hidden_file(*file->name())) continue;
        current_src = source_id(settings.source_name_for_file(*file->name()));
        if (settings.inline_sources_content && views) {
          if (views->size() < map.sources.size()) views->resize(map.sources.size());
          (*views)[current_src] = file->text();
        } else if (settings.inline_sources_content) {
          if (map.sources_content.size() < map.sources.size())
            map.sources_content.resize(map.sources.size());
          map.sources_content[current_src] = std::string(file->text());
        }
        current = std::move(file);
        file_start = current->start_pos().value;
        file_length = current->end_pos().value - file_start;
        starts = &current->line_starts();
        wide = &current->multibyte_table();
        ascii = wide->empty();
        line_cursor = {};
        pos_cursor = {};
        line_chars_at = 0;
        lines = {};
      }
    }
    if (!columns && e.line == last_line) continue;
    // Most positions lie on the line of the one before.
    if (!lines.holds(pos) && !lines.find(*starts, pos)) [[unlikely]]
      continue;
    uint32_t line_lo = lines.start();
    // In a file all ASCII a column is a count of bytes.
    uint32_t column = pos - line_lo;
    if (!ascii) {
      if (line_chars_at != line_lo) [[unlikely]] {
        line_chars = bytepos_to_char_pos(*current, BytePos(line_lo), line_cursor);
        line_chars_at = line_lo;
        // The first character beyond ASCII at or after the line's start.
        size_t next = line_cursor.index;
        line_ascii = next == wide->size() || (*wide)[next].pos.value - line_lo >= lines.length();
        // Positions on the line are counted on from its start.
        pos_cursor = line_cursor;
      }
      if (!line_ascii)
        column =
            static_cast<uint32_t>(bytepos_to_char_pos(*current, e.pos, pos_cursor) - line_chars);
    }
    uint32_t name_id = sourcemap::Token::kNone;
    if (names) {
      if (const SourceMapNames::Item* found = name_at.find(pos))
        name_id = kEncode ? name_ids.id_of(found->second, encoded->names)
                          : name_ids.id_of(found->second, map.names);
    }
    put(e.line, e.column, static_cast<uint32_t>(lines.line()), column, current_src, name_id);
    last_line = e.line;
  }
  if constexpr (kEncode)
    mappings->resize(static_cast<size_t>(p - mappings->data()));
  else
    map.tokens.resize(static_cast<size_t>(out - map.tokens.data()));
  if (!map.sources_content.empty()) map.sources_content.resize(map.sources.size());
  if (views && !views->empty()) views->resize(map.sources.size());
  return doc;
}

}  // namespace

SourceMapDoc build_output_map(const SourceMap& cm, const std::vector<codegen::SrcmapEntry>& entries,
                              const OutputMapSettings& settings) {
  return build_map<false>(cm, entries, settings, nullptr, nullptr);
}

std::string encode_output_mappings(const SourceMap& cm,
                                   const std::vector<codegen::SrcmapEntry>& entries,
                                   const OutputMapSettings& settings) {
  Encoded encoded;
  build_map<true>(cm, entries, settings, nullptr, &encoded);
  return encoded.mappings;
}

namespace {

using Pos = std::pair<uint32_t, uint32_t>;
constexpr uint32_t kLineEnd = std::numeric_limits<uint32_t>::max();

// Range ends: up to the next position on the same line, else to the line's end.
template <class T, class F>
std::vector<Pos> range_ends(const std::vector<T>& items, F pos_of) {
  std::vector<Pos> ends(items.size());
  for (size_t i = 0; i < items.size(); ++i) {
    Pos p = pos_of(items[i]);
    if (i + 1 < items.size() && pos_of(items[i + 1]).first == p.first)
      ends[i] = pos_of(items[i + 1]);
    else
      ends[i] = {p.first, kLineEnd};
  }
  return ends;
}

}  // namespace

SourceMapDoc compose_with_input_map(const SourceMapDoc& output, const SourceMapDoc& input) {
  SourceMapDoc result;
  result.map.names = input.map.names;
  result.map.sources = input.map.sources;
  result.map.sources_content = input.map.sources_content;
  result.map.file = input.map.file;
  result.map.source_root = input.map.source_root;
  result.debug_id = input.debug_id;

  auto gen = [](const sourcemap::Token& t) { return Pos{t.dst_line, t.dst_col}; };
  auto src = [](const sourcemap::Token& t) { return Pos{t.src_line, t.src_col}; };
  std::vector<sourcemap::Token> in = input.map.tokens;
  std::stable_sort(in.begin(), in.end(),
                   [&](const auto& a, const auto& b) { return gen(a) < gen(b); });
  std::vector<sourcemap::Token> out;
  out.reserve(output.map.tokens.size());
  for (const sourcemap::Token& t : output.map.tokens)
    if (t.has_source()) out.push_back(t);
  std::stable_sort(out.begin(), out.end(),
                   [&](const auto& a, const auto& b) { return src(a) < src(b); });
  std::vector<Pos> in_ends = range_ends(in, gen);
  // Output positions printed from one source position (a node copied, a
  // literal made with another node's span) share that position's range.
  std::vector<Pos> out_ends(out.size());
  for (size_t i = out.size(); i-- > 0;) {
    Pos p = src(out[i]);
    if (i + 1 < out.size() && src(out[i + 1]) == p)
      out_ends[i] = out_ends[i + 1];
    else if (i + 1 < out.size() && src(out[i + 1]).first == p.first)
      out_ends[i] = src(out[i + 1]);
    else
      out_ends[i] = {p.first, kLineEnd};
  }

  size_t j = 0, group_start = 0;
  for (size_t i = 0; i < out.size(); ++i) {
    Pos start = src(out[i]);
    Pos end = out_ends[i];
    int64_t line_offset = int64_t{out[i].dst_line} - out[i].src_line;
    int64_t column_offset = int64_t{out[i].dst_col} - out[i].src_col;
    if (i > 0 && start == src(out[i - 1])) {
      j = group_start;
    } else {
      while (j < in.size() && in_ends[j] <= start) ++j;
      group_start = j;
    }
    if (j >= in.size()) break;
    while (j < in.size() && gen(in[j]) < end) {
      Pos at = std::max(gen(in[j]), start);
      sourcemap::Token t = in[j];
      t.dst_line = static_cast<uint32_t>(at.first + line_offset);
      t.dst_col = static_cast<uint32_t>(at.second + column_offset);
      result.map.tokens.push_back(t);
      if (in_ends[j] >= end) break;
      ++j;
    }
  }
  std::stable_sort(result.map.tokens.begin(), result.map.tokens.end(),
                   [&](const auto& a, const auto& b) { return gen(a) < gen(b); });
  return result;
}

namespace {

// Kept per thread: a print on a worker writes into that worker's buffers.
struct KeptBuffers {
  static constexpr size_t kCount = 4;
  // A buffer of a larger capacity is freed rather than pinned.
  static constexpr size_t kMaxRoom = size_t{4} << 20;
  std::string items[kCount];
  size_t count = 0;
};
thread_local KeptBuffers kept_buffers;

// An empty text, with the room of a buffer given back when there is one.
std::string take_buffer() {
  KeptBuffers& kept = kept_buffers;
  if (kept.count == 0) return {};
  std::string out = std::move(kept.items[--kept.count]);
  out.clear();
  return out;
}

void give_back(std::string& text) {
  KeptBuffers& kept = kept_buffers;
  if (kept.count == KeptBuffers::kCount || text.capacity() > KeptBuffers::kMaxRoom) return;
  kept.items[kept.count++] = std::move(text);
}

}  // namespace

namespace {

// Whether `text` holds no byte a JSON string escapes (below 0x20 or a
// backslash) and exactly `quotes` quotes.
bool is_plain_json(std::string_view text, size_t quotes) {
  const char* p = text.data();
  const char* end = p + text.size();
  size_t seen = 0;
#if defined(__SSE2__)
  for (; end - p >= 16; p += 16) {
    __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    __m128i control = _mm_cmpeq_epi8(_mm_min_epu8(v, _mm_set1_epi8(0x1F)), v);
    __m128i backslash = _mm_cmpeq_epi8(v, _mm_set1_epi8('\\'));
    if (_mm_movemask_epi8(_mm_or_si128(control, backslash)) != 0) return false;
    seen += static_cast<size_t>(std::popcount(
        static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(v, _mm_set1_epi8('"'))))));
  }
#endif
  for (; p < end; ++p) {
    auto b = static_cast<unsigned char>(*p);
    if (b < 0x20 || b == '\\') return false;
    seen += b == '"';
  }
  return seen == quotes;
}

// Byte ranges of the written map.
using Ranges = std::vector<std::pair<size_t, size_t>>;

// With `views`, where each embedded text lies in the result goes to `texts`,
// and after them where the segments lie (base64 digits, "," and ";"). The
// segments and names are the document's, or `encoded` when it is given.
std::string write_json(const SourceMapDoc& doc, const ContentViews* views, Ranges* texts,
                       const Encoded* encoded) {
  const sourcemap::SourceMap& m = doc.map;
  size_t content_size = 0;
  if (views)
    for (const auto& c : *views) content_size += c ? c->size() : 0;
  else
    for (const auto& c : m.sources_content) content_size += c ? c->size() : 0;
  size_t list_size = 0;
  for (const std::string& item : m.sources) list_size += item.size() + 3;
  if (encoded)
    for (std::string_view item : encoded->names) list_size += item.size() + 3;
  else
    for (const std::string& item : m.names) list_size += item.size() + 3;
  std::string out = take_buffer();
  // Room for the texts with a few escapes, the names, about six bytes a
  // segment, and the block an embedded text is escaped into at most (six
  // bytes a byte), so that no text is copied again by a growth.
  size_t mappings_size = encoded ? encoded->mappings.size() : m.tokens.size() * 6;
  out.reserve(content_size + content_size / 16 + list_size + mappings_size +
              6 * std::min<size_t>(content_size, 4096) + 256);
  out += "{\"version\":3";
  auto strings = [&](const auto& items) {
    // Mostly short identifiers with nothing to escape: all are copied
    // quoted as they are, then written again escaped if a check of the
    // whole finds a byte to escape or a quote of their own.
    size_t at = out.size();
    size_t length = 2 + (items.empty() ? 0 : items.size() - 1);
    for (const auto& item : items) length += item.size() + 2;
    out.resize(at + length);
    char* o = out.data() + at;
    *o++ = '[';
    for (size_t i = 0; i < items.size(); ++i) {
      if (i) *o++ = ',';
      *o++ = '"';
      std::memcpy(o, items[i].data(), items[i].size());
      o += items[i].size();
      *o++ = '"';
    }
    *o = ']';
    if (is_plain_json(std::string_view(out).substr(at + 1, length - 2), 2 * items.size())) return;
    out.resize(at);
    out += '[';
    for (size_t i = 0; i < items.size(); ++i) {
      if (i) out += ',';
      json::write_string(out, items[i]);
    }
    out += ']';
  };
  if (m.file) {
    out += ",\"file\":";
    json::write_string(out, *m.file);
  }
  out += ",\"sources\":";
  strings(m.sources);
  if (m.source_root) {
    out += ",\"sourceRoot\":";
    json::write_string(out, *m.source_root);
  }
  auto contents = [&](const auto& list) {
    if (std::none_of(list.begin(), list.end(), [](const auto& c) { return c.has_value(); })) return;
    out += ",\"sourcesContent\":[";
    for (size_t i = 0; i < m.sources.size(); ++i) {
      if (i) out += ',';
      if (i < list.size() && list[i]) {
        size_t begin = out.size();
        sourcemap::append_json_string(out, *list[i]);
        if (texts) texts->emplace_back(begin, out.size());
      } else
        out += "null";
    }
    out += ']';
  };
  if (views)
    contents(*views);
  else
    contents(m.sources_content);
  out += ",\"names\":";
  if (encoded)
    strings(encoded->names);
  else
    strings(m.names);
  // Base64 digits, "," and ";": nothing to escape.
  out += ",\"mappings\":\"";
  size_t mappings_at = out.size();
  if (encoded)
    out += encoded->mappings;
  else
    m.append_mappings(out);
  if (texts) texts->emplace_back(mappings_at, out.size());
  out += '"';
  if (doc.debug_id) {
    out += ",\"debug_id\":";
    json::write_string(out, *doc.debug_id);
  }
  out += '}';
  return out;
}

}  // namespace

std::string write_map_json(const SourceMapDoc& doc) {
  return write_json(doc, nullptr, nullptr, nullptr);
}

void give_back_output(TransformOutput& output) {
  // Taken in the reverse order: the code's buffer for the next code.
  if (output.map) give_back(*output.map);
  give_back(output.code);
}

Result<TransformOutput, Error> Compiler::print(const SourceMap& cm, const ast::Program& program,
                                               const PrintRequest& req) {
  Timer timer = start_timer(TraceSpan(TraceLevel::Info, "quarn", "Compiler::print"));
  bool maps = QUARN_TRY(is_enabled(req.source_maps));
  std::vector<codegen::SrcmapEntry> entries;
  if (maps) entries = take_list(kept_lists.entries);
  TransformOutput result;
  result.code = take_buffer();
  {
    codegen::BasicTextWriter basic("\n", result.code, maps ? &entries : nullptr);
    basic.write_preamble(req.preamble);
    std::optional<codegen::SemiOmittingWriter> semi;
    codegen::TextWriter* writer = &basic;
    if (req.codegen_config.minify) writer = &semi.emplace(basic);
    auto emitted = codegen::emit_program(req.codegen_config, &cm, req.comments, *writer, program);
    if (!emitted) return Err{Error("failed to emit module", Error(emitted.error().message))};
  }
  if (!is_valid_utf8(result.code)) internal_error("invalid utf8 character detected");

  if (maps) {
    OutputMapSettings settings{req.source_file_name, req.output_path, req.source_map_names,
                               req.inline_sources_content, req.emit_source_map_columns};
    // Composing keeps the input map's texts, so the output's own are needed
    // only without one.
    ContentViews views;
    ContentViews* own = req.input_map ? nullptr : &views;
    if (req.input_map) settings.inline_sources_content = false;
    // Without an input map the segments are written as they are made.
    Encoded* encoded = own ? &kept_lists.encoded : nullptr;
    SourceMapDoc doc = own ? build_map<true>(cm, entries, settings, own, encoded)
                           : build_map<false>(cm, entries, settings, nullptr, nullptr);
    if (req.input_map) doc = compose_with_input_map(doc, *req.input_map);
    if (req.source_root) doc.map.source_root = req.source_root;
    Ranges texts;
    std::string json = write_json(doc, own, own ? &texts : nullptr, encoded);
    if (encoded && encoded->mappings.capacity() > KeptLists::kMaxBytes) *encoded = {};
    give_back_list(kept_lists.tokens, doc.map.tokens);
    give_back_list(kept_lists.names, doc.map.names);
    give_back_list(kept_lists.entries, entries);
    // The embedded texts are the source files', whose line tables were made
    // for the map: their making checked that they are UTF-8, and the
    // segments are ASCII, so only what lies between them is checked here
    // (it meets them at ASCII bytes).
    std::string_view rest = json;
    size_t at = 0;
    bool valid = true;
    for (auto [begin, end] : texts) {
      valid = valid && is_valid_utf8(rest.substr(at, begin - at));
      at = end;
    }
    if (!valid || !is_valid_utf8(rest.substr(at))) return Err{Error("source map is not utf-8")};
    if (req.source_maps.is_bool) {
      result.map = std::move(json);
    } else {
      result.code += "\n//# sourceMappingURL=data:application/json;base64,";
      base64_encode(result.code, json);
      give_back(json);
    }
  }

  if (req.extra_outputs) result.output = json::write(json::Value(*req.extra_outputs));
  return result;
}

}  // namespace quarn::driver
