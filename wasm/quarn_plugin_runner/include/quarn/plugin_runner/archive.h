#pragma once
// The archive form of values at the plugin boundary: the syntax tree (a
// Program) and the small values the host functions exchange. An archive is
// one little-endian image whose root record ends the buffer; everything else
// is reached by relative offsets. Plugins read and write the same bytes.
//
// Reading takes bytes a plugin wrote: every offset, length and tag is checked
// and nothing outside the buffer is read; a malformed archive is an error
// value, never a crash or an invalid node.

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "quarn/common/comments.h"
#include "quarn/common/diagnostic.h"
#include "quarn/common/file_name.h"
#include "quarn/common/result.h"
#include "quarn/ecma/ast/ast.h"
#include "quarn/plugin_runner/serialized.h"

namespace quarn::plugin_runner {

// The message of a program archive that cannot be read back.
inline constexpr std::string_view kProgramDeserializeError =
    "failed to deserialize `quarn_ecma_ast::module::Program`";

// Archives `program`; fails when the archive would pass 2 GiB or the tree
// holds an empty node.
Result<PluginSerializedBytes, std::string> serialize_program(const ast::Program& program);

// Rebuilds the program archived in `bytes` in the current arena.
Result<ast::Program, std::string> deserialize_program(std::span<const uint8_t> bytes);

// ---- small values

// {guest address, length} of a value the host placed in plugin memory.
struct AllocatedBytesRef {
  uint32_t ptr = 0;
  uint32_t len = 0;
};

PluginSerializedBytes serialize_text(std::string_view text);
PluginSerializedBytes serialize_comments(std::span<const Comment> comments);
PluginSerializedBytes serialize_file_name(const FileName& name);
PluginSerializedBytes serialize_allocated_bytes_ref(AllocatedBytesRef ref);

// Three u32 values, the answer of the hygiene host functions.
struct MarkContextRecord {
  uint32_t a = 0, b = 0, c = 0;
};

// What a plugin reports of itself at setup: three texts the host keeps
// uninterpreted, and the schema version it was built against.
struct CorePackageDiagnostics {
  std::array<std::string, 3> texts;
  uint32_t ast_schema_version = 0;
};

// A failed transform: tag 0 a pointer-size failure, any other the plugin's
// own message.
struct PluginError {
  uint32_t tag = 0;
  std::string message;
};

PluginSerializedBytes serialize_mark_context_record(MarkContextRecord r);
PluginSerializedBytes serialize_core_package_diagnostics(const CorePackageDiagnostics& d);
PluginSerializedBytes serialize_plugin_error(const PluginError& e);
Result<MarkContextRecord, std::string> deserialize_mark_context_record(
    std::span<const uint8_t> bytes);
Result<CorePackageDiagnostics, std::string> deserialize_core_package_diagnostics(
    std::span<const uint8_t> bytes);
Result<PluginError, std::string> deserialize_plugin_error(std::span<const uint8_t> bytes);

// A diagnostic as a plugin emits it.
PluginSerializedBytes serialize_diagnostic(const Diagnostic& diagnostic);
Result<Diagnostic, std::string> deserialize_diagnostic(std::span<const uint8_t> bytes);

Result<std::string, std::string> deserialize_text(std::span<const uint8_t> bytes);
Result<std::vector<Comment>, std::string> deserialize_comments(std::span<const uint8_t> bytes);

}  // namespace quarn::plugin_runner
