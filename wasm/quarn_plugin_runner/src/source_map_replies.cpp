#include "quarn/plugin_runner/source_map_replies.h"

#include <variant>

#include "absl/container/flat_hash_map.h"
#include "archive_program.h"

namespace quarn::plugin_runner {

namespace {

// One archive of source-map values: shared names and files are written once
// and referred to again by position.
class SourceWriter : public detail::ArchiveBuffer {
 public:
  uint32_t file_name(const FileName& name) {
    auto it = shared_.find(&name);
    if (it != shared_.end()) return it->second;
    bool has_text = name.kind() == FileName::Kind::Real || name.kind() == FileName::Kind::Macros ||
                    name.kind() == FileName::Kind::Url || name.kind() == FileName::Kind::Internal ||
                    name.kind() == FileName::Kind::Custom;
    uint32_t bytes = has_text ? text_bytes(name.payload()) : 0;
    uint32_t at = reserve(4, 12);
    put_u32(at, static_cast<uint32_t>(name.kind()));
    if (has_text) put_text(at + 4, name.payload(), bytes);
    shared_.emplace(&name, at);
    return at;
  }

  uint32_t source_file(const SourceFile& f) {
    auto it = shared_.find(&f);
    if (it != shared_.end()) return it->second;
    uint32_t name = file_name(*f.name());
    uint32_t second = f.unmapped_name() ? file_name(*f.unmapped_name()) : 0;
    uint32_t text = text_bytes(f.text());
    const auto& lines = f.line_starts();
    uint32_t line_at = reserve(4, uint64_t{4} * lines.size());
    for (size_t i = 0; i < lines.size(); ++i)
      put_u32(line_at + static_cast<uint32_t>(4 * i), lines[i].value);
    const auto& multi = f.multibyte_table();
    uint32_t multi_at = reserve(4, uint64_t{8} * multi.size());
    for (size_t i = 0; i < multi.size(); ++i) {
      put_u32(multi_at + static_cast<uint32_t>(8 * i), multi[i].pos.value);
      put_u8(multi_at + static_cast<uint32_t>(8 * i) + 4, multi[i].len);
    }
    const auto& wide = f.non_narrow_table();
    uint32_t wide_at = reserve(4, uint64_t{8} * wide.size());
    for (size_t i = 0; i < wide.size(); ++i) {
      put_u32(wide_at + static_cast<uint32_t>(8 * i), static_cast<uint32_t>(wide[i].kind));
      put_u32(wide_at + static_cast<uint32_t>(8 * i) + 4, wide[i].pos.value);
    }
    uint32_t at = reserve(16, 96);
    put_rel(at, name);
    put_u8(at + 4, f.remapped() ? 1 : 0);
    if (f.unmapped_name()) {
      put_u8(at + 8, 1);
      put_rel(at + 12, second);
    }
    put_u32(at + 16, f.origin_id());
    put_text(at + 20, f.text(), text);
    put_hash(at + 32, f.text_digest());
    put_u32(at + 48, f.start_pos().value);
    put_u32(at + 52, f.end_pos().value);
    put_seq(at + 56, line_at, lines.size());
    put_seq(at + 64, multi_at, multi.size());
    put_seq(at + 72, wide_at, wide.size());
    put_hash(at + 80, f.name_digest());
    shared_.emplace(&f, at);
    return at;
  }

  // The 12-byte record of a name written in place (its text before it).
  void file_name_in_place(uint32_t at, const FileName& name, uint32_t bytes) {
    put_u32(at, static_cast<uint32_t>(name.kind()));
    if (has_text(name)) put_text(at + 4, name.payload(), bytes);
  }
  uint32_t name_bytes(const FileName& name) {
    return has_text(name) ? text_bytes(name.payload()) : 0;
  }
  static bool has_text(const FileName& name) {
    auto k = name.kind();
    return k == FileName::Kind::Real || k == FileName::Kind::Macros || k == FileName::Kind::Url ||
           k == FileName::Kind::Internal || k == FileName::Kind::Custom;
  }

  void put_seq(uint32_t at, uint32_t target, size_t count) {
    put_rel(at, target);
    put_u32(at + 4, static_cast<uint32_t>(count));
  }

 private:
  uint32_t text_bytes(std::string_view s) { return s.size() >= 8 ? append_bytes(s) : 0; }
  void put_hash(uint32_t at, Hash128 h) {
    put_u32(at, static_cast<uint32_t>(h.lo));
    put_u32(at + 4, static_cast<uint32_t>(h.lo >> 32));
    put_u32(at + 8, static_cast<uint32_t>(h.hi));
    put_u32(at + 12, static_cast<uint32_t>(h.hi >> 32));
  }

