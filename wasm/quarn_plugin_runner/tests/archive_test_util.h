/*
 * Turns source text into a program and single nodes into archive bytes that a test can inspect
 * field by field. A parsed program stays in one heap object with the arena that was in scope while
 * it was built, so the two live and die together. Archiving a node looks up its size and alignment
 * by type name, runs one writer member, reserves the root's space and hands that offset to a
 * second member. The byte readers take plain offsets and expect the caller to keep them in range.
 */
#pragma once
// Test helpers: parse a text into a program, archive single nodes with the
// generated members, and read little-endian fields of an archive.

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "archive_program.h"
#include "quarn/common/source_file.h"
#include "quarn/ecma/ast/arena.h"
#include "quarn/ecma/parser/parser.h"
#include "quarn/plugin_runner/archive.h"
#include "quarn/plugin_runner/archive_layout.h"

namespace quarn::plugin_runner::testing {

struct Parsed {
  // Declared before the program and so destroyed after it.
  ast::Arena arena;
  bool ok = false;
  ast::Program program;
};

inline std::unique_ptr<Parsed> parse_program(const std::string& text, Syntax syntax, bool module) {
  auto out = std::make_unique<Parsed>();
  ast::ArenaScope scope(out->arena);
  auto name = std::make_shared<const FileName>(FileName::real("t.js"));
  SourceFile file(name, false, name, std::make_shared<const std::string>(text), BytePos(1));
  std::vector<ecma::ParseError> errors;
  if (module) {
    auto r = ecma::parse_file_as_module(file, syntax, EsVersion::EsNext, nullptr, errors);
    // A parse that yields a program but also reports errors fills in the program and leaves ok
    // false, so test ok first.
    out->ok = r.is_ok() && errors.empty();
    if (r.is_ok()) out->program = ast::Program(std::move(r).value());
  } else {
    auto r = ecma::parse_file_as_program(file, syntax, EsVersion::EsNext, nullptr, errors);
    out->ok = r.is_ok() && errors.empty();
    if (r.is_ok()) out->program = std::move(r).value();
  }
  return out;
}

inline const ArchivedLayout& layout_of(std::string_view type) {
  for (const ArchivedLayout& l : kArchivedLayouts)
    if (type == l.type) return l;
  // The function returns a reference, so a type name absent from the table ends the process.
  std::abort();
}

// One node archived as the root, through the generated members.
template <class T>
PluginSerializedBytes archive_node(const T& v, void (detail::ProgramWriter::*pre)(const T&),
                                   void (detail::ProgramWriter::*put)(const T&, uint32_t),
                                   std::string_view type) {
  const ArchivedLayout& l = layout_of(type);
  detail::ProgramWriter w;
  (w.*pre)(v);
  uint32_t at = w.reserve(l.align, l.size);
  (w.*put)(v, at);
  return std::move(w.out);
}

inline uint32_t u32_at(std::span<const uint8_t> b, size_t at) {
  // The bytes 01 02 00 00 read as 1 + 2 * 256 = 513.
  return uint32_t(b[at]) | uint32_t(b[at + 1]) << 8 | uint32_t(b[at + 2]) << 16 |
         uint32_t(b[at + 3]) << 24;
}
inline int32_t i32_at(std::span<const uint8_t> b, size_t at) {
  return static_cast<int32_t>(u32_at(b, at));
}
inline bool zeros(std::span<const uint8_t> b, size_t from, size_t to) {
  // The range is half open, and an empty one counts as zeros.
  for (size_t i = from; i < to; ++i)
    if (b[i] != 0) return false;
  return true;
}

inline std::string hex(std::span<const uint8_t> b) {
  static const char* d = "0123456789abcdef";
  std::string s;
  for (size_t i = 0; i < b.size(); ++i) {
    // Five bytes 0 to 4 print as "00010203 04".
    if (i != 0 && i % 4 == 0) s += ' ';
    s += d[b[i] >> 4];
    s += d[b[i] & 15];
  }
  return s;
}

}  // namespace quarn::plugin_runner::testing
