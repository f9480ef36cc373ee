/*
 * Keeps the live compilers in one locked map and hands out shared references to them. An entry
 * that is released or replaced during a compilation therefore lives on until its last holder lets
 * go. Ids come from a separate atomic counter, and one finds nothing until it has been registered.
 */
#include "quarn/plugins_core/registry.h"

#include <atomic>
#include <mutex>
#include <shared_mutex>
#include <utility>

#include <absl/container/flat_hash_map.h>

#include "quarn/common/source_map.h"

namespace quarn::plugins {
namespace {

struct Registry {
  std::shared_mutex lock;
  absl::flat_hash_map<uint32_t, std::shared_ptr<const CompilerEntry>> entries;
};

// Never destroyed: entries may hold JavaScript function wrappers, which must
// not be released after the JavaScript environment has gone at exit.
Registry& registry() {
  static Registry* r = new Registry();
  return *r;
}

std::atomic<uint32_t> next_id{0};

}  // namespace

uint32_t take_compiler_id() {
  // Relaxed order is enough: the counter only hands out numbers, and the registry's lock orders
  // access to the entries. After 4294967295 comes 0.
  return next_id.fetch_add(1, std::memory_order_relaxed);
}

void register_compiler(uint32_t id, options::Options options, ExtensionOptions extensions) {
  auto entry = std::make_shared<CompilerEntry>();
  entry->options = std::make_shared<const options::Options>(std::move(options));
  entry->extensions = std::make_shared<const ExtensionOptions>(std::move(extensions));
  entry->id = id;
  std::shared_ptr<const CompilerEntry> replaced;
  Registry& r = registry();
  {
    std::unique_lock guard(r.lock);
    entry->compiler = std::make_shared<const driver::Compiler>(std::make_shared<SourceMap>());
    // This creates a null slot for a new id. It is filled before the lock is released, so no
    // reader sees it null.
    auto [it, inserted] = r.entries.try_emplace(id);
    if (!inserted) replaced = std::move(it->second);
    it->second = std::move(entry);
  }
  // `replaced` is dropped here, outside the lock.
}

void release_compiler(uint32_t id) {
  // Declared outside the block, so a last reference is destroyed after unlocking and doesn't hold
  // up other threads.
  std::shared_ptr<const CompilerEntry> removed;
  Registry& r = registry();
  {
    std::unique_lock guard(r.lock);
    auto it = r.entries.find(id);
    if (it == r.entries.end()) return;
    removed = std::move(it->second);
    r.entries.erase(it);
  }
}

std::shared_ptr<const CompilerEntry> find_compiler(uint32_t id) {
  Registry& r = registry();
  std::shared_lock guard(r.lock);
  auto it = r.entries.find(id);
  if (it == r.entries.end()) return nullptr;
  // The pointer is copied before the guard unlocks, so a release right afterwards can't free the
  // entry under the caller.
  return it->second;
}

}  // namespace quarn::plugins
