#pragma once
// What the host reads of a WebAssembly binary before it instantiates it: the
// function imports with their signatures and the exports with theirs, so
// that mistyped imports and exports are refused with our own messages and
// the system interface is offered only to modules that import it.

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "quarn/common/result.h"

namespace quarn::plugin_runner {

struct FunctionType {
  std::vector<uint8_t> params;  // value type bytes (0x7f i32, 0x7e i64, ...)
  std::vector<uint8_t> results;
  bool operator==(const FunctionType&) const = default;
  // "(i32, i32) -> i32"
  std::string to_string() const;
  bool all_i32(size_t params, size_t results) const;
};

struct ModuleImport {
  std::string module;
  std::string name;
  uint8_t kind = 0;   // 0 function, 1 table, 2 memory, 3 global, 4 tag
  FunctionType type;  // functions only
};

struct ModuleExport {
  std::string name;
  uint8_t kind = 0;
  FunctionType type;  // functions only
};

struct ModuleInfo {
  std::vector<ModuleImport> imports;
  std::vector<ModuleExport> exports;
  const ModuleExport* find_export(std::string_view name) const;
  bool imports_from(std::string_view module) const;
};

// Reads the import and export sections of a binary module; the engine
// validates the rest when it compiles.
Result<ModuleInfo, std::string> read_module_info(std::span<const uint8_t> bytes);

}  // namespace quarn::plugin_runner
