// The small archived values of the host functions: texts, comment lists,
// file names and the {address, length} record.

#include "archive_program.h"
#include "quarn/plugin_runner/archive.h"

namespace quarn::plugin_runner {

namespace detail {

// Decodes one sequence per turn and refuses overlong forms, values above 0x10ffff and, unless
// `surrogates` is set, 0xd800 to 0xdfff. Empty text is valid.
bool valid_utf8(std::string_view s, bool surrogates) {
  size_t i = 0;
  while (i < s.size()) {
    auto c = static_cast<unsigned char>(s[i]);
    // The lead byte's high bits give the length: 0xE2 >> 4 is 14, so three bytes. A continuation
    // byte (0x80 to 0xBF) in this place matches no form and gives 0.
    size_t n = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
    if (n == 0 || i + n > s.size()) return false;
    // The mask keeps the lead byte's payload bits: 0x1f, 0x0f or 0x07 for n of 2, 3 or 4. E2 82 AC
    // starts as 2, then becomes 0x82 and at last 0x20AC.
    uint32_t cp = n == 1 ? c : c & (0x7f >> n);
    for (size_t k = 1; k < n; ++k) {
      auto d = static_cast<unsigned char>(s[i + k]);
      if ((d & 0xc0) != 0x80) return false;
      cp = cp << 6 | (d & 0x3f);
    }
    // A sequence must be no longer than its value needs: C0 80 decodes to 0, which fits one byte.
    // The upper limit needs its own test, as F4 90 80 80 is well formed by its bits but gives
    // 0x110000.
    if ((n == 2 && cp < 0x80) || (n == 3 && cp < 0x800) || (n == 4 && cp < 0x10000) ||
        cp > 0x10ffff || (!surrogates && cp >= 0xd800 && cp <= 0xdfff))
      return false;
    i += n;
  }
  return true;
}

}  // namespace detail

namespace {

// A text's bytes (8 or more) before the record; returns their position.
uint32_t text_bytes(detail::ArchiveBuffer& w, std::string_view s) {
  // The limit must match put_text, which keeps up to 7 bytes inline and ignores the position then,
  // so the 0 is not used.
  return s.size() >= 8 ? w.append_bytes(s) : 0;
}

constexpr std::string_view kTextType = "failed to deserialize `String`";
constexpr std::string_view kCommentsType =
    "failed to deserialize `Vec<quarn_common::comments::Comment>`";

}  // namespace

PluginSerializedBytes serialize_text(std::string_view text) {
  detail::ArchiveBuffer w;
  uint32_t bytes = text_bytes(w, text);
  // The record comes last because the reader looks for it in the final 8 bytes. Ten bytes of text
  // lie at 0, the record at 12, and its offset is -12. A negative offset sets the top bit of the
  // record's last byte, by which get_text tells out-of-line text from inline.
  uint32_t at = w.reserve(4, 8);
  w.put_text(at, text, bytes);
  return std::move(w.out);
}

PluginSerializedBytes serialize_comments(std::span<const Comment> comments) {
  detail::ArchiveBuffer w;
  std::vector<uint32_t> bytes;
  bytes.reserve(comments.size());
  // All long texts go first, so that the records after them form one unbroken array. `bytes` stays
  // parallel to `comments`.
  for (const Comment& c : comments) bytes.push_back(text_bytes(w, c.text.str()));
  // A record is 20 bytes: the kind byte and three zero bytes, the span at 4, the text at 12.
  uint32_t first = w.reserve(4, uint64_t{20} * comments.size());
  for (size_t i = 0; i < comments.size(); ++i) {
    uint32_t at = first + static_cast<uint32_t>(20 * i);
    w.put_u8(at, static_cast<uint8_t>(comments[i].kind));
    w.put_span(at + 4, comments[i].span);
    w.put_text(at + 12, comments[i].text.str(), bytes[i]);
  }
  uint32_t root = w.reserve(4, 8);
  // The array's size is a multiple of 4, so the root follows it directly: two comments give an
  // offset of -40. An empty list gives offset 0 and count 0.
  w.put_rel(root, first);
  w.put_u32(root + 4, static_cast<uint32_t>(comments.size()));
  return std::move(w.out);
}

PluginSerializedBytes serialize_file_name(const FileName& name) {
  detail::ArchiveBuffer w;
  bool has_text = false;
  switch (name.kind()) {
    case FileName::Kind::Real:
    case FileName::Kind::Macros:
    case FileName::Kind::Url:
    case FileName::Kind::Internal:
    case FileName::Kind::Custom:
      has_text = true;
      break;
    default:
      break;
  }
  uint32_t bytes = has_text ? text_bytes(w, name.payload()) : 0;
  uint32_t at = w.reserve(4, 12);
  w.put_u32(at, static_cast<uint32_t>(name.kind()));
  // For the other kinds the eight bytes after the kind stay zero, as reserve left them.
  if (has_text) w.put_text(at + 4, name.payload(), bytes);
  return std::move(w.out);
}

// Writes the address and length as plain numbers; the bytes they describe are not copied.
PluginSerializedBytes serialize_allocated_bytes_ref(AllocatedBytesRef ref) {
  detail::ArchiveBuffer w;
  uint32_t at = w.reserve(4, 8);
  w.put_u32(at, ref.ptr);
  w.put_u32(at + 4, ref.len);
  return std::move(w.out);
}

namespace {

// The view points into the reader's input, so callers copy it into their own value. Lone
// surrogates are refused here, unlike in read_atom.
std::string_view checked_text(detail::ByteReader& r, uint32_t at) {
  std::string_view s = r.get_text(at);
  if (!detail::valid_utf8(s)) detail::ByteReader::unreadable();
  return s;
}

}  // namespace

Result<std::string, std::string> deserialize_text(std::span<const uint8_t> bytes) {
  // With fewer than 8 bytes `r.size() - 8` would wrap, and the upper bound keeps the narrowing to
  // uint32_t exact.
  if (bytes.size() < 8 || bytes.size() > detail::ArchiveBuffer::kMaxArchive)
    return Err{std::string(kTextType)};
  try {
    detail::ByteReader r(bytes.data(), static_cast<uint32_t>(bytes.size()));
    return std::string(checked_text(r, r.size() - 8));
  } catch (const detail::Unreadable&) {
    return Err{std::string(kTextType)};
  }
}

Result<std::vector<Comment>, std::string> deserialize_comments(std::span<const uint8_t> bytes) {
  if (bytes.size() < 8 || bytes.size() > detail::ArchiveBuffer::kMaxArchive)
    return Err{std::string(kCommentsType)};
  try {
    detail::ByteReader r(bytes.data(), static_cast<uint32_t>(bytes.size()));
    uint32_t root = r.size() - 8;
    uint32_t n = r.get_u32(root + 4);
    std::vector<Comment> out;
    // An empty list returns before its offset is looked at.
    if (n == 0) return out;
    // Checks the whole array against the input, in 64 bits, before `reserve` below: a damaged
    // count fails here instead of asking for a huge allocation.
    uint32_t at = r.follow_array(root, 20, n);
    out.reserve(n);
    for (uint32_t i = 0; i < n; ++i, at += 20) {
      uint8_t kind = r.get_u8(at);
      // Checked before the cast, so that only 0 and 1 become a CommentKind.
      if (kind > 1) detail::ByteReader::unreadable();
      Comment c;
      c.kind = static_cast<CommentKind>(kind);
      c.span = r.read_span(at + 4);
      c.text = Atom::unshared(checked_text(r, at + 12));
      out.push_back(std::move(c));
    }
    return out;
  } catch (const detail::Unreadable&) {
    return Err{std::string(kCommentsType)};
  }
}

PluginSerializedBytes serialize_mark_context_record(MarkContextRecord r) {
  detail::ArchiveBuffer w;
  uint32_t at = w.reserve(4, 12);
  w.put_u32(at, r.a);
  w.put_u32(at + 4, r.b);
  w.put_u32(at + 8, r.c);
  return std::move(w.out);
}

PluginSerializedBytes serialize_core_package_diagnostics(const CorePackageDiagnostics& d) {
  detail::ArchiveBuffer w;
  uint32_t bytes[3];
  // The three texts' bytes precede the record, whose text fields sit at 0, 8 and 16, with the
  // version at 24.
  for (int i = 0; i < 3; ++i) bytes[i] = text_bytes(w, d.texts[i]);
  uint32_t at = w.reserve(4, 28);
  for (uint32_t i = 0; i < 3; ++i) w.put_text(at + 8 * i, d.texts[i], bytes[i]);
  w.put_u32(at + 24, d.ast_schema_version);
  return std::move(w.out);
}

PluginSerializedBytes serialize_plugin_error(const PluginError& e) {
  detail::ArchiveBuffer w;
  uint32_t bytes = text_bytes(w, e.message);
  uint32_t at = w.reserve(4, 12);
  w.put_u32(at, e.tag);
  w.put_text(at + 4, e.message, bytes);
  return std::move(w.out);
}

namespace {

// Reads the root of `size` bytes at the end of `bytes` with `read`; any
// fault is the error naming `type`.
template <class T, class F>
Result<T, std::string> read_root(std::span<const uint8_t> bytes, uint32_t size,
                                 std::string_view type, F&& read) {
  std::string error = "failed to deserialize `" + std::string(type) + "`";
  if (bytes.size() < size || bytes.size() > detail::ArchiveBuffer::kMaxArchive) return Err{error};
  try {
    detail::ByteReader r(bytes.data(), static_cast<uint32_t>(bytes.size()));
    // Called inside the try, so an Unreadable thrown by the callback also becomes the error. The
    // callback gets the root's position: 28 for a 12-byte root in 40 bytes.
    return read(r, r.size() - size);
  } catch (const detail::Unreadable&) {
    return Err{error};
  }
}

}  // namespace

Result<MarkContextRecord, std::string> deserialize_mark_context_record(
    std::span<const uint8_t> bytes) {
  return read_root<MarkContextRecord>(
      bytes, 12, "MarkContextRecord", [](detail::ByteReader& r, uint32_t at) {
        return MarkContextRecord{r.get_u32(at), r.get_u32(at + 4), r.get_u32(at + 8)};
      });
}

Result<CorePackageDiagnostics, std::string> deserialize_core_package_diagnostics(
    std::span<const uint8_t> bytes) {
  return read_root<CorePackageDiagnostics>(
      bytes, 28, "CorePackageDiagnostics", [](detail::ByteReader& r, uint32_t at) {
        CorePackageDiagnostics d;
        for (uint32_t i = 0; i < 3; ++i) d.texts[i] = std::string(checked_text(r, at + 8 * i));
        d.ast_schema_version = r.get_u32(at + 24);
        return d;
      });
}

Result<PluginError, std::string> deserialize_plugin_error(std::span<const uint8_t> bytes) {
  return read_root<PluginError>(bytes, 12, "PluginError", [](detail::ByteReader& r, uint32_t at) {
    PluginError e;
    e.tag = r.get_u32(at);
    e.message = std::string(checked_text(r, at + 4));
    return e;
  });
}

}  // namespace quarn::plugin_runner
