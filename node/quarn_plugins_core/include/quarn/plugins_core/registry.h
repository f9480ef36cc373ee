#pragma once
// The process-wide registry of live compilers, keyed by their 32-bit id.
// Constructors insert and `release` removes under the write lock; a
// compilation takes the read lock only to look its entry up.

#include <cstdint>
#include <memory>
#include <optional>

#include "quarn/compiler_base/config.h"
#include "quarn/driver/compiler.h"
#include "quarn/plugins_core/extension_options.h"

namespace quarn::plugins {

struct CompilerEntry {
  std::shared_ptr<const options::Options> options;
  std::shared_ptr<const ExtensionOptions> extensions;
  std::shared_ptr<const driver::Compiler> compiler;
  uint32_t id = 0;
};

// The next id of the process-wide counter (starting at 0, wrapping).
uint32_t take_compiler_id();

// Registers a new driver compiler over a new empty source map under `id`; an entry
// already there (after the counter wrapped) is replaced.
void register_compiler(uint32_t id, options::Options options, ExtensionOptions extensions);

// Removes the entry under `id`, if any.
void release_compiler(uint32_t id);

// A shared reference to the entry (one count for all its parts); the lock is
// not held afterwards.
std::shared_ptr<const CompilerEntry> find_compiler(uint32_t id);

}  // namespace quarn::plugins
