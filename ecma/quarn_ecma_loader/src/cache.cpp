/*
 * Answers repeated lookups from memory and hands the rest to the inner resolver. The list keeps
 * entries by recent use and the map points into it, so both must change together under the lock.
 * Failures are not stored and are resolved again.
 */
#include "quarn/ecma/loader/resolve.h"

namespace quarn::loader {

size_t ResolutionCache::KeyHash::operator()(const Key& k) const {
  Hash128 d = k.base.digest();
  return static_cast<size_t>(d.lo ^ (d.hi * 31)) ^ std::hash<std::string>()(k.specifier);
}

Result<ResolvedModule, Error> ResolutionCache::resolve(const FileName& base,
                                                       std::string_view specifier) const {
  Key key{base, std::string(specifier)};
  {
    std::lock_guard<std::mutex> guard(lock_);
    if (auto it = index_.find(key); it != index_.end()) {
      // Splicing moves the node without invalidating the iterator held in the index.
      order_.splice(order_.begin(), order_, it->second);
      return it->second->second;
    }
  }
  Result<ResolvedModule, Error> r = inner_->resolve(base, specifier);
  if (!r || capacity_ == 0) return r;
  std::lock_guard<std::mutex> guard(lock_);
  // Another thread may have stored this key while the lock was free, so its entry is refreshed
  // instead of duplicated.
  if (auto it = index_.find(key); it != index_.end()) {
    it->second->second = *r;
    order_.splice(order_.begin(), order_, it->second);
    return r;
  }
  if (order_.size() >= capacity_) {
    // The index entry goes first, because its key is read from the node that pop_back destroys.
    index_.erase(order_.back().first);
    order_.pop_back();
  }
  order_.emplace_front(key, *r);
  index_.emplace(std::move(key), order_.begin());
  return r;
}

size_t ResolutionCache::size() const {
  std::lock_guard<std::mutex> guard(lock_);
  return order_.size();
}

}  // namespace quarn::loader
