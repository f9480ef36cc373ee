#include "quarn/plugin_runner/source_map_replies.h"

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

}  // namespace quarn::plugin_runner