  absl::flat_hash_map<const void*, uint32_t> shared_;
};

}  // namespace

PluginSerializedBytes serialize_location_reply(const LocationReply& reply) {
  SourceWriter w;
  uint32_t file = reply.file ? w.source_file(*reply.file) : 0;
  uint32_t at = w.reserve(4, 20);
  if (reply.file) {
    w.put_u8(at, 1);
    w.put_rel(at + 4, file);
  }
  w.put_u32(at + 8, reply.line);
  w.put_u32(at + 12, reply.col);
  w.put_u32(at + 16, reply.col_display);
  return std::move(w.out);
}

PluginSerializedBytes serialize_byte_offset_reply(const ByteOffsetReply& reply) {
  SourceWriter w;
  uint32_t file = w.source_file(*reply.file);
  uint32_t at = w.reserve(4, 8);
  w.put_rel(at, file);
  w.put_u32(at + 4, reply.pos);
  return std::move(w.out);
}

PluginSerializedBytes serialize_file_name_reply(const FileName& name) {
  SourceWriter w;
  uint32_t record = w.file_name(name);
  uint32_t at = w.reserve(4, 4);
  w.put_rel(at, record);
  return std::move(w.out);
}

namespace {

// Two files' names and starts at 4 and 12 of a 20-byte error record.
void put_distinct_files(SourceWriter& w, uint32_t at, const DifferentFiles& d, uint32_t first,
                        uint32_t second) {
  w.put_u32(at, 0);
  w.put_rel(at + 4, first);
  w.put_u32(at + 8, d.begin.start_pos.value);
  w.put_rel(at + 12, second);
  w.put_u32(at + 16, d.end.start_pos.value);
}

}  // namespace

PluginSerializedBytes serialize_lines_reply(const Result<SpanLines, LinesError>& reply,
                                            bool with_file) {
  SourceWriter w;
  if (reply.is_ok()) {
    const SpanLines& lines = reply.value();
    bool file = with_file && lines.file;
    uint32_t file_at = file ? w.source_file(*lines.file) : 0;
    uint32_t arr = w.reserve(4, uint64_t{12} * lines.lines.size());
    for (size_t i = 0; i < lines.lines.size(); ++i) {
      uint32_t at = arr + static_cast<uint32_t>(12 * i);
      w.put_u32(at, static_cast<uint32_t>(lines.lines[i].line_index));
      w.put_u32(at + 4, static_cast<uint32_t>(lines.lines[i].start_col));
      w.put_u32(at + 8, static_cast<uint32_t>(lines.lines[i].end_col));
    }
    uint32_t root = w.reserve(4, 20);
    if (file) {
      w.put_u8(root + 4, 1);
      w.put_rel(root + 8, file_at);
    }
    w.put_seq(root + 12, arr, lines.lines.size());
    return std::move(w.out);
  }
  const LinesError& e = reply.error();
  uint32_t err;
  if (const auto* d = std::get_if<DifferentFiles>(&e.kind)) {
    uint32_t first = w.file_name(*d->begin.name);
    uint32_t second = w.file_name(*d->end.name);
    err = w.reserve(4, 20);
    put_distinct_files(w, err, *d, first, second);
    w.put_u32(err, 1);
  } else {
    const auto& r = std::get<ReversedSpan>(e.kind);
    err = w.reserve(4, 20);
    w.put_span(err + 4, r.span);
  }
  uint32_t root = w.reserve(4, 20);
  w.put_u8(root, 1);
  w.put_rel(root + 4, err);
  return std::move(w.out);
}

PluginSerializedBytes serialize_source_text_reply(
    const Result<std::string, SourceTextError>& reply) {
  SourceWriter w;
  if (reply.is_ok()) {
    const std::string& text = reply.value();
    uint32_t bytes = text.size() >= 8 ? w.append_bytes(text) : 0;
    uint32_t root = w.reserve(4, 12);
    w.put_text(root + 4, text, bytes);
    return std::move(w.out);
  }
  const auto& kind = reply.error().kind;
  uint32_t err = 0;
  switch (kind.index()) {
    case 0:  // DummyPosition
      err = w.reserve(4, 20);
      break;
    case 1:  // Reversed
      err = w.reserve(4, 20);
      w.put_span(err + 4, std::get<1>(kind).span);
      break;
    case 2: {  // DistinctFiles
      const DifferentFiles& d = std::get<2>(kind);
      uint32_t first = w.file_name(*d.begin.name);
      uint32_t second = w.file_name(*d.end.name);
      err = w.reserve(4, 20);
      put_distinct_files(w, err, d, first, second);
      break;
    }
    case 3: {  // OutsideFile
      const auto& o = std::get<3>(kind);
      uint32_t name = w.file_name(*o.name);
      err = w.reserve(4, 20);
      w.put_rel(err + 4, name);
      w.put_u32(err + 8, static_cast<uint32_t>(o.source_len));
      w.put_u32(err + 12, static_cast<uint32_t>(o.begin));
      w.put_u32(err + 16, static_cast<uint32_t>(o.end));
      break;
    }
    case 4: {  // SourceUnavailable: the name's record inside the error
      const FileName& name = *std::get<4>(kind).name;
      uint32_t bytes = w.name_bytes(name);
      err = w.reserve(4, 20);
      w.file_name_in_place(err + 4, name, bytes);
      break;
    }
    default:  // Lookup(NoFileFor)
      err = w.reserve(4, 20);
      w.put_u32(err + 8, std::get<5>(kind).pos.value);
      break;
  }
  w.put_u32(err, static_cast<uint32_t>(kind.index()));
  uint32_t root = w.reserve(4, 12);
  w.put_u8(root, 1);
  w.put_rel(root + 4, err);
  return std::move(w.out);
}

}  // namespace quarn::plugin_runner
