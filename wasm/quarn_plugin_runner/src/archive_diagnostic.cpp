// The archived Diagnostic a plugin emits: a 60-byte root over sequences of
// styled texts, spans, children and suggestions. The host reads it from
// plugin bytes (checked throughout) and writes it for tests and tools.

#include <vector>

#include "archive_program.h"
#include "quarn/plugin_runner/archive.h"

namespace quarn::plugin_runner {

namespace {

using detail::ArchiveBuffer;
using detail::ByteReader;

// Every refusal in deserialize_diagnostic gives this one text, whether the buffer has an
// impossible size or a nested field cannot be read, so it does not tell which field failed.
constexpr std::string_view kDiagnosticError =
    "failed to deserialize `quarn_common::errors::diagnostic::Diagnostic`";

// Appends a text of 8 bytes or more ahead of the record that refers to it and returns its
// position. A shorter text appends nothing and yields 0, so put_text must be given the same text
// along with this position: 7 bytes give 0, 8 bytes give a real position.
uint32_t text_bytes(ArchiveBuffer& w, std::string_view s) {
  return s.size() >= 8 ? w.append_bytes(s) : 0;
}

// Writes the 8-byte sequence header that each() reads back: a relative offset to the first
// element, then the element count.
void put_seq(ArchiveBuffer& w, uint32_t at, uint32_t target, size_t count) {
  w.put_rel(at, target);
  w.put_u32(at + 4, static_cast<uint32_t>(count));
}

// Each part's text, then the 16-byte elements: text, style, its level.
uint32_t write_message(ArchiveBuffer& w, const Message& m) {
  // Texts are appended before the element array is reserved, because each element needs the
  // position of its text when it is filled in. texts[i] belongs to m[i].
  std::vector<uint32_t> texts;
  for (const MessagePart& p : m) texts.push_back(text_bytes(w, p.text));
  uint32_t arr = w.reserve(4, uint64_t{16} * m.size());
  for (size_t i = 0; i < m.size(); ++i) {
    uint32_t at = arr + static_cast<uint32_t>(16 * i);
    w.put_text(at, m[i].text, texts[i]);
    w.put_u32(at + 8, static_cast<uint32_t>(m[i].style.kind));
    // The level word is filled in for this kind alone; read_message skips it for the others.
    if (m[i].style.kind == Style::Kind::Level)
      w.put_u32(at + 12, static_cast<uint32_t>(m[i].style.level));
  }
  return arr;
}

// Where the two arrays of a span set landed, kept until the 16-byte record pointing at them has
// been reserved.
struct MultiSpanPos {
  uint32_t primary, labels;
};

MultiSpanPos write_multi_span(ArchiveBuffer& w, const MultiSpan& s) {
  MultiSpanPos p;
  p.primary = w.reserve(4, uint64_t{8} * s.primary_spans.size());
  for (size_t i = 0; i < s.primary_spans.size(); ++i)
    w.put_span(p.primary + static_cast<uint32_t>(8 * i), s.primary_spans[i]);
  std::vector<uint32_t> texts;
  for (const PrimarySpanLabel& l : s.span_labels) texts.push_back(text_bytes(w, l.label));
  p.labels = w.reserve(4, uint64_t{16} * s.span_labels.size());
  for (size_t i = 0; i < s.span_labels.size(); ++i) {
    uint32_t at = p.labels + static_cast<uint32_t>(16 * i);
    w.put_span(at, s.span_labels[i].span);
    w.put_text(at + 8, s.span_labels[i].label, texts[i]);
  }
  return p;
}

void put_multi_span(ArchiveBuffer& w, uint32_t at, const MultiSpan& s, MultiSpanPos p) {
  put_seq(w, at, p.primary, s.primary_spans.size());
  put_seq(w, at + 8, p.labels, s.span_labels.size());
}

// ---- reading

template <class E>
E tag_below(ByteReader& r, uint32_t at, uint32_t count) {
  // `count` is the number of accepted tags, so 9 takes 0 to 8. An enumerator added to one of these
  // enums needs a higher count at every call that reads it.
  return static_cast<E>(r.get_kind(at, count));
}

// Only 0 and 1 are accepted; a byte of 2 makes the whole archive unreadable instead of counting as
// true.
bool flag(ByteReader& r, uint32_t at) {
  uint8_t b = r.get_u8(at);
  if (b > 1) ByteReader::unreadable();
  return b == 1;
}

std::string text(ByteReader& r, uint32_t at);

// Calls f(element position) for each element of the sequence at `at`.
template <class F>
void each(ByteReader& r, uint32_t at, uint32_t size, F&& f) {
  // The count comes first: an empty sequence returns before its offset is looked at, so that
  // offset may hold anything. Otherwise follow_array gets the element size and count together, and
  // f receives evenly spaced positions: first 100, size 16 and n 3 give 100, 116 and 132.
  uint32_t n = r.get_u32(at + 4);
  if (n == 0) return;
  uint32_t first = r.follow_array(at, size, n);
  for (uint32_t i = 0; i < n; ++i) f(first + i * size);
}

Message read_message(ByteReader& r, uint32_t at) {
  Message m;
  each(r, at, 16, [&](uint32_t p) {
    MessagePart part;
    part.text = text(r, p);
    part.style.kind = tag_below<Style::Kind>(r, p + 8, 13);
    if (part.style.kind == Style::Kind::Level) part.style.level = tag_below<Level>(r, p + 12, 9);
    m.push_back(std::move(part));
  });
  return m;
}

MultiSpan read_multi_span(ByteReader& r, uint32_t at) {
  MultiSpan s;
  each(r, at, 8, [&](uint32_t p) { s.primary_spans.push_back(r.read_span(p)); });
  each(r, at + 8, 16, [&](uint32_t p) {
    s.span_labels.push_back({r.read_span(p), text(r, p + 8)});
  });
  return s;
}

}  // namespace

// Works from the leaves up: whatever a record points at is written first and its position kept,
// then the record is reserved and filled. The offsets used here must match those in
// deserialize_diagnostic.
PluginSerializedBytes serialize_diagnostic(const Diagnostic& d) {
  ArchiveBuffer w;
  uint32_t message = write_message(w, d.message);
  uint32_t code_text = d.code ? text_bytes(w, d.code->text) : 0;
  MultiSpanPos span = write_multi_span(w, d.span);
  struct ChildPos {
    uint32_t message;
    MultiSpanPos span, render;
  };
  // Messages and spans of all children go out before the array of 48-byte child records, which
  // must be contiguous. kids[i] holds the positions for d.children[i].
  std::vector<ChildPos> kids;
  for (const SubDiagnostic& c : d.children) {
    ChildPos p{};
    p.message = write_message(w, c.message);
    p.span = write_multi_span(w, c.span);
    if (c.render_span) p.render = write_multi_span(w, *c.render_span);
    kids.push_back(p);
  }
  uint32_t children = w.reserve(4, uint64_t{48} * d.children.size());
  for (size_t i = 0; i < d.children.size(); ++i) {
    const SubDiagnostic& c = d.children[i];
    uint32_t at = children + static_cast<uint32_t>(48 * i);
    w.put_u32(at, static_cast<uint32_t>(c.level));
    put_seq(w, at + 4, kids[i].message, c.message.size());
    put_multi_span(w, at + 12, c.span, kids[i].span);
    if (c.render_span) {
      // The presence byte at 28 is followed by padding so that the optional span set starts at 32,
      // a multiple of 4, and ends the record at 48.
      w.put_u8(at + 28, 1);
      put_multi_span(w, at + 32, *c.render_span, kids[i].render);
    }
  }
  struct SuggestionPos {
    uint32_t substitutions, msg;
  };
  std::vector<SuggestionPos> sugg;
  // Three levels deep, innermost first: the snippets of a substitution, its array of 16-byte
  // parts, then the 8-byte headers of all substitutions of the suggestion.
  for (const CodeSuggestion& s : d.suggestions) {
    std::vector<uint32_t> parts;
    for (const Substitution& sub : s.substitutions) {
      std::vector<uint32_t> snippets;
      for (const SubstitutionPart& p : sub.parts) snippets.push_back(text_bytes(w, p.snippet));
      uint32_t arr = w.reserve(4, uint64_t{16} * sub.parts.size());
      for (size_t i = 0; i < sub.parts.size(); ++i) {
        uint32_t at = arr + static_cast<uint32_t>(16 * i);
        w.put_span(at, sub.parts[i].span);
        w.put_text(at + 8, sub.parts[i].snippet, snippets[i]);
      }
      parts.push_back(arr);
    }
    uint32_t subs = w.reserve(4, uint64_t{8} * s.substitutions.size());
    for (size_t i = 0; i < s.substitutions.size(); ++i)
      put_seq(w, subs + static_cast<uint32_t>(8 * i), parts[i], s.substitutions[i].parts.size());
    sugg.push_back({subs, text_bytes(w, s.msg)});
  }
  uint32_t suggestions = w.reserve(4, uint64_t{24} * d.suggestions.size());
  for (size_t i = 0; i < d.suggestions.size(); ++i) {
    const CodeSuggestion& s = d.suggestions[i];
    uint32_t at = suggestions + static_cast<uint32_t>(24 * i);
    put_seq(w, at, sugg[i].substitutions, s.substitutions.size());
    w.put_text(at + 8, s.msg, sugg[i].msg);
    w.put_u8(at + 16, s.show_code_when_inline ? 1 : 0);
    w.put_u32(at + 20, static_cast<uint32_t>(s.applicability));
  }
  // The root must be reserved last, since the reader finds it by counting 60 bytes back from the
  // end. It holds the level at 0, message at 4, code flag at 12, code kind at 16, code text at 20,
  // spans at 28, children at 44 and suggestions at 52.
  uint32_t root = w.reserve(4, 60);
  w.put_u32(root, static_cast<uint32_t>(d.level));
  put_seq(w, root + 4, message, d.message.size());
  if (d.code) {
    w.put_u8(root + 12, 1);
    w.put_u32(root + 16, static_cast<uint32_t>(d.code->kind));
    w.put_text(root + 20, d.code->text, code_text);
  }
  put_multi_span(w, root + 28, d.span, span);
  put_seq(w, root + 44, children, d.children.size());
  put_seq(w, root + 52, suggestions, d.suggestions.size());
  // The explicit move is needed: `out` is a member, which a return does not move by itself, and
  // PluginSerializedBytes cannot be copied.
  return std::move(w.out);
}

Result<Diagnostic, std::string> deserialize_diagnostic(std::span<const uint8_t> bytes) {
  // Below 60 bytes the subtraction that locates the root would wrap around, and the upper limit is
  // tested before the size is narrowed to 32 bits. An archive of 160 bytes has its root at 100.
  if (bytes.size() < 60 || bytes.size() > ArchiveBuffer::kMaxArchive)
    return Err{std::string(kDiagnosticError)};
  try {
    ByteReader r(bytes.data(), static_cast<uint32_t>(bytes.size()));
    uint32_t root = r.size() - 60;
    Diagnostic d;
    d.level = tag_below<Level>(r, root, 9);
    d.message = read_message(r, root + 4);
    // With the flag clear, the code's kind and text are not read, and d.code stays empty.
    if (flag(r, root + 12)) {
      DiagnosticId id;
      id.kind = tag_below<DiagnosticId::Kind>(r, root + 16, 2);
      id.text = text(r, root + 20);
      d.code = std::move(id);
    }
    d.span = read_multi_span(r, root + 28);
    each(r, root + 44, 48, [&](uint32_t p) {
      SubDiagnostic c;
      c.level = tag_below<Level>(r, p, 9);
      c.message = read_message(r, p + 4);
      c.span = read_multi_span(r, p + 12);
      if (flag(r, p + 28)) c.render_span = read_multi_span(r, p + 32);
      d.children.push_back(std::move(c));
    });
    each(r, root + 52, 24, [&](uint32_t p) {
      CodeSuggestion s;
      each(r, p, 8, [&](uint32_t q) {
        Substitution sub;
        each(r, q, 16, [&](uint32_t e) { sub.parts.push_back({r.read_span(e), text(r, e + 8)}); });
        s.substitutions.push_back(std::move(sub));
      });
      s.msg = text(r, p + 8);
      s.show_code_when_inline = flag(r, p + 16);
      s.applicability = tag_below<Applicability>(r, p + 20, 4);
      d.suggestions.push_back(std::move(s));
    });
    return d;
  } catch (const detail::Unreadable&) {
    // Unreadable may come from any depth of the nested reads; the partly built diagnostic is
    // dropped with it.
    return Err{std::string(kDiagnosticError)};
  }
}

namespace {
// Checks the encoding before copying, so each string in the diagnostic is valid UTF-8 and owns its
// bytes, independent of the plugin's buffer.
std::string text(ByteReader& r, uint32_t at) {
  std::string_view s = r.get_text(at);
  if (!detail::valid_utf8(s)) ByteReader::unreadable();
  return std::string(s);
}
}  // namespace

}  // namespace quarn::plugin_runner
