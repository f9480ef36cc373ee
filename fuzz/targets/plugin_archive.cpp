// The plugin archive reader on bytes a plugin could hand back: the input
// itself read as an archive, and the archive of the input parsed as a
// program, read back whole, cut short (at a length the input picks, by 17
// and 18 bytes, and to half as a result set twice does), doubled, and
// with bits flipped and bytes overwritten. A read either fails with the
// error or gives a tree that archives again to bytes that read back to the
// same bytes; the whole archive of a parsed program reads back equal to
// it, and no cut or doubled archive reads (but a cut to 32 bytes, which
// is a root and nothing else).
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "quarn/common/hygiene.h"
#include "quarn/common/source_file.h"
#include "quarn/ecma/ast/arena.h"
#include "quarn/ecma/ast/node_ops.h"
#include "quarn/ecma/parser/parser.h"
#include "quarn/plugin_runner/archive.h"

namespace quarn::plugin_runner::fuzzing {

[[noreturn]] inline void broken(const char* what) {
  std::fprintf(stderr, "plugin_archive: %s\n", what);
  std::abort();
}

inline bool same(const PluginSerializedBytes& a, const PluginSerializedBytes& b) {
  return a.size() == b.size() && (a.size() == 0 || std::memcmp(a.data(), b.data(), a.size()) == 0);
}

// An archive that lost its end, or gained a second copy, is no program.
inline void read_fails(std::span<const uint8_t> bytes, const char* what) {
  ast::Arena arena;
  ast::ArenaScope scope(arena);
  auto tree = deserialize_program(bytes);
  if (tree.is_ok()) broken(what);
  if (tree.error() != kProgramDeserializeError) broken("unexpected error text");
}

// Whatever the bytes, reading fails cleanly or gives a tree that archives.
inline void read_soundly(std::span<const uint8_t> bytes) {
  ast::Arena arena;
  ast::ArenaScope scope(arena);
  auto tree = deserialize_program(bytes);
  if (!tree.is_ok()) {
    if (tree.error() != kProgramDeserializeError) broken("unexpected error text");
    return;
  }
  auto again = serialize_program(tree.value());
  if (!again.is_ok()) broken("a tree read back does not archive");
  auto second = deserialize_program(again.value().bytes());
  if (!second.is_ok()) broken("an archive the host wrote does not read back");
  auto third = serialize_program(second.value());
  if (!third.is_ok() || !same(again.value(), third.value())) broken("archives differ");
}

inline void round_trip_text(std::span<const uint8_t> data, Syntax syntax) {
  ast::Arena arena;
  ast::ArenaScope scope(arena);
  std::string text(reinterpret_cast<const char*>(data.data()), data.size());
  // Source text is UTF-8 by the time it reaches a parser.
  if (!is_valid_utf8(text)) return;
  auto name = std::make_shared<const FileName>(FileName::anon());
  SourceFile file(name, false, name, std::make_shared<const std::string>(std::move(text)),
                  BytePos(1));
  std::vector<ecma::ParseError> errors;
  auto parsed = ecma::parse_file_as_program(file, syntax, EsVersion::EsNext, nullptr, errors);
  // A text with errors never reaches a plugin, and what the parser recovers
  // (`const` without a declarator) is no program the reader takes.
  if (!parsed.is_ok() || !errors.empty()) return;
  auto bytes = serialize_program(parsed.value());
  if (!bytes.is_ok()) broken("a parsed program does not archive");
  {
    ast::Arena copy_arena;
    ast::ArenaScope copy_scope(copy_arena);
    auto back = deserialize_program(bytes.value().bytes());
    if (!back.is_ok()) broken("a program's archive does not read back");
    if (!ast::eq_ignore_span(back.value(), parsed.value())) broken("the tree read back differs");
    auto again = serialize_program(back.value());
    if (!again.is_ok() || !same(bytes.value(), again.value())) broken("archives differ");
  }
  std::span<const uint8_t> whole = bytes.value().bytes();
  for (size_t n : {data.size() % whole.size(), whole.size() - std::min<size_t>(17, whole.size()),
                   whole.size() - std::min<size_t>(18, whole.size()), whole.size() / 2}) {
    if (n == 32)
      read_soundly(whole.first(n));
    else
      read_fails(whole.first(n), "an archive cut short reads");
  }
  std::vector<uint8_t> doubled(whole.begin(), whole.end());
  doubled.insert(doubled.end(), whole.begin(), whole.end());
  read_fails(doubled, "an archive twice over reads");
  // A bit flipped, and bytes overwritten where the input's own bytes say.
  std::vector<uint8_t> flipped(whole.begin(), whole.end());
  size_t bit = (data.size() * 2654435761u) % (flipped.size() * 8);
  flipped[bit / 8] ^= static_cast<uint8_t>(1u << (bit % 8));
  read_soundly(flipped);
  if (data.size() < 4) return;
  std::vector<uint8_t> mutated(whole.begin(), whole.end());
  for (size_t i = 0; i + 4 <= data.size() && i < 32; i += 4) {
    uint32_t at = (uint32_t{data[i]} | uint32_t{data[i + 1]} << 8 | uint32_t{data[i + 2]} << 16) %
                  static_cast<uint32_t>(mutated.size());
    mutated[at] = data[i + 3];
  }
  read_soundly(mutated);
}

}  // namespace quarn::plugin_runner::fuzzing

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  using namespace quarn;
  // Contexts are read against a compilation's table, as in a plugin run.
  static Globals* globals = new Globals();
  auto entered = GLOBALS.enter(*globals);
  std::span<const uint8_t> bytes(data, size);
  plugin_runner::fuzzing::read_soundly(bytes);
  EsSyntax es;
  es.jsx = true;
  plugin_runner::fuzzing::round_trip_text(bytes, Syntax::make_es(es));
  plugin_runner::fuzzing::round_trip_text(bytes, Syntax::make_ts({}));
  return 0;
}
